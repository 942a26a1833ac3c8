/*
 * Parses and checks BMP headers, leaving the reader just past them. Read recognises the file,
 * loads the information header into a zeroed buffer, and passes it to ReadInfoHeader, ReadMasks
 * and Check in that order. Each step uses fields set by the one before. The palette and pixel
 * offsets are settled last, once any masks that follow the header have been consumed.
 */
#include "BMPHeader.h"

#include <cstring>

#include "PictureLimits.h"
#include "SourceReader.h"

using namespace translators;

namespace {

const size_t kFileHeaderSize = 14;
const uint32 kOS2CoreHeaderSize = 12;
const uint32 kInfoHeaderSize = 40;
const uint32 kLargestHeaderSize = 124;

// Builds the number from single bytes, so neither alignment nor the machine's byte order matters.
uint16 u16(const uint8* p)
{
    return (uint16)(p[0] | p[1] << 8);
}
uint32 u32(const uint8* p)
{
    return (uint32)p[0] | (uint32)p[1] << 8 | (uint32)p[2] << 16 | (uint32)p[3] << 24;
}

bool is_known_header_size(uint32 size)
{
    return size == kOS2CoreHeaderSize || (size >= 16 && size <= 64) || size == 108 || size == 124;
}

// OS/2 2.x headers are 16 to 64 bytes; 40, 52 and 56 are read as Windows ones.
bool is_os2_v2(uint32 size)
{
    return size >= 16 && size <= 64 && size != 40 && size != 52 && size != 56;
}

}  // namespace

bool looks_like_bmp(const uint8* start, size_t length)
{
    return length >= kFileHeaderSize + 4 && start[0] == 'B' && start[1] == 'M'
           && is_known_header_size(u32(start + kFileHeaderSize));
}

// Expects headerSize to be set and bytes beyond the stored header to be zero.
status_t BMPHeader::ReadInfoHeader(const uint8* info)
{
    int64 signedHeight;
    uint16 planes;
    // The 12-byte header has unsigned 16-bit sides, so its rows cannot be top down, and its
    // palette entries have no fourth byte.
    if (headerSize == kOS2CoreHeaderSize) {
        width = u16(info + 4);
        signedHeight = u16(info + 6);
        planes = u16(info + 8);
        bitCount = u16(info + 10);
        paletteEntrySize = 3;
    } else {
        int32 signedWidth = (int32)u32(info + 4);
        if (signedWidth <= 0)
            return B_ILLEGAL_DATA;
        width = (uint32)signedWidth;
        signedHeight = (int32)u32(info + 8);
        planes = u16(info + 12);
        bitCount = u16(info + 14);
        // Short headers end before these fields. A 16-byte one keeps the defaults: uncompressed
        // and a colour count of 0.
        if (headerSize >= 20)
            compression = u32(info + 16);
        if (headerSize >= 36)
            colorCount = u32(info + 32);
        // OS/2 2.x numbers its compressions differently: 3 and 4 are its own.
        if (is_os2_v2(headerSize) && compression >= 3)
            return B_NOT_SUPPORTED;
    }
    if (planes != 1 || signedHeight == 0)
        return B_ILLEGAL_DATA;
    topDown = signedHeight < 0;
    // Negated as int64, because the lowest 32-bit height, -2147483648, has no positive 32-bit
    // counterpart.
    uint64 absoluteHeight = signedHeight < 0 ? (uint64)(-signedHeight) : (uint64)signedHeight;
    if (absoluteHeight > 0xFFFFFFFFull)
        return B_ILLEGAL_DATA;
    height = (uint32)absoluteHeight;
    return B_OK;
}

