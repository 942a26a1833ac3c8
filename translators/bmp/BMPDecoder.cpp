/*
 * Decodes a BMP picture row by row into the bitmap stream. Decode reads the header, prepares the
 * writer, palette and channel masks, and only then begins output and picks the run-length or the
 * plain row path. Both paths unpack into the shared row buffer and number rows in file order,
 * which ImageRow maps to picture order.
 */
#include "BMPDecoder.h"

#include <cstring>

#include "DataIO.h"
#include "RowConversion.h"

using namespace translators;

namespace {

// Assembles a little-endian value byte by byte, so neither alignment nor the machine's byte order
// matters.
uint32 u32(const uint8* p)
{
    return (uint32)p[0] | (uint32)p[1] << 8 | (uint32)p[2] << 16 | (uint32)p[3] << 24;
}

}  // namespace

BMPDecoder::BMPDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                       const PictureLimits& limits)
    : fReader(source), fWriter(destination, ioExtension), fLimits(limits)
{
    memset(fPalette, 0, sizeof(fPalette));
    memset(fChannels, 0, sizeof(fChannels));
}

status_t BMPDecoder::ReadPalette()
{
    // All 256 entries start as opaque black, so a pixel index beyond the colours in the file still
    // finds a defined colour.
    for (int i = 0; i < 256; i++)
        fPalette[i] = make_color(0, 0, 0, 255);
    if (fHeader.colorCount == 0)
        return B_OK;
    uint8 entries[256 * 4];
    size_t size = (size_t)fHeader.colorCount * fHeader.paletteEntrySize;
    status_t status = fReader.SeekTo(fHeader.paletteOffset);
    if (status == B_OK)
        status = fReader.ReadExactly(entries, size);
    if (status != B_OK)
        return status;
    for (uint32 i = 0; i < fHeader.colorCount; i++) {
        const uint8* e = entries + i * fHeader.paletteEntrySize;
        // Entries are stored blue, green, red. A fourth byte, where the entry size has one, is
        // ignored and the colour made opaque.
        fPalette[i] = make_color(e[2], e[1], e[0], 255);
    }
    fWriter.SetPalette(fPalette, 256);
    return B_OK;
}

// Derives shift and maximum from each mask: 0x07E0 gives shift 5 and maximum 63.
status_t BMPDecoder::SetUpChannels()
{
    for (int i = 0; i < 4; i++) {
        uint32 mask = fHeader.masks[i];
        Channel& channel = fChannels[i];
        channel.mask = mask;
        // An absent channel must be skipped, since counting the trailing zeros of 0 is undefined.
        if (mask == 0)
            continue;
        channel.shift = (uint32)__builtin_ctz(mask);
        // A solid run of bits plus one shares no bit with itself: 63 & 64 is 0. A mask with a gap
        // such as 0x0500 gives 5 & 6 = 4 and is refused.
        channel.maximum = mask >> channel.shift;
        // A channel is one run of bits.
        if ((channel.maximum & (channel.maximum + 1)) != 0)
            return B_ILLEGAL_DATA;
    }
    return B_OK;
}

uint32 BMPDecoder::ImageRow(uint32 fileRow) const
{
    // Bottom-up files store the last row first: with height 10, file row 0 is picture row 9.
    return fHeader.topDown ? fileRow : fHeader.height - 1 - fileRow;
}

void BMPDecoder::UnpackIndexes(const uint8* raw)
{
    uint32 bits = fHeader.bitCount;
    uint32 perByte = 8 / bits;
    uint8 mask = (uint8)((1u << bits) - 1);
    for (uint32 x = 0; x < fHeader.width; x++) {
        // The leftmost pixel sits in the highest bits. At 4 bits, pixel 0 is shifted by 4 and
        // pixel 1 by 0; at 1 bit, pixel 0 is shifted by 7.
        uint32 shift = 8 - bits * (x % perByte + 1);
        fRow[x] = (uint8)((raw[x / perByte] >> shift) & mask);
    }
}

void BMPDecoder::UnpackMasked(const uint8* raw)
{
    uint8* out = fRow.data();
    uint32 bytes = fHeader.bitCount / 8;
    for (uint32 x = 0; x < fHeader.width; x++, out += 4) {
        const uint8* p = raw + (size_t)x * bytes;
        // 24-bit pixels are already in blue, green, red order, so they are copied without using
        // the masks.
        if (bytes == 3) {
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            out[3] = 255;
            continue;
        }
        uint32 value = bytes == 2 ? (uint32)(p[0] | p[1] << 8) : u32(p);
        uint8 channels[4];
        for (int i = 0; i < 4; i++) {
            const Channel& c = fChannels[i];
            // A missing alpha mask means opaque, while a missing colour mask gives 0. Other values
            // are scaled from their own maximum, so a 5-bit field runs from 0 to 31 before
            // scaling.
            channels[i] = c.mask == 0 ? (i == 3 ? 255 : 0) : scale_to_8_bits((value & c.mask) >> c.shift, c.maximum);
        }
        // The masks are in red, green, blue, alpha order, but the row is BGRA, so red and blue
        // change places.
        out[0] = channels[2];
        out[1] = channels[1];
        out[2] = channels[0];
        out[3] = channels[3];
    }
}

