// Pixel conversion between the colour spaces of GraphicsDefs.h and the painter's
// working form: a 32-bit word 0xAARRGGBB, which in memory on this little-endian
// host is B, G, R, A, the layout of B_RGB32 and B_RGBA32. Spaces without alpha give
// alpha 255; a B_CMAP8 pixel of index B_TRANSPARENT_8_BIT gives alpha 0.
#pragma once

#include "GraphicsDefs.h"

namespace kit {

inline uint32 pack_argb(uint8 a, uint8 r, uint8 g, uint8 b)
{
    return ((uint32)a << 24) | ((uint32)r << 16) | ((uint32)g << 8) | b;
}
inline uint32 pack_color(rgb_color c)
{
    return pack_argb(c.alpha, c.red, c.green, c.blue);
}
inline rgb_color unpack_color(uint32 p)
{
    return make_color((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, p >> 24);
}

// Colour channels scaled by alpha (rounded), as box filtering and blending need them.
inline uint32 premultiply_argb(uint32 p)
{
    uint32 a = p >> 24;
    if (a == 255)
        return p;
    auto scale = [a](uint32 c) {
        uint32 x = c * a + 128;
        return (x + (x >> 8)) >> 8;
    };
    return (a << 24) | (scale((p >> 16) & 0xff) << 16) | (scale((p >> 8) & 0xff) << 8) | scale(p & 0xff);
}

// True for the colour spaces this module reads.
bool is_readable_space(color_space space);
// True for the spaces whose pixels carry transparency (alpha, or the transparent index).
bool space_has_alpha(color_space space);

// B_CMAP8 index -> 0xAARRGGBB through the system palette (alpha 0 for the transparent
// index). Made once.
const uint32* cmap8_to_argb();

// Reads `count` pixels of `row` (a row of `space`), starting at pixel `x`, into `out`.
void read_pixels(color_space space, const uint8* row, int32 x, int32 count, uint32* out);
// Reads the pixels whose indexes `columns` lists (nearest-neighbour scaling).
void read_pixels_at(color_space space, const uint8* row, const int32* columns, int32 count, uint32* out);
// Writes `count` pixels into a row of `space`, starting at pixel `x`. B_CMAP8 takes the
// nearest palette colour (the transparent index for alpha below 128 when the space
// reads back alpha), B_GRAY8 the luminance, B_GRAY1 black below half luminance.
void write_pixels(color_space space, uint8* row, int32 x, int32 count, const uint32* in);

// Luminance 0..255 of a colour (ITU-R BT.601 weights).
inline uint8 luminance(uint32 p)
{
    uint32 r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    return (uint8)((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

}  // namespace kit
