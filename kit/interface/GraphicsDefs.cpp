/*
 * Supplies the fill patterns, the system palette and the size arithmetic of pixel rows. Colours
 * reach a palette index through a table addressed by key_of, which has to agree with the layout
 * the table was generated with.
 */
#include "GraphicsDefs.h"

const pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
// Alternating rows form a checkerboard, with a bit set where x + y is even.
const pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};
const pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

uint16 key_of(uint8 r, uint8 g, uint8 b)
{
    // Packs the top five bits of each channel into 15 bits: (255, 128, 8) gives 0x7C00 | 0x200 | 1
    // = 0x7E01.
    return (uint16)(((r & 0xf8) << 7) | ((g & 0xf8) << 2) | ((b & 0xf8) >> 3));
}

// Generated at build time from the palette (palette/SystemPalette.cpp).
#include "SystemColorMap.inc"

}  // namespace

const color_map* system_colors()
{
    return &kSystemColorMap;
}

int32 bits_per_pixel_for(color_space space)
{
    switch (space) {
        case B_RGB32:
        case B_RGBA32:
        case B_RGB32_BIG:
        case B_RGBA32_BIG:
            return 32;
        case B_RGB24:
        case B_RGB24_BIG:
            return 24;
        case B_RGB16:
        case B_RGB16_BIG:
        case B_RGB15:
        case B_RGBA15:
        case B_RGB15_BIG:
        case B_RGBA15_BIG:
            return 16;
        case B_CMAP8:
        case B_GRAY8:
            return 8;
        case B_GRAY1:
            return 1;
        default:
            return 0;
    }
}

size_t bytes_per_row_for(color_space space, int32 width)
{
    int32 bits = bits_per_pixel_for(space);
    if (bits == 0 || width <= 0)
        return 0;
    uint64 bytes = ((uint64)width * (uint64)bits + 7) / 8;
    // Rows are padded to four bytes: five B_RGB24 pixels take 15 bytes, so 16.
    return (size_t)((bytes + 3) & ~(uint64)3);
}

uint8 index_for_color(uint8 red, uint8 green, uint8 blue)
{
    return system_colors()->index_map[key_of(red, green, blue)];
}
