// A picture as 8-bit RGBA pixels, the form tests build pictures in and compare
// them in: packing it into any colour space's memory layout and back, a bitmap
// stream of it, the pixels of a bitmap, and the picture turned by an orientation.
#pragma once

#include <vector>

#include "DataIO.h"
#include "GraphicsDefs.h"

class BBitmap;

namespace test {

struct Pixel {
    uint8 r, g, b, a;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Picture {
    uint32 width = 0;
    uint32 height = 0;
    std::vector<Pixel> pixels;  // rows top to bottom

    Picture() {}
    Picture(uint32 w, uint32 h) : width(w), height(h), pixels((size_t)w * h, Pixel{0, 0, 0, 255}) {}
    Pixel& At(uint32 x, uint32 y) { return pixels[(size_t)y * width + x]; }
    const Pixel& At(uint32 x, uint32 y) const { return pixels[(size_t)y * width + x]; }
};

// A picture with gradients, edges and fine detail (and a varied alpha when asked),
// the same for the same sides.
Picture detailed_picture(uint32 width, uint32 height, bool alpha = false);

// A photograph's worth of detail: smooth gradients, a few hard shapes and grain.
Picture photograph(uint32 width, uint32 height);

// Packing a picture into a colour space's memory layout, and what the packed
// pixels mean again: expected_in(space, p) is p as the space can hold it.
void pack_pixel(color_space space, const Pixel& p, uint8* out, uint32 x);
Picture expected_in(color_space space, const Picture& picture);
// A bitmap stream of picture in space, rows padded as the kit pads them.
void write_bits_stream(const Picture& picture, color_space space, BMallocIO* out);
std::vector<uint8> bits_stream_of(const Picture& picture, color_space space);

// A bitmap's pixels as 8-bit RGBA.
Picture picture_of(const BBitmap* bitmap);

// The picture as an orientation (EXIF's values 1..8) shows it.
Picture oriented(const Picture& stored, int orientation);

}  // namespace test
