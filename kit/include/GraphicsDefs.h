// Colours, colour spaces and the system's 256-colour palette.
#pragma once

#include "SupportDefs.h"

struct rgb_color {
    uint8 red;
    uint8 green;
    uint8 blue;
    uint8 alpha;

    bool operator==(const rgb_color& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const rgb_color& o) const { return !(*this == o); }
};

inline rgb_color make_color(uint8 r, uint8 g, uint8 b, uint8 a = 255)
{
    rgb_color c = {r, g, b, a};
    return c;
}

extern const rgb_color B_TRANSPARENT_COLOR;
#define B_TRANSPARENT_32_BIT B_TRANSPARENT_COLOR
extern const uint8 B_TRANSPARENT_8_BIT;

// Memory layouts (byte order in memory, little-endian "host" forms):
//   B_RGB32     B, G, R, unused        B_RGB32_BIG   unused, R, G, B
//   B_RGBA32    B, G, R, A             B_RGBA32_BIG  A, R, G, B
//   B_RGB24     B, G, R                B_RGB24_BIG   R, G, B
//   B_RGB16     5-6-5 in a little-endian 16-bit word (blue in the low bits); _BIG big-endian
//   B_RGB15     x-5-5-5 little-endian 16-bit word; B_RGBA15 with the top bit as alpha
//   B_CMAP8     one index into the system palette
//   B_GRAY8     one byte, 0 black .. 255 white
//   B_GRAY1     one bit a pixel, most significant bit first, 1 is black
// The codes are 32 bits wide, so any code a file carries is a value of the type.
typedef enum : uint32 {
    B_NO_COLOR_SPACE = 0x0000,
    B_RGB32 = 0x0008,
    B_RGBA32 = 0x2008,
    B_RGB24 = 0x0003,
    B_RGB16 = 0x0005,
    B_RGB15 = 0x0010,
    B_RGBA15 = 0x2010,
    B_CMAP8 = 0x0004,
    B_GRAY8 = 0x0002,
    B_GRAY1 = 0x0001,
    B_RGB32_BIG = 0x1008,
    B_RGBA32_BIG = 0x3008,
    B_RGB24_BIG = 0x1003,
    B_RGB16_BIG = 0x1005,
    B_RGB15_BIG = 0x1010,
    B_RGBA15_BIG = 0x3010,
    B_RGB32_LITTLE = B_RGB32,
    B_RGBA32_LITTLE = B_RGBA32,
    B_RGB24_LITTLE = B_RGB24,
    B_RGB16_LITTLE = B_RGB16,
    B_RGB15_LITTLE = B_RGB15,
    B_RGBA15_LITTLE = B_RGBA15
} color_space;

// The screen's colour map: the 256 palette colours, an inversion map, and for every
// 15-bit colour ((r & 0xf8) << 7 | (g & 0xf8) << 2 | (b & 0xf8) >> 3) the index of
// the nearest palette colour.
typedef struct color_map {
    int32 id;
    rgb_color color_list[256];
    uint8 inversion_map[256];
    uint8 index_map[32768];
} color_map;

// The kit's own palette, made once (thread-safe) and never freed.
const color_map* system_colors();

// Bytes a row of `width` pixels takes in `space`, padded to 4 bytes; 0 for an unknown space.
size_t bytes_per_row_for(color_space space, int32 width);
// Bits a pixel takes in memory (16 for the 15-bit spaces); 0 for an unknown space.
int32 bits_per_pixel_for(color_space space);

// Nearest palette index of a colour, through the index map.
uint8 index_for_color(uint8 red, uint8 green, uint8 blue);

enum { B_FONT_FAMILY_LENGTH = 63, B_FONT_STYLE_LENGTH = 63 };

typedef enum {
    B_OP_COPY,
    B_OP_OVER,
    B_OP_ERASE,
    B_OP_INVERT,
    B_OP_ADD,
    B_OP_SUBTRACT,
    B_OP_BLEND,
    B_OP_MIN,
    B_OP_MAX,
    B_OP_SELECT,
    B_OP_ALPHA
} drawing_mode;

struct pattern {
    uint8 data[8];
};
extern const pattern B_SOLID_HIGH;
extern const pattern B_MIXED_COLORS;
extern const pattern B_SOLID_LOW;
