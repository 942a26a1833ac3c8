// Picture files written by each codec library directly, with what the project's
// own writers never put in a file: embedded colour profiles, gamma and chromaticity
// chunks, orientation tags, CMYK inks, scans and layouts of the test's choosing.
// Tests read them back through the roster; benchmarks time reading them.
#pragma once

#include <stdio.h>

#include <jpeglib.h>
#include <tiffio.h>

#include <vector>

#include "Picture.h"

namespace test {

// A TIFF-structured EXIF block ("Exif\0\0" first when asked) holding an orientation.
std::vector<uint8> exif_block(int orientation, bool withPrefix);

struct JPEGFixture {
    std::vector<uint8> icc;
    int orientation = 0;   // 0: no EXIF block
    bool exifName = true;  // the "Exif\0\0" the EXIF block of an APP1 marker begins with
    bool cmyk = false;     // the picture's colours as inverted inks, with Adobe's marker
    bool progressive = false;
    std::vector<jpeg_scan_info> scans;  // the progression, when not libjpeg's simple one
    int quality = 100;
    bool subsampled = false;  // libjpeg's default 4:2:0, as cameras write; else every component whole
};
std::vector<uint8> jpeg_file(const Picture& picture, const JPEGFixture& fixture);
// A JPEG of the samples as they are (`components` bytes a pixel in `space`),
// each component at full resolution.
std::vector<uint8> jpeg_of_samples(const std::vector<uint8>& samples, uint32 width, uint32 height, J_COLOR_SPACE space,
                                   int components);

struct PNGFixture {
    std::vector<uint8> icc;
    double gamma = 0;                        // gAMA's file gamma; 0: none
    const double* chromaticities = nullptr;  // cHRM: white, red, green, blue (x, y each)
    bool srgb = false;
    bool interlaced = false;
    bool palette = false;  // the picture's colours as a palette (at most 256)
    bool gray = false;     // the picture's red as grey
};
std::vector<uint8> png_file(const Picture& picture, const PNGFixture& fixture);

// How libtiff lays a picture out.
struct TIFFLayout {
    uint16 photometric = PHOTOMETRIC_RGB;
    uint16 bits = 8;
    uint16 samples = 3;  // with an alpha sample when extra is set
    uint16 extra = 0;    // EXTRASAMPLE_* or 0
    uint16 planar = PLANARCONFIG_CONTIG;
    uint16 compression = COMPRESSION_NONE;
    uint32 tile = 0;    // tile side, 0 for strips
    bool gray = false;  // the picture's red as grey (and its alpha, when extra is set)
    uint32 rowsPerStrip = 8;
};

struct TIFFFixture {
    std::vector<uint8> icc;
    int orientation = 0;
    bool cmyk = false;  // inks without black, read through libtiff's RGBA path
    TIFFLayout layout;  // of the colours; cmyk sets its own photometric and samples
};
std::vector<uint8> tiff_file(const Picture& picture, const TIFFFixture& fixture);

// Lossless WebP with the extended header's chunks.
std::vector<uint8> webp_file(const Picture& picture, const std::vector<uint8>& icc, int orientation);
// Lossless HEIC (4:4:4, RGB kept) turned by rotation and mirroring boxes.
std::vector<uint8> heif_file(const Picture& picture, int orientation);
// Lossless JPEG XL with its orientation field.
std::vector<uint8> jxl_file(const Picture& picture, int orientation);

}  // namespace test
