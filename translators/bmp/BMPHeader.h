// BMPHeader: what the headers of a BMP file say, read and checked.
//
// Windows headers of 40, 52, 56, 108 and 124 bytes are read, and OS/2 headers of
// 12 bytes (1.x) and 16 to 64 bytes (2.x). Everything that decides where pixels
// are and how much memory they take is checked here, in 64-bit arithmetic.
#pragma once

#include "SupportDefs.h"

namespace translators {
class SourceReader;
}

enum BMPCompression {
    kBMPUncompressed = 0,
    kBMPRLE8 = 1,
    kBMPRLE4 = 2,
    kBMPBitFields = 3,
    kBMPJPEG = 4,
    kBMPPNG = 5,
    kBMPAlphaBitFields = 6
};

struct BMPHeader {
    uint32 dataOffset = 0;
    uint32 headerSize = 0;
    uint32 width = 0;
    uint32 height = 0;
    bool topDown = false;
    uint16 bitCount = 0;
    uint32 compression = kBMPUncompressed;
    uint32 colorCount = 0;  // palette entries to read (bit counts up to 8)
    uint32 paletteOffset = 0;
    uint32 paletteEntrySize = 4;
    uint32 masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha (16 and 32 bits a pixel)
    uint64 rowBytes = 0;             // of an uncompressed row, padded to 4 bytes

    // B_NO_TRANSLATOR for data that is not a BMP file, B_ILLEGAL_DATA or
    // B_NOT_SUPPORTED for one this translator does not read.
    status_t Read(translators::SourceReader& reader);

    bool IsRLE() const { return compression == kBMPRLE8 || compression == kBMPRLE4; }
    bool HasAlpha() const { return masks[3] != 0; }

private:
    status_t ReadInfoHeader(const uint8* info);
    status_t ReadMasks(translators::SourceReader& reader, const uint8* info);
    status_t Check();
};

// Whether data starts as a BMP file does.
bool looks_like_bmp(const uint8* start, size_t length);