// The reader must stand right after the information header, since masks for a 40-byte header are
// read from there.
status_t BMPHeader::ReadMasks(SourceReader& reader, const uint8* info)
{
    bool bitFields = compression == kBMPBitFields || compression == kBMPAlphaBitFields;
    if (!bitFields) {
        // Without masks in the file, 16-bit pixels have five bits a channel and 32-bit ones eight.
        // The alpha mask stays 0, so HasAlpha is false.
        if (bitCount == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        } else if (bitCount == 32) {
            masks[0] = 0x00FF0000;
            masks[1] = 0x0000FF00;
            masks[2] = 0x000000FF;
        }
        return B_OK;
    }
    if (bitCount != 16 && bitCount != 32)
        return B_ILLEGAL_DATA;
    int count = compression == kBMPAlphaBitFields ? 4 : 3;
    if (headerSize >= 52) {
        // The masks are part of the header (the alpha mask from 56 bytes on).
        int inHeader = headerSize >= 56 ? 4 : 3;
        for (int i = 0; i < inHeader; i++)
            masks[i] = u32(info + 40 + i * 4);
        return B_OK;
    }
    uint8 extra[16];
    // Reading the masks also moves the reader past them, which keeps paletteOffset right.
    status_t status = reader.ReadExactly(extra, (size_t)count * 4);
    if (status != B_OK)
        return status;
    for (int i = 0; i < count; i++)
        masks[i] = u32(extra + i * 4);
    return B_OK;
}

// Runs after sizes, depth and compression are known, and derives rowBytes and the final
// colorCount.
status_t BMPHeader::Check()
{
    switch (bitCount) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return B_ILLEGAL_DATA;
    }
    switch (compression) {
        case kBMPUncompressed:
            break;
        case kBMPRLE8:
            if (bitCount != 8)
                return B_ILLEGAL_DATA;
            break;
        case kBMPRLE4:
            if (bitCount != 4)
                return B_ILLEGAL_DATA;
            break;
        case kBMPBitFields:
        case kBMPAlphaBitFields:
            break;
        case kBMPJPEG:
        case kBMPPNG:
            return B_NOT_SUPPORTED;
        default:
            return B_ILLEGAL_DATA;
    }
    // Rows of run-length data run bottom up only.
    if (IsRLE() && topDown)
        return B_ILLEGAL_DATA;
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return B_NO_MEMORY;
    // Widened before multiplying. Ten 4-bit pixels are 40 bits, which round up to two words, 8
    // bytes.
    rowBytes = (((uint64)width * bitCount + 31) / 32) * 4;
    if (bitCount <= 8) {
        // A count of 0 stands for the full palette, and larger counts are cut to it: at 4 bits,
        // both 0 and 300 become 16.
        uint32 most = 1u << bitCount;
        if (colorCount == 0 || colorCount > most)
            colorCount = most;
    } else {
        // Deeper pictures use no palette, so a stored count must not shift the default pixel
        // offset below.
        colorCount = 0;
    }
    return B_OK;
}

status_t BMPHeader::Read(SourceReader& reader)
{
    uint8 file[kFileHeaderSize + 4];
    // Failure here, a file that is too short included, means "not a BMP", so another translator
    // may still take it.
    if (reader.ReadExactly(file, sizeof(file)) != B_OK || !looks_like_bmp(file, sizeof(file)))
        return B_NO_TRANSLATOR;
    dataOffset = u32(file + 10);
    headerSize = u32(file + kFileHeaderSize);

    uint8 info[kLargestHeaderSize];
    memset(info, 0, sizeof(info));
    memcpy(info, file + kFileHeaderSize, 4);
    // The size was accepted by looks_like_bmp, so it lies between 12 and 124: the subtraction
    // cannot wrap and the data fits in info.
    status_t status = reader.ReadExactly(info + 4, headerSize - 4);
    if (status == B_OK)
        status = ReadInfoHeader(info);
    if (status == B_OK)
        status = ReadMasks(reader, info);
    if (status == B_OK)
        status = Check();
    if (status != B_OK)
        return status;
    paletteOffset = (uint32)reader.Offset();
    // With no offset stored, pixels are taken to follow the palette: 256 entries of 4 bytes put
    // them 1024 bytes after paletteOffset.
    if (dataOffset == 0)
        dataOffset = paletteOffset + colorCount * paletteEntrySize;
    return B_OK;
}
