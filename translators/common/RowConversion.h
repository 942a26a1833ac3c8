// Converting rows of pixels between the colour spaces of the bitmap stream and the
// two forms the codecs work with: BGRA bytes (B_RGBA32's memory order) and indexes
// into the system palette (B_CMAP8).
#pragma once

#include "GraphicsDefs.h"

namespace translators {

// Whether pixels of this space can be other than opaque (B_CMAP8 through the
// palette's alpha is answered by palette_has_alpha).
bool color_space_has_alpha(color_space space);
bool palette_has_alpha();

// Unpacks width pixels of `space` into BGRA; false for a space it does not know.
bool row_to_bgra(color_space space, const uint8* source, uint32 width, uint8* bgra);

// Nearest system palette index of each pixel; pixels under half opacity become
// B_TRANSPARENT_8_BIT.
void bgra_to_cmap8(const uint8* bgra, uint32 width, uint8* indexes);

// For an indexed picture: the system palette index of each of count colours
// (alpha under half: B_TRANSPARENT_8_BIT).
void palette_to_cmap8(const rgb_color* colors, int32 count, uint8* indexes);

// BGRA of each index through a palette of 256 entries.
void indexed_to_bgra(const uint8* indexes, uint32 width, const rgb_color* palette, uint8* bgra);

// BGRA into the RGB order most codecs take: 3 bytes a pixel, or 4 with withAlpha.
void bgra_to_rgb(const uint8* bgra, uint32 width, bool withAlpha, uint8* rgb);

// Whether any pixel of a BGRA row is not fully opaque.
bool bgra_row_has_alpha(const uint8* bgra, uint32 width);

// Scales value in 0..maximum (maximum > 0) to 0..255, rounding to nearest.
inline uint8 scale_to_8_bits(uint64 value, uint64 maximum)
{
    if (value >= maximum)
        return 255;
    return (uint8)((value * 255u + maximum / 2) / maximum);
}

// Undoes premultiplied alpha on one BGRA pixel, rounding to nearest.
inline void unpremultiply_bgra(uint8* bgra)
{
    uint32 a = bgra[3];
    if (a == 0 || a == 255)
        return;
    for (int i = 0; i < 3; i++) {
        uint32 value = (bgra[i] * 255u + a / 2) / a;
        bgra[i] = (uint8)(value < 255 ? value : 255);
    }
}

}  // namespace translators
