#include "ColorConversion.h"

#include <cstring>

namespace kit {

namespace {

inline uint8 widen5(uint32 v)
{
    return (uint8)((v << 3) | (v >> 2));
}
inline uint8 widen6(uint32 v)
{
    return (uint8)((v << 2) | (v >> 4));
}

inline uint16 load16(const uint8* p, bool big)
{
    return big ? (uint16)((p[0] << 8) | p[1]) : (uint16)(p[0] | (p[1] << 8));
}
inline void store16(uint8* p, uint16 v, bool big)
{
    if (big) {
        p[0] = v >> 8;
        p[1] = v & 0xff;
    } else {
        p[0] = v & 0xff;
        p[1] = v >> 8;
    }
}

inline uint32 from565(uint16 v)
{
    return pack_argb(255, widen5(v >> 11), widen6((v >> 5) & 0x3f), widen5(v & 0x1f));
}
inline uint32 from555(uint16 v, bool withAlpha)
{
    uint8 a = withAlpha ? ((v & 0x8000) ? 255 : 0) : 255;
    return pack_argb(a, widen5((v >> 10) & 0x1f), widen5((v >> 5) & 0x1f), widen5(v & 0x1f));
}

// One pixel at byte address p of a row of `space`; bit pixels are read by index.
inline uint32 read_one(color_space space, const uint8* row, int32 x)
{
    const uint8* p;
    switch (space) {
        case B_RGB32:
            p = row + x * 4;
            return pack_argb(255, p[2], p[1], p[0]);
        case B_RGBA32:
            p = row + x * 4;
            return pack_argb(p[3], p[2], p[1], p[0]);
        case B_RGB32_BIG:
            p = row + x * 4;
            return pack_argb(255, p[1], p[2], p[3]);
        case B_RGBA32_BIG:
            p = row + x * 4;
            return pack_argb(p[0], p[1], p[2], p[3]);
        case B_RGB24:
            p = row + x * 3;
            return pack_argb(255, p[2], p[1], p[0]);
        case B_RGB24_BIG:
            p = row + x * 3;
            return pack_argb(255, p[0], p[1], p[2]);
        case B_RGB16:
            return from565(load16(row + x * 2, false));
        case B_RGB16_BIG:
            return from565(load16(row + x * 2, true));
        case B_RGB15:
            return from555(load16(row + x * 2, false), false);
        case B_RGB15_BIG:
            return from555(load16(row + x * 2, true), false);
        case B_RGBA15:
            return from555(load16(row + x * 2, false), true);
        case B_RGBA15_BIG:
            return from555(load16(row + x * 2, true), true);
        case B_CMAP8:
            return cmap8_to_argb()[row[x]];
        case B_GRAY8:
            return pack_argb(255, row[x], row[x], row[x]);
        case B_GRAY1: {
            bool black = (row[x >> 3] >> (7 - (x & 7))) & 1;
            return black ? 0xff000000u : 0xffffffffu;
        }
        default:
            return 0xff000000u;
    }
}

uint32* make_cmap8_table()
{
    static uint32 table[256];
    const color_map* map = system_colors();
    for (int32 i = 0; i < 256; i++) {
        rgb_color c = map->color_list[i];
        table[i] = pack_argb(i == B_TRANSPARENT_8_BIT ? 0 : 255, c.red, c.green, c.blue);
    }
    return table;
}

inline uint16 to565(uint32 p)
{
    return (uint16)((((p >> 16) & 0xf8) << 8) | (((p >> 8) & 0xfc) << 3) | ((p & 0xff) >> 3));
}
inline uint16 to555(uint32 p, bool withAlpha)
{
    uint16 a = (withAlpha && (p >> 24) < 128) ? 0 : 0x8000;
    return (uint16)(a | (((p >> 16) & 0xf8) << 7) | (((p >> 8) & 0xf8) << 2) | ((p & 0xff) >> 3));
}

void write_one(color_space space, uint8* row, int32 x, uint32 v)
{
    uint8 a = v >> 24, r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
    uint8* p;
    switch (space) {
        case B_RGB32:
        case B_RGBA32:
            p = row + x * 4;
            p[0] = b;
            p[1] = g;
            p[2] = r;
            p[3] = space == B_RGBA32 ? a : 255;
            break;
        case B_RGB32_BIG:
        case B_RGBA32_BIG:
            p = row + x * 4;
            p[0] = space == B_RGBA32_BIG ? a : 255;
            p[1] = r;
            p[2] = g;
            p[3] = b;
            break;
        case B_RGB24:
            p = row + x * 3;
            p[0] = b;
            p[1] = g;
            p[2] = r;
            break;
        case B_RGB24_BIG:
            p = row + x * 3;
            p[0] = r;
            p[1] = g;
            p[2] = b;
            break;
        case B_RGB16:
        case B_RGB16_BIG:
            store16(row + x * 2, to565(v), space == B_RGB16_BIG);
            break;
        case B_RGB15:
        case B_RGB15_BIG:
            store16(row + x * 2, to555(v, false), space == B_RGB15_BIG);
            break;
        case B_RGBA15:
        case B_RGBA15_BIG:
            store16(row + x * 2, to555(v, true), space == B_RGBA15_BIG);
            break;
        case B_CMAP8:
            row[x] = a < 128 ? B_TRANSPARENT_8_BIT : index_for_color(r, g, b);
            break;
        case B_GRAY8:
            row[x] = luminance(v);
            break;
        case B_GRAY1: {
            uint8 bit = (uint8)(0x80 >> (x & 7));
            if (luminance(v) < 128)
                row[x >> 3] |= bit;
            else
                row[x >> 3] &= (uint8)~bit;
            break;
        }
        default:
            break;
    }
}

}  // namespace

bool is_readable_space(color_space space)
{
    return bits_per_pixel_for(space) != 0;
}

bool space_has_alpha(color_space space)
{
    return space == B_RGBA32 || space == B_RGBA32_BIG || space == B_RGBA15 || space == B_RGBA15_BIG || space == B_CMAP8;
}

const uint32* cmap8_to_argb()
{
    static const uint32* table = make_cmap8_table();
    return table;
}

void read_pixels(color_space space, const uint8* row, int32 x, int32 count, uint32* out)
{
    switch (space) {
        case B_RGB32: {
            const uint32* src = (const uint32*)(const void*)(row) + x;
            for (int32 i = 0; i < count; i++)
                out[i] = src[i] | 0xff000000u;
            return;
        }
        case B_RGBA32:
            memcpy(out, row + x * 4, (size_t)count * 4);
            return;
        case B_CMAP8: {
            const uint32* table = cmap8_to_argb();
            const uint8* src = row + x;
            for (int32 i = 0; i < count; i++)
                out[i] = table[src[i]];
            return;
        }
        default:
            for (int32 i = 0; i < count; i++)
                out[i] = read_one(space, row, x + i);
    }
}

void read_pixels_at(color_space space, const uint8* row, const int32* columns, int32 count, uint32* out)
{
    for (int32 i = 0; i < count; i++)
        out[i] = read_one(space, row, columns[i]);
}

void write_pixels(color_space space, uint8* row, int32 x, int32 count, const uint32* in)
{
    for (int32 i = 0; i < count; i++)
        write_one(space, row, x + i, in[i]);
}

}  // namespace kit
