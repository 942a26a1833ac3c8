/*
 * Converts pixels between the bitmap colour spaces, BGRA, RGB and palette indexes, without
 * allocating anything. row_to_bgra chooses the conversion by colour space, and put fixes the order
 * of the bytes for nearly all of them. The way back to 8-bit indexes goes through the system
 * palette's index_map. No buffer length is checked: callers must provide room for width pixels, or
 * count colours, in the formats concerned.
 */
#include "RowConversion.h"

#include <cstring>

namespace translators {

bool color_space_has_alpha(color_space space)
{
    switch (space) {
        case B_RGBA32:
        case B_RGBA32_BIG:
        case B_RGBA15:
        case B_RGBA15_BIG:
            return true;
        // The answer depends on the system palette, as row_to_bgra copies the alpha of its
        // colours.
        case B_CMAP8:
            return palette_has_alpha();
        default:
            return false;
    }
}

bool palette_has_alpha()
{
    const color_map* map = system_colors();
    for (int i = 0; i < 256; i++) {
        if (map->color_list[i].alpha != 255)
            return true;
    }
    return false;
}

// Repeats the top bits at the bottom so that the range is filled: 31 gives 248 | 7 = 255, where a
// shift alone would stop at 248. v must not exceed 31.
static inline uint8 expand5(uint32 v)
{
    return (uint8)((v << 3) | (v >> 2));
}
static inline uint8 expand6(uint32 v)
{
    return (uint8)((v << 2) | (v >> 4));
}

static inline void put(uint8* out, uint8 r, uint8 g, uint8 b, uint8 a)
{
    out[0] = b;
    out[1] = g;
    out[2] = r;
    out[3] = a;
}

static void row16_to_bgra(const uint8* in, uint32 width, bool bigEndian, bool is565, bool hasAlpha, uint8* out)
{
    for (uint32 x = 0; x < width; x++, in += 2, out += 4) {
        // v never has more than 16 bits, so v >> 11 below is at most 31 and needs no mask.
        uint32 v = bigEndian ? ((uint32)in[0] << 8 | in[1]) : ((uint32)in[1] << 8 | in[0]);
        if (is565) {
            put(out, expand5(v >> 11), expand6((v >> 5) & 0x3f), expand5(v & 0x1f), 255);
        } else {
            // The single alpha bit means all or nothing; without alpha the top bit is ignored and
            // the pixel is opaque.
            uint8 alpha = hasAlpha ? ((v & 0x8000) ? 255 : 0) : 255;
            put(out, expand5((v >> 10) & 0x1f), expand5((v >> 5) & 0x1f), expand5(v & 0x1f), alpha);
        }
    }
}

static void gray1_to_bgra(const uint8* in, uint32 width, uint8* out)
{
    for (uint32 x = 0; x < width; x++, out += 4) {
        // The leftmost pixel is the highest bit, and a set bit is black. Pixel 10 is in byte 1
        // under the mask 0x80 >> 2 = 0x20.
        uint8 v = (in[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
        put(out, v, v, v, 255);
    }
}

// Returns false for a space it does not know, with out untouched.
bool row_to_bgra(color_space space, const uint8* in, uint32 width, uint8* out)
{
    switch (space) {
        case B_RGBA32:
            memcpy(out, in, (size_t)width * 4);
            return true;
        // The fourth byte carries no alpha in this space, so it is replaced with 255 instead of
        // copied.
        case B_RGB32:
            for (uint32 x = 0; x < width; x++, in += 4, out += 4)
                put(out, in[2], in[1], in[0], 255);
            return true;
        case B_RGB32_BIG:
        case B_RGBA32_BIG:
            for (uint32 x = 0; x < width; x++, in += 4, out += 4)
                put(out, in[1], in[2], in[3], space == B_RGBA32_BIG ? in[0] : 255);
            return true;
        case B_RGB24:
            for (uint32 x = 0; x < width; x++, in += 3, out += 4)
                put(out, in[2], in[1], in[0], 255);
            return true;
        case B_RGB24_BIG:
            for (uint32 x = 0; x < width; x++, in += 3, out += 4)
                put(out, in[0], in[1], in[2], 255);
            return true;
        case B_RGB16:
        case B_RGB16_BIG:
            row16_to_bgra(in, width, space == B_RGB16_BIG, true, false, out);
            return true;
        case B_RGB15:
        case B_RGB15_BIG:
        case B_RGBA15:
        case B_RGBA15_BIG:
            row16_to_bgra(in, width, space == B_RGB15_BIG || space == B_RGBA15_BIG, false,
                          space == B_RGBA15 || space == B_RGBA15_BIG, out);
            return true;
        case B_CMAP8:
            indexed_to_bgra(in, width, system_colors()->color_list, out);
            return true;
        case B_GRAY8:
            for (uint32 x = 0; x < width; x++, out += 4)
                put(out, in[x], in[x], in[x], 255);
            return true;
        case B_GRAY1:
            gray1_to_bgra(in, width, out);
            return true;
        default:
            return false;
    }
}

static inline uint8 nearest_index(const uint8* indexMap, uint8 r, uint8 g, uint8 b)
{
    // Builds a 15-bit index from the top five bits of each colour, red highest: pure red 255 gives
    // 0xf8 << 7 = 0x7c00.
    return indexMap[((r & 0xf8) << 7) | ((g & 0xf8) << 2) | (b >> 3)];
}

void bgra_to_cmap8(const uint8* bgra, uint32 width, uint8* indexes)
{
    const uint8* indexMap = system_colors()->index_map;
    for (uint32 x = 0; x < width; x++, bgra += 4) {
        // Eight-bit indexes have no partial alpha: 127 becomes the transparent index, while 128
        // takes the nearest colour as if opaque, with no blending.
        indexes[x] = bgra[3] < 128 ? B_TRANSPARENT_8_BIT : nearest_index(indexMap, bgra[2], bgra[1], bgra[0]);
    }
}

void palette_to_cmap8(const rgb_color* colors, int32 count, uint8* indexes)
{
    const uint8* indexMap = system_colors()->index_map;
    for (int32 i = 0; i < count; i++) {
        const rgb_color& c = colors[i];
        indexes[i] = c.alpha < 128 ? B_TRANSPARENT_8_BIT : nearest_index(indexMap, c.red, c.green, c.blue);
    }
}

void indexed_to_bgra(const uint8* indexes, uint32 width, const rgb_color* palette, uint8* bgra)
{
    for (uint32 x = 0; x < width; x++, bgra += 4) {
        // The index is not checked, so the palette needs an entry for every value that occurs, up
        // to 256.
        const rgb_color& c = palette[indexes[x]];
        put(bgra, c.red, c.green, c.blue, c.alpha);
    }
}

// The buffers must not be the same: in place, writing rgb[0] would overwrite the blue that rgb[2]
// still has to take.
void bgra_to_rgb(const uint8* bgra, uint32 width, bool withAlpha, uint8* rgb)
{
    uint32 step = withAlpha ? 4 : 3;
    for (uint32 x = 0; x < width; x++, bgra += 4, rgb += step) {
        rgb[0] = bgra[2];
        rgb[1] = bgra[1];
        rgb[2] = bgra[0];
        if (withAlpha)
            rgb[3] = bgra[3];
    }
}

bool bgra_row_has_alpha(const uint8* bgra, uint32 width)
{
    for (uint32 x = 0; x < width; x++) {
        if (bgra[x * 4 + 3] != 255)
            return true;
    }
    return false;
}

}  // namespace translators
