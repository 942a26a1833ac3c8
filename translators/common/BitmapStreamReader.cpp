/*
 * Reads a bitmap stream row by row, at offsets worked out from where the source stood when the
 * reader was made. ReadHeader has to succeed first, since it sets the sides, the row length and
 * the buffer that the row methods use. fNextRow is the shared cursor: ReadRow moves it on, while
 * FindAlpha and ReadPictureBGRA start it over from the first row.
 */
#include "BitmapStreamReader.h"

#include "BitmapHeader.h"
#include "DataIO.h"
#include "RowConversion.h"
#include "SourceReader.h"

namespace translators {

status_t identify_bitmap_stream(BPositionIO* source, TranslatorBitmap* header)
{
    off_t base = source->Position();
    uint8 bytes[kBitmapHeaderSize];
    // A source that cannot give a full header counts as not being a bitmap stream, whatever the
    // cause.
    if (base < 0 || read_exactly_at(source, base, bytes, sizeof(bytes)) != B_OK)
        return B_NO_TRANSLATOR;
    decode_bitmap_header(bytes, header);
    uint32 width, height;
    return check_bitmap_header(*header, &width, &height) == B_OK ? (status_t)B_OK : (status_t)B_NO_TRANSLATOR;
}

BitmapStreamReader::BitmapStreamReader(BPositionIO* source)
    : fSource(source), fBase(source->Position()), fWidth(0), fHeight(0), fNextRow(0), fUsedRowBytes(0)
{
    if (fBase < 0)
        fBase = 0;
}

status_t BitmapStreamReader::ReadHeader()
{
    uint8 bytes[kBitmapHeaderSize];
    status_t status = read_exactly_at(fSource, fBase, bytes, sizeof(bytes));
    if (status != B_OK)
        return status == B_ILLEGAL_DATA ? (status_t)B_NO_TRANSLATOR : status;
    decode_bitmap_header(bytes, &fHeader);
    status = check_bitmap_header(fHeader, &fWidth, &fHeight);
    if (status != B_OK)
        return status;
    // Only the pixels of a row are read: a row length the header makes up costs nothing.
    fUsedRowBytes = (uint32)unpadded_row_bytes(fHeader.colors, fWidth);
    fRaw.resize(fUsedRowBytes);
    fNextRow = 0;
    return B_OK;
}

bool BitmapStreamReader::MayHaveAlpha() const
{
    return color_space_has_alpha(fHeader.colors);
}

status_t BitmapStreamReader::FindAlpha(bool* hasAlpha)
{
    *hasAlpha = false;
    if (!MayHaveAlpha())
        return B_OK;
    std::vector<uint8> bgra((size_t)fWidth * 4);
    // ReadRowBGRA advances fNextRow through ReadRow, so the loop has no step of its own.
    for (fNextRow = 0; fNextRow < fHeight && !*hasAlpha;) {
        status_t status = ReadRowBGRA(bgra.data());
        if (status != B_OK)
            return status;
        *hasAlpha = bgra_row_has_alpha(bgra.data(), fWidth);
    }
    fNextRow = 0;
    return B_OK;
}

status_t BitmapStreamReader::ReadRow(uint8* raw)
{
    if (fNextRow >= fHeight)
        return B_BAD_INDEX;
    // The step between rows is the header's rowBytes, padding included: with 12 bytes a row, row 2
    // starts 32 + 24 = 56 bytes after fBase.
    off_t offset = fBase + (off_t)kBitmapHeaderSize + (off_t)fNextRow * fHeader.rowBytes;
    status_t status = read_exactly_at(fSource, offset, raw, fUsedRowBytes);
    if (status != B_OK)
        return status;
    // Moved on only after a full read, so a failed row is still the next one.
    fNextRow++;
    return B_OK;
}

status_t BitmapStreamReader::ReadRowBGRA(uint8* bgra)
{
    status_t status = ReadRow(fRaw.data());
    if (status != B_OK)
        return status;
    return row_to_bgra(fHeader.colors, fRaw.data(), fWidth, bgra) ? (status_t)B_OK : (status_t)B_ILLEGAL_DATA;
}

status_t BitmapStreamReader::ReadPictureBGRA(uint8* bgra, bool* hasAlpha)
{
    if (hasAlpha != nullptr)
        *hasAlpha = false;
    for (fNextRow = 0; fNextRow < fHeight;) {
        uint8* row = bgra + (size_t)fNextRow * fWidth * 4;
        status_t status = ReadRowBGRA(row);
        if (status != B_OK)
            return status;
        // Once a row has set this it stays true, and later rows are no longer searched.
        if (hasAlpha != nullptr)
            *hasAlpha = *hasAlpha || (MayHaveAlpha() && bgra_row_has_alpha(row, fWidth));
    }
    return B_OK;
}

}  // namespace translators
