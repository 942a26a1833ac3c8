// PNGEncoder: writes a bitmap stream of any colour space as a PNG file with libpng.
//
// Pictures with alpha become RGBA, B_CMAP8 a palette file with the system palette
// (and its transparency), B_GRAY8 and B_GRAY1 grey files, everything else RGB; all
// at 8 bits a sample but B_GRAY1, which stays at 1 bit. A comment goes in a text
// chunk ("Comment"), international text when it is not plain ASCII.
#pragma once

#include <png.h>

#include <vector>

#include "BitmapStreamReader.h"
#include "PictureLimits.h"

class BPositionIO;

class PNGEncoder {
public:
    PNGEncoder(BPositionIO* source, BPositionIO* destination, int compression, bool interlace, const char* comment,
               const translators::PictureLimits& limits);
    ~PNGEncoder();

    status_t Encode();

private:
    enum class Kind { kRGBA, kRGB, kPalette, kGray8, kGray1 };

    status_t WriteInfo();
    status_t GatherPicture();
    status_t WriteRows();
    status_t NextRow(uint8* row);
    size_t PNGRowBytes() const;

    static void WriteData(png_structp png, png_bytep data, size_t length);
    static void Flush(png_structp png);
    static void Error(png_structp png, png_const_charp message);
    static void Warning(png_structp png, png_const_charp message);

    translators::BitmapStreamReader fReader;
    translators::PictureLimits fLimits;
    BPositionIO* fDestination;
    int fCompression;
    bool fInterlace;
    const char* fComment;
    Kind fKind;
    png_structp fPng;
    png_infop fInfo;
    status_t fWriteStatus;
    std::vector<uint8> fRow;      // a row as the stream has it
    std::vector<uint8> fRowOut;   // a row as libpng takes it
    std::vector<uint8> fPicture;  // all rows, for interlaced files
};
