/*
 * Turns a decoder's rows into the delivered colour space and writes them behind the header, with
 * offsets counted from where the destination stood at construction. Prepare has to succeed before
 * Begin and the calls that write or read back rows, which refuse otherwise. WriteRows converts
 * through ConvertRows and then shares WriteDeliveredRows with decoders that convert for
 * themselves. Writing goes through WriteAt, which tracks the position in fPosition to leave out
 * needless seeks.
 */
#include "BitmapStreamWriter.h"

#include <stdio.h>

#include <algorithm>
#include <cstring>

#include "BitmapHeader.h"
#include "DataIO.h"
#include "Message.h"
#include "RowConversion.h"

namespace translators {

bool wants_cmap8(const BMessage* ioExtension)
{
    int32 space;
    return ioExtension != nullptr && ioExtension->FindInt32(B_TRANSLATOR_EXT_BITMAP_COLOR_SPACE, &space) == B_OK
           && space == B_CMAP8;
}

BitmapStreamWriter::BitmapStreamWriter(BPositionIO* destination, const BMessage* ioExtension)
    : fDestination(destination),
      fBase(destination->Position()),
      fPosition(0),
      fCMAP8(wants_cmap8(ioExtension)),
      fPrepared(false),
      fWidth(0),
      fHeight(0)
{
    if (fBase < 0)
        fBase = 0;
    SetPalette(nullptr, 0);
}

status_t BitmapStreamWriter::Prepare(uint32 width, uint32 height, bool hasAlpha, const PictureLimits& limits)
{
    color_space space = fCMAP8 ? B_CMAP8 : (hasAlpha ? B_RGBA32 : B_RGB32);
    status_t status = check_picture_size(width, height, space, limits);
    if (status != B_OK)
        return status;
    fWidth = width;
    fHeight = height;
    fHeader = make_bitmap_header(width, height, space);
    fPrepared = true;
    return B_OK;
}

status_t BitmapStreamWriter::Begin()
{
    if (!fPrepared)
        return B_NO_INIT;
    uint8 bytes[kBitmapHeaderSize];
    encode_bitmap_header(fHeader, bytes);
    return WriteAt(0, bytes, sizeof(bytes));
}

void BitmapStreamWriter::SetPalette(const rgb_color* colors, int32 count)
{
    for (int32 i = 0; i < 256; i++)
        fPalette[i] = (colors != nullptr && i < count) ? colors[i] : make_color(0, 0, 0, 255);
    // Worked out once for the whole palette, so an indexed pixel costs one lookup in
    // DeliverPixels; it has to follow each change of fPalette.
    palette_to_cmap8(fPalette, 256, fPaletteIndexes);
}

status_t BitmapStreamWriter::WriteAt(off_t offset, const uint8* data, size_t size)
{
    // Rows that follow on need no seek: after the 32-byte header fPosition is 32, which is where
    // row 0 starts.
    if (offset != fPosition) {
        off_t target = fBase + offset;
        if (fDestination->Seek(target, SEEK_SET) != target)
            return B_IO_ERROR;
        fPosition = offset;
    }
    ssize_t written = fDestination->Write(data, size);
    if (written < 0)
        return (status_t)written;
    if ((size_t)written != size)
        return B_IO_ERROR;
    fPosition += (off_t)size;
    return B_OK;
}

void BitmapStreamWriter::DeliverPixels(const uint8* in, uint32 count, RowLayout layout, uint8* out) const
{
    if (!fCMAP8 && layout == RowLayout::kBGRA)
        memcpy(out, in, (size_t)count * 4);
    else if (layout == RowLayout::kIndexed && fCMAP8)
        for (uint32 x = 0; x < count; x++)
            out[x] = fPaletteIndexes[in[x]];
    else if (layout == RowLayout::kIndexed)
        indexed_to_bgra(in, count, fPalette, out);
    else
        bgra_to_cmap8(in, count, out);
}

const uint8* BitmapStreamWriter::ConvertRows(uint32 rowCount, const uint8* rows, size_t stride, RowLayout layout)
{
    size_t rowBytes = fHeader.rowBytes;
    size_t inRowBytes = layout == RowLayout::kBGRA ? (size_t)fWidth * 4 : fWidth;
    if (stride == 0)
        stride = inRowBytes;
    bool asIs = !fCMAP8 && layout == RowLayout::kBGRA;
    // The caller's rows can go out uncopied if they are packed as the stream packs them; for a
    // single row the stride plays no part.
    if (asIs && (rowCount == 1 || stride == rowBytes))
        return rows;

    // Zeroed first so that padding bytes are defined: 5 pixels of B_CMAP8 fill 5 of 8 bytes. The
    // result is valid until the next call reuses fScratch.
    fScratch.assign(rowCount * rowBytes, 0);
    for (uint32 i = 0; i < rowCount; i++)
        DeliverPixels(rows + i * stride, fWidth, layout, fScratch.data() + i * rowBytes);
    return fScratch.data();
}

status_t BitmapStreamWriter::WriteRows(uint32 firstRow, uint32 rowCount, const uint8* rows, size_t stride,
                                       RowLayout layout)
{
    if (!fPrepared || firstRow >= fHeight || rowCount == 0)
        return B_BAD_VALUE;
    // Cut before converting, so rows beyond the picture are not read from the caller: 8 rows from
    // row 96 of 100 become 4.
    rowCount = min_c(rowCount, fHeight - firstRow);
    return WriteDeliveredRows(firstRow, rowCount, ConvertRows(rowCount, rows, stride, layout));
}

status_t BitmapStreamWriter::WriteDeliveredRows(uint32 firstRow, uint32 rowCount, const uint8* rows)
{
    if (!fPrepared || firstRow >= fHeight || rowCount == 0)
        return B_BAD_VALUE;
    rowCount = min_c(rowCount, fHeight - firstRow);
    off_t offset = (off_t)kBitmapHeaderSize + (off_t)firstRow * fHeader.rowBytes;
    return WriteAt(offset, rows, (size_t)rowCount * fHeader.rowBytes);
}

status_t BitmapStreamWriter::ReadDeliveredRows(uint32 firstRow, uint32 rowCount, uint8* rows) const
{
    // Too many rows are refused here, not cut; comparing with fHeight - firstRow avoids a sum that
    // could overflow.
    if (!fPrepared || firstRow >= fHeight || rowCount == 0 || rowCount > fHeight - firstRow)
        return B_BAD_VALUE;
    off_t offset = fBase + (off_t)kBitmapHeaderSize + (off_t)firstRow * fHeader.rowBytes;
    size_t size = (size_t)rowCount * fHeader.rowBytes;
    // ReadAt does not move the destination's position, so fPosition stays right.
    ssize_t got = fDestination->ReadAt(offset, rows, size);
    if (got < 0)
        return (status_t)got;
    // A destination that grows as it is written ends before rows not written yet.
    size_t held = std::min((size_t)got, size);
    // With 100 of 160 bytes held, the last 60 become zero.
    memset(rows + held, 0, size - held);
    return B_OK;
}

}  // namespace translators