status_t BMPDecoder::DecodeRows()
{
    bool indexed = fHeader.bitCount <= 8;
    RowLayout layout = indexed ? RowLayout::kIndexed : RowLayout::kBGRA;
    status_t status = fReader.SeekTo(fHeader.dataOffset);
    for (uint32 fileRow = 0; status == B_OK && fileRow < fHeader.height; fileRow++) {
        // Rows are read back to back without seeking, so rowBytes has to cover any padding at the
        // end of a row.
        status = fReader.ReadExactly(fRaw.data(), fRaw.size());
        if (status != B_OK)
            break;
        if (indexed)
            UnpackIndexes(fRaw.data());
        else
            UnpackMasked(fRaw.data());
        status = fWriter.WriteRow(ImageRow(fileRow), fRow.data(), layout);
    }
    return status;
}

status_t BMPDecoder::FinishRLERow(uint32 fileRow)
{
    status_t status = fWriter.WriteRow(ImageRow(fileRow), fRow.data(), RowLayout::kBGRA);
    // Clearing to zero makes every pixel the next row doesn't set transparent.
    std::fill(fRow.begin(), fRow.end(), 0);
    return status;
}

// Plays the run-length commands into fRow, with x and fileRow as the cursor. Pixels go out as BGRA
// rather than indexes, because skipped ones need to be transparent.
status_t BMPDecoder::DecodeRLE()
{
    bool four = fHeader.compression == kBMPRLE4;
    uint32 width = fHeader.width;
    uint32 fileRow = 0;
    uint32 x = 0;
    std::fill(fRow.begin(), fRow.end(), 0);
    status_t status = fReader.SeekTo(fHeader.dataOffset);
    auto put = [&](uint8 index) {
        if (x < width) {
            const rgb_color& c = fPalette[index];
            uint8* p = fRow.data() + (size_t)x * 4;
            p[0] = c.blue;
            p[1] = c.green;
            p[2] = c.red;
            p[3] = 255;
        }
        // x advances even past the right edge, where pixels are dropped instead of wrapping into
        // the next row.
        x++;
    };
    while (status == B_OK && fileRow < fHeader.height) {
        uint8 pair[2];
        status = fReader.ReadExactly(pair, 2);
        if (status != B_OK)
            break;
        // In RLE4 the high half comes first: the pair 5, 0x12 gives indexes 1, 2, 1, 2, 1.
        if (pair[0] > 0) {
            // A run: count pixels of one index (RLE4: two indexes taking turns).
            for (uint32 i = 0; i < pair[0]; i++)
                put(four ? (uint8)((i & 1) ? pair[1] & 0x0F : pair[1] >> 4) : pair[1]);
            continue;
        }
        if (pair[1] == 0 || pair[1] == 1) {
            // End of the row; end of the picture.
            status = FinishRLERow(fileRow++);
            x = 0;
            if (pair[1] == 1)
                break;
            continue;
        }
        if (pair[1] == 2) {
            uint8 delta[2];
            status = fReader.ReadExactly(delta, 2);
            // A move keeps the column and adds to it. Moving down by 2 writes the current row and
            // one empty row; the loop also stops at the picture's height.
            x += delta[0];
            for (uint32 i = 0; status == B_OK && i < delta[1] && fileRow < fHeader.height; i++)
                status = FinishRLERow(fileRow++);
            continue;
        }
        // Literal pixels, padded to a 16-bit boundary.
        uint32 count = pair[1];
        // Five RLE4 pixels take 3 bytes and 4 are read. The largest count, 255 in RLE8, reads 256,
        // exactly the size of the buffer.
        uint32 bytes = four ? (count + 1) / 2 : count;
        uint8 literal[256];
        status = fReader.ReadExactly(literal, bytes + (bytes & 1));
        for (uint32 i = 0; status == B_OK && i < count; i++)
            put(four ? (uint8)((i & 1) ? literal[i / 2] & 0x0F : literal[i / 2] >> 4) : literal[i]);
    }
    if (status != B_OK && fileRow < fHeader.height) {
        // Keep what the last, unfinished row got.
        FinishRLERow(fileRow++);
        // The original error is returned, whatever came of writing the partial row.
        return status;
    }
    // Rows the data never reached stay transparent.
    while (status == B_OK && fileRow < fHeader.height)
        status = FinishRLERow(fileRow++);
    return status;
}

status_t BMPDecoder::Decode()
{
    status_t status = fHeader.Read(fReader);
    if (status != B_OK)
        return status;
    // Run-length pictures need alpha even though the format stores none, because pixels the data
    // skips are left transparent.
    bool hasAlpha = fHeader.IsRLE() || (fHeader.bitCount >= 16 && fHeader.HasAlpha());
    status = fWriter.Prepare(fHeader.width, fHeader.height, hasAlpha, fLimits);
    if (status == B_OK)
        status = ReadPalette();
    if (status == B_OK)
        status = SetUpChannels();
    if (status != B_OK)
        return status;

    fRaw.assign((size_t)fHeader.rowBytes, 0);
    // Four bytes a pixel suit the BGRA rows; indexed rows use only the first width bytes.
    fRow.assign((size_t)fHeader.width * 4, 0);
    status = fWriter.Begin();
    if (status != B_OK)
        return status;
    return fHeader.IsRLE() ? DecodeRLE() : DecodeRows();
}
