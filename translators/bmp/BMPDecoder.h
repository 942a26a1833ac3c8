// BMPDecoder: reads a BMP file into the bitmap stream. Palette pictures of 1 to 8
// bits, 16- and 32-bit pictures with any channel masks (transparency when there is
// an alpha mask), 24-bit pictures and run-length compressed 4- and 8-bit pictures.
// Rows go out as the file stores them, bottom up or top down, one write each.
// Pixels that run-length data skips are transparent.
#pragma once

#include <vector>

#include "BMPHeader.h"
#include "BitmapStreamWriter.h"
#include "PictureLimits.h"
#include "SourceReader.h"

class BMessage;
class BPositionIO;

class BMPDecoder {
public:
    BMPDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
               const translators::PictureLimits& limits);

    status_t Decode();

private:
    struct Channel {
        uint32 mask;
        uint32 shift;
        uint32 maximum;
    };

    status_t ReadPalette();
    status_t SetUpChannels();
    status_t DecodeRows();
    status_t DecodeRLE();
    void UnpackIndexes(const uint8* raw);
    void UnpackMasked(const uint8* raw);
    uint32 ImageRow(uint32 fileRow) const;
    status_t FinishRLERow(uint32 fileRow);

    translators::SourceReader fReader;
    translators::BitmapStreamWriter fWriter;
    translators::PictureLimits fLimits;
    BMPHeader fHeader;
    rgb_color fPalette[256];
    Channel fChannels[4];
    std::vector<uint8> fRaw;
    std::vector<uint8> fRow;
};
