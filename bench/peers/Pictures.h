// The pictures the side-by-side table is measured on, made here, the same bytes on
// every run: a photograph-like pattern (gradients, hard-edged discs, fine grain) at
// 24 and 6 megapixels written by the project's own translators in every format the
// table reads, a PPM of each (the encoders' input), the system palette as a PPM (the
// palette ImageMagick remaps to), the same picture as a bitmap stream file (what
// Vistrel's writers read, as trivially as the peers read the PPM), a small flat-coloured JPEG for start-up, a
// 225-megapixel JPEG and a small interlaced PNG of a huge picture.
#pragma once

#include <string>
#include <vector>

struct PictureSize {
    const char* label;  // "24mp"
    int width, height;
};

struct PictureFormat {
    const char* label;      // "jpeg-progressive"
    const char* extension;  // "jpg"
};

extern const std::vector<PictureSize> kPictureSizes;
// The sizes of the load path's rows (1, 6 and 24 Mpx).
extern const std::vector<PictureSize> kLoadPathSizes;
extern const std::vector<PictureFormat> kPictureFormats;

// The colour of the start-up picture (red, green, blue).
extern const unsigned char kMarkerColor[3];
const int kMarkerWidth = 640, kMarkerHeight = 480;
const int kHugeWidth = 15000, kHugeHeight = 15000;
// The interlaced bomb: an RGBA picture exactly at the 1 GiB limit, its data cut
// short after the first pass and a half, which already cover the whole picture.
const int kBombSide = 16383;

std::string PicturePath(const std::string& folder, const PictureSize& size, const PictureFormat& format);
std::string PpmPath(const std::string& folder, const PictureSize& size);
std::string BitsPath(const std::string& folder, const PictureSize& size);
std::string PalettePath(const std::string& folder);
std::string MarkerPath(const std::string& folder);
std::string HugePath(const std::string& folder);
std::string InterlacedBombPath(const std::string& folder);

// Writes every picture that is not in `folder` yet; false when one cannot be made.
bool MakePictures(const std::string& folder);
