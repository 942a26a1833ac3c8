// GIFEncoder: writes a bitmap stream of any colour space as a GIF file with giflib.
//
// B_CMAP8 pictures keep their system palette indexes. Others get a palette made
// for them by libimagequant (dithered or not) or the system palette, as the
// settings say; pixels under half opacity become the one transparent colour when
// transparency is kept. A comment goes in a comment extension.
#pragma once

#include <gif_lib.h>

#include <vector>

#include "BitmapStreamReader.h"
#include "GraphicsDefs.h"
#include "PictureLimits.h"

class BPositionIO;

struct GIFEncoderSettings {
    int palette = 0;  // a GIFPalette
    bool dither = true;
    bool interlace = false;
    bool transparency = true;
    const char* comment = nullptr;
};

class GIFEncoder {
public:
    GIFEncoder(BPositionIO* source, BPositionIO* destination, const GIFEncoderSettings& settings,
               const translators::PictureLimits& limits);

    status_t Encode();

private:
    status_t ReadIndexes();
    status_t ReadPicture(std::vector<uint8>* bgra);
    status_t MapToSystemPalette();
    status_t Quantize();
    status_t WriteFile();
    status_t WriteLines(GifFileType* gif);

    static int WriteData(GifFileType* gif, const GifByteType* data, int length);

    translators::BitmapStreamReader fReader;
    BPositionIO* fDestination;
    GIFEncoderSettings fSettings;
    translators::PictureLimits fLimits;
    status_t fWriteStatus;
    std::vector<uint8> fIndexes;  // the picture, one palette index a pixel
    rgb_color fPalette[256];
    int fColorCount;
    int fTransparentIndex;
};
