/*
 * Encodes a bitmap stream as a BMP file in one pass over the destination. Encode reads the stream
 * header, fixes the alpha choice and the padded row size, makes a palette for 8-bit output, then
 * writes headers and rows. WriteHeaders relies on those values, and PackRow relies on the buffers
 * filled or sized before it. Nothing in the destination is revisited, so the file size must be
 * known before the first row goes out.
 */
#include "BMPEncoder.h"

#include <cstring>

#include "DataIO.h"
#include "PaletteQuantizer.h"
#include "RowConversion.h"

using namespace translators;

namespace {

const uint32 kFileHeaderSize = 14;
const uint32 kInfoHeaderSize = 40;
const uint32 kV4HeaderSize = 108;
const uint32 kPixelsPerMetre = 2835;  // 72 dots an inch
const uint32 kBitFields = 3;

void put16(uint8* p, uint16 v)
{
    p[0] = (uint8)v;
    p[1] = (uint8)(v >> 8);
}

void put32(uint8* p, uint32 v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8)(v >> (8 * i));
}

}  // namespace

// A bit count other than 8 or 32 becomes 24, so a stray setting still gives a valid file.
BMPEncoder::BMPEncoder(BPositionIO* source, BPositionIO* destination, int bitsPerPixel, const PictureLimits& limits)
    : fReader(source),
      fDestination(destination),
      fBits(bitsPerPixel == 8 || bitsPerPixel == 32 ? bitsPerPixel : 24),
      fAlpha(false),
      fLimits(limits),
      fRowBytes(0),
      fColorCount(0)
{
    memset(fPalette, 0, sizeof(fPalette));
}

// A short write counts as failure: B_IO_ERROR when fewer bytes went out than asked, else the
// stream's own error.
status_t BMPEncoder::Write(const void* data, size_t size)
{
    ssize_t written = fDestination->Write(data, size);
    if (written < 0)
        return (status_t)written;
    return (size_t)written == size ? (status_t)B_OK : (status_t)B_IO_ERROR;
}

// Fills fIndexes with one byte a pixel, top row first, and sets fPalette and fColorCount. It must
// run before WriteHeaders, which needs the colour count to place the pixels.
status_t BMPEncoder::MakePalette()
{
    uint32 width = fReader.Width();
    uint32 height = fReader.Height();
    uint64 pixels = (uint64)width * height;
    // Five bytes a pixel: one index, plus four for the BGRA copy that the quantizer needs. The
    // indexed spaces are held to the same sum.
    status_t status = check_buffer_size(pixels * 5, fLimits);
    if (status != B_OK)
        return status;
    fIndexes.resize((size_t)pixels);
    color_space space = fReader.Space();
    if (space == B_CMAP8 || space == B_GRAY8) {
        std::vector<uint8> raw(fReader.RowBytes());
        for (uint32 y = 0; y < height; y++) {
            status = fReader.ReadRow(raw.data());
            if (status != B_OK)
                return status;
            // Source rows may be longer than the picture is wide, so width bytes are copied and
            // the indexes stay packed.
            memcpy(fIndexes.data() + (size_t)y * width, raw.data(), width);
        }
        fColorCount = 256;
        for (int i = 0; i < 256; i++)
            fPalette[i] = space == B_CMAP8 ? system_colors()->color_list[i] : make_color(i, i, i, 255);
        return B_OK;
    }
    std::vector<uint8> bgra((size_t)pixels * 4);
    status = fReader.ReadPictureBGRA(bgra.data());
    if (status != B_OK)
        return status;
    // The palette is written without transparency, so alpha is made opaque before colours are
    // chosen.
    for (size_t i = 3; i < bgra.size(); i += 4)
        bgra[i] = 255;
    return quantize_picture(bgra.data(), width, height, true, fPalette, &fColorCount, fIndexes.data());
}

