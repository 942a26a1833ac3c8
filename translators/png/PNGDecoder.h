// PNGDecoder: reads a PNG file into the bitmap stream with libpng.
//
// Every colour type and bit depth becomes BGRA (16-bit samples are scaled to 8
// bits, palette and tRNS transparency expand to alpha), or system palette indexes
// when B_CMAP8 is asked for. Plain files are written row by row; Adam7 files pass
// by pass over the whole picture, each pass filling the rows below its own rows
// with them until a later pass brings the real ones.
#pragma once

#include <png.h>

#include <vector>

#include "BitmapStreamWriter.h"
#include "PictureLimits.h"
#include "SourceReader.h"

class BMessage;
class BPositionIO;

class PNGDecoder {
public:
    PNGDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
               const translators::PictureLimits& limits);
    ~PNGDecoder();

    status_t Decode();

private:
    status_t ReadInfo();
    status_t SetUpTransforms();
    status_t ReadPlainRows();
    status_t ReadInterlacedPasses();

    static void ReadData(png_structp png, png_bytep data, size_t length);
    static void Error(png_structp png, png_const_charp message);
    static void Warning(png_structp png, png_const_charp message);

    translators::SourceReader fReader;
    translators::BitmapStreamWriter fWriter;
    translators::PictureLimits fLimits;
    png_structp fPng;
    png_infop fInfo;
    translators::RowLayout fLayout;
    int fPasses;
    std::vector<uint8> fRows;
};
