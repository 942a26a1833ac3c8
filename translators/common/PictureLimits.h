// How big a picture a translator agrees to read. Every size comes from a file and is
// untrusted: the pixel memory a picture would take is worked out in 64 bits and
// held against the limit before anything of that size is allocated.
#pragma once

#include "GraphicsDefs.h"
#include "SupportDefs.h"

class BMessage;

namespace translators {

// Pixel memory of one picture, unless the translator's settings (or the
// ioExtension) give kMaxPictureBytesField.
constexpr uint64 kDefaultMaxPictureBytes = 1ull << 30;
// Longest side of a picture, in pixels.
constexpr uint32 kMaxPictureSide = 65535;
// The bitmap stream's dataSize is 32 bits: no limit reaches beyond it.
constexpr uint64 kLargestPictureBytes = 0xFFFFFFFFull;

#define kMaxPictureBytesField "max_picture_bytes"

struct PictureLimits {
    uint64 maxBytes = kDefaultMaxPictureBytes;

    // The limit in ioExtension's kMaxPictureBytesField (int64) when there is one.
    void Override(const BMessage* ioExtension);
};

// B_OK when a width x height picture fits: both sides 1..kMaxPictureSide
// (B_ILLEGAL_DATA otherwise) and rows of `space` (padded as a bitmap pads them)
// times height within limits.maxBytes (B_NO_MEMORY otherwise).
status_t check_picture_size(uint64 width, uint64 height, color_space space, const PictureLimits& limits);

// The same for memory a codec needs beside the bitmap: `bytes` against the limit.
status_t check_buffer_size(uint64 bytes, const PictureLimits& limits);

// Rows of `space` padded to 4 bytes, in 64 bits; 0 for an unknown space.
uint64 padded_row_bytes(color_space space, uint64 width);

// a * b, or false when it does not fit in 64 bits.
bool multiply_fits(uint64 a, uint64 b, uint64* product);

}  // namespace translators
