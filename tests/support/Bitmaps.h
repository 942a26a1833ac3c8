// Bitmaps that tests and benchmarks make: patterns whose every pixel is known,
// pictures of given pixel values, and copies. Every one is the caller's, held by a
// std::unique_ptr; release() it where the platform's API takes the bitmap over.
//
// Pixel values are written and read as 0xAARRGGBB for 4-byte spaces and as the
// byte itself for B_CMAP8 and B_GRAY8.
#pragma once

#include <memory>
#include <vector>

#include "Bitmap.h"
#include "GraphicsDefs.h"

namespace test {

// A picture whose pixel (x, y) is blue x, green y, red x + y (mod 256) in B_RGB32
// and B_RGBA32 (opaque), or a pattern of bytes in the other colour spaces.
std::unique_ptr<BBitmap> MakePicture(int32 width, int32 height, color_space space = B_RGB32);
// A picture of exactly these pixels, row by row.
std::unique_ptr<BBitmap> MakePicture(int32 width, int32 height, color_space space, const std::vector<uint32>& pixels);
std::unique_ptr<BBitmap> MakeRandomPicture(int32 width, int32 height, color_space space, uint32 seed);
// A smooth B_RGB32 gradient: blue across, green down, red a diagonal from seed.
std::unique_ptr<BBitmap> MakeGradient(int32 width, int32 height, int32 seed);
std::unique_ptr<BBitmap> CopyOf(const BBitmap* bitmap);
// A copy of a 4-byte picture with every colour inverted and alpha kept.
std::unique_ptr<BBitmap> InvertedCopy(const BBitmap* bitmap);

std::vector<uint32> PixelsOf(const BBitmap* bitmap);
uint32 PixelAt(const BBitmap* bitmap, int32 x, int32 y);

}  // namespace test
