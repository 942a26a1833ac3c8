/*
 * Copies a bitmap stream into a freshly laid out one, or converts it when palette output is asked
 * for. Copy reads the source header, on which both paths depend, and picks the path. CopyRows
 * writes header and rows straight to the destination, while ConvertRows leaves both to fWriter, so
 * one run must never mix the two.
 */
#include "RawBitmapCopier.h"

#include <cstring>

#include "BitmapHeader.h"
#include "DataIO.h"

using namespace translators;

RawBitmapCopier::RawBitmapCopier(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                                 const PictureLimits& limits)
    : fReader(source), fWriter(destination, ioExtension), fDestination(destination), fLimits(limits)
{
}

status_t RawBitmapCopier::CopyRows()
{
    // Built anew rather than passed on, since the source may have other bounds or wider rows.
    TranslatorBitmap header = make_bitmap_header(fReader.Width(), fReader.Height(), fReader.Space());
    uint8 bytes[kBitmapHeaderSize];
    encode_bitmap_header(header, bytes);
    ssize_t written = fDestination->Write(bytes, sizeof(bytes));
    if (written != (ssize_t)sizeof(bytes))
        return written < 0 ? (status_t)written : (status_t)B_IO_ERROR;

    // Source and destination rows can differ in length, so just the pixel bytes they share are
    // copied. Five pixels of 3 bytes use 15 bytes of a 16-byte output row; the padding stays zero
    // from the allocation.
    std::vector<uint8> in(fReader.RowBytes());
    std::vector<uint8> out(header.rowBytes, 0);
    size_t used = (size_t)unpadded_row_bytes(fReader.Space(), fReader.Width());
    for (uint32 y = 0; y < fReader.Height(); y++) {
        status_t status = fReader.ReadRow(in.data());
        if (status != B_OK)
            return status;
        memcpy(out.data(), in.data(), used);
        written = fDestination->Write(out.data(), out.size());
        if (written != (ssize_t)out.size())
            return written < 0 ? (status_t)written : (status_t)B_IO_ERROR;
    }
    return B_OK;
}

status_t RawBitmapCopier::ConvertRows()
{
    status_t status = fWriter.Prepare(fReader.Width(), fReader.Height(), fReader.MayHaveAlpha(), fLimits);
    if (status == B_OK)
        status = fWriter.Begin();
    std::vector<uint8> row((size_t)fReader.Width() * 4);
    for (uint32 y = 0; status == B_OK && y < fReader.Height(); y++) {
        status = fReader.ReadRowBGRA(row.data());
        if (status == B_OK)
            status = fWriter.WriteRow(y, row.data(), RowLayout::kBGRA);
    }
    return status;
}

status_t RawBitmapCopier::Copy()
{
    status_t status = fReader.ReadHeader();
    if (status != B_OK)
        return status;
    // A source that is already B_CMAP8 needs no conversion and takes the plain copy.
    if (fWriter.DeliversCMAP8() && fReader.Space() != B_CMAP8)
        return ConvertRows();
    // CopyRows bypasses fWriter.Prepare, which gets the limits on the other path, so they are
    // checked here.
    status = check_picture_size(fReader.Width(), fReader.Height(), fReader.Space(), fLimits);
    if (status != B_OK)
        return status;
    return CopyRows();
}
