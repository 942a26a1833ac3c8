// Pictures written by each codec library directly, with what the project's own
// writers never put in a file: embedded colour profiles, gamma and chromaticity
// chunks, orientation tags, CMYK inks. The colour and orientation tests read them
// back through the roster.
#pragma once

#include <vector>

#include "TranslatorTestSupport.h"

namespace test {

// A TIFF-structured EXIF block ("Exif\0\0" first when asked) holding an orientation.
std::vector<uint8> exif_block(int orientation, bool withPrefix);

struct JPEGFixture {
    std::vector<uint8> icc;
    int orientation = 0;    // 0: no EXIF block
    bool exifName = true;   // the "Exif\0\0" the EXIF block of an APP1 marker begins with
    bool cmyk = false;      // the picture's colours as inverted inks, with Adobe's marker
    bool progressive = false;
};
std::vector<uint8> jpeg_file(const Picture& picture, const JPEGFixture& fixture);

struct PNGFixture {
    std::vector<uint8> icc;
    double gamma = 0;                  // gAMA's file gamma; 0: none
    const double* chromaticities = NULL;   // cHRM: white, red, green, blue (x, y each)
    bool srgb = false;
    bool interlaced = false;
    bool palette = false;              // the picture's colours as a palette (at most 256)
    bool gray = false;                 // the picture's red as grey
};
std::vector<uint8> png_file(const Picture& picture, const PNGFixture& fixture);

struct TIFFFixture {
    std::vector<uint8> icc;
    int orientation = 0;
    bool cmyk = false;      // read through libtiff's RGBA path
};
std::vector<uint8> tiff_file(const Picture& picture, const TIFFFixture& fixture);

// Lossless WebP with the extended header's chunks.
std::vector<uint8> webp_file(const Picture& picture, const std::vector<uint8>& icc, int orientation);
// Lossless HEIC (4:4:4, RGB kept) turned by rotation and mirroring boxes.
std::vector<uint8> heif_file(const Picture& picture, int orientation);
// Lossless JPEG XL with its orientation field.
std::vector<uint8> jxl_file(const Picture& picture, int orientation);

}  // namespace test