status_t BMPEncoder::WriteHeaders()
{
    uint32 infoSize = fAlpha ? kV4HeaderSize : kInfoHeaderSize;
    uint32 paletteSize = (uint32)fColorCount * 4;
    uint32 dataOffset = kFileHeaderSize + infoSize + paletteSize;
    // Summed in 64 bits because the header has 32 bits for it. A 100 by 50 picture at 24 bits has
    // 300-byte rows and gives 54 + 15000 = 15054.
    uint64 fileSize = (uint64)dataOffset + (uint64)fRowBytes * fReader.Height();
    if (fileSize > 0xFFFFFFFFull)
        return B_NOT_SUPPORTED;

    // Sized for the larger header and zeroed, so fields not set below are written as 0. The
    // shorter header sends just its first 54 bytes.
    uint8 headers[kFileHeaderSize + kV4HeaderSize];
    memset(headers, 0, sizeof(headers));
    headers[0] = 'B';
    headers[1] = 'M';
    put32(headers + 2, (uint32)fileSize);
    put32(headers + 10, dataOffset);
    uint8* info = headers + kFileHeaderSize;
    put32(info, infoSize);
    put32(info + 4, fReader.Width());
    put32(info + 8, fReader.Height());  // positive: rows bottom up
    put16(info + 12, 1);
    put16(info + 14, (uint16)fBits);
    put32(info + 16, fAlpha ? kBitFields : 0);
    // This 32-bit product cannot wrap, since the file size check above covers it.
    put32(info + 20, fRowBytes * fReader.Height());
    put32(info + 24, kPixelsPerMetre);
    put32(info + 28, kPixelsPerMetre);
    put32(info + 32, (uint32)fColorCount);
    if (fAlpha) {
        // Red, green, blue, alpha. Read as little-endian numbers, these masks match the B, G, R, A
        // byte order that PackRow copies.
        put32(info + 40, 0x00FF0000);
        put32(info + 44, 0x0000FF00);
        put32(info + 48, 0x000000FF);
        put32(info + 52, 0xFF000000);
        memcpy(info + 56, "BGRs", 4);  // LCS_sRGB, stored little-endian
    }
    status_t status = Write(headers, kFileHeaderSize + infoSize);
    if (status != B_OK || fColorCount == 0)
        return status;
    uint8 palette[256 * 4];
    for (int i = 0; i < fColorCount; i++) {
        palette[i * 4] = fPalette[i].blue;
        palette[i * 4 + 1] = fPalette[i].green;
        palette[i * 4 + 2] = fPalette[i].red;
        palette[i * 4 + 3] = 0;
    }
    return Write(palette, paletteSize);
}

// Clearing the whole row first also zeroes the padding at its end.
status_t BMPEncoder::PackRow(uint32 row, uint8* out)
{
    uint32 width = fReader.Width();
    memset(out, 0, fRowBytes);
    if (fBits == 8) {
        memcpy(out, fIndexes.data() + (size_t)row * width, width);
        return B_OK;
    }
    // Rows are asked for last to first, so the reader must be moved before each read.
    fReader.SeekRow(row);
    status_t status = fReader.ReadRowBGRA(fBGRA.data());
    if (status != B_OK)
        return status;
    if (fBits == 32) {
        memcpy(out, fBGRA.data(), (size_t)width * 4);
        // Without an alpha mask the fourth byte has no meaning in the file and is written as 0.
        if (!fAlpha) {
            for (uint32 x = 0; x < width; x++)
                out[x * 4 + 3] = 0;
        }
        return B_OK;
    }
    for (uint32 x = 0; x < width; x++)
        memcpy(out + x * 3, fBGRA.data() + x * 4, 3);
    return B_OK;
}

status_t BMPEncoder::WriteRows()
{
    std::vector<uint8> row(fRowBytes);
    // Testing before decrementing lets the unsigned counter reach row 0 and stop: height 3 gives
    // 2, 1, 0.
    for (uint32 y = fReader.Height(); y-- > 0;) {
        status_t status = PackRow(y, row.data());
        if (status == B_OK)
            status = Write(row.data(), row.size());
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

status_t BMPEncoder::Encode()
{
    status_t status = fReader.ReadHeader();
    if (status != B_OK)
        return status;
    fAlpha = fBits == 32 && fReader.MayHaveAlpha();
    // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so 16 bytes, one of them
    // padding.
    fRowBytes = (uint32)((((uint64)fReader.Width() * fBits + 31) / 32) * 4);
    fBGRA.resize((size_t)fReader.Width() * 4);
    if (fBits == 8) {
        status = MakePalette();
        if (status != B_OK)
            return status;
    }
    status = WriteHeaders();
    if (status != B_OK)
        return status;
    return WriteRows();
}
