// BMPEncoder: writes a bitmap stream of any colour space as a bottom-up BMP file:
// 24 bits a pixel, 32 bits (a BITMAPV4HEADER with an alpha mask when the picture
// can have transparency), or 8 bits with a palette (the system palette for
// B_CMAP8, a grey ramp for grey pictures, else one made by libimagequant).
#pragma once

#include <vector>

#include "BitmapStreamReader.h"
#include "GraphicsDefs.h"
#include "PictureLimits.h"

class BPositionIO;

class BMPEncoder {
public:
    BMPEncoder(BPositionIO* source, BPositionIO* destination, int bitsPerPixel,
               const translators::PictureLimits& limits);

    status_t Encode();

private:
    status_t MakePalette();
    status_t WriteHeaders();
    status_t WriteRows();
    status_t PackRow(uint32 row, uint8* out);
    status_t Write(const void* data, size_t size);

    translators::BitmapStreamReader fReader;
    BPositionIO* fDestination;
    int fBits;
    bool fAlpha;
    translators::PictureLimits fLimits;
    uint32 fRowBytes;
    rgb_color fPalette[256];
    int fColorCount;
    std::vector<uint8> fIndexes;  // 8-bit files: the whole picture
    std::vector<uint8> fBGRA;
};
