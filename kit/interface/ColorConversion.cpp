/*
 * Converts rows of pixels between the supported colour spaces and 0xAARRGGBB words with straight
 * alpha, which serve as the common form between any two spaces. The row functions go through
 * read_one and write_one, which pick the packing by colour space; read_pixels has faster loops for
 * three spaces. A space without alpha reads as opaque. An unlisted space reads as opaque black and
 * is left untouched by writes, so callers should ask is_readable_space first.
 */
#include "ColorConversion.h"

#include <cstring>

namespace kit {

namespace {

// Repeats the top bits in the freed low ones, so the full range is reached: 31 becomes 248 | 7 =
// 255 and 16 becomes 128 | 4 = 132. A plain shift would turn white into 248.
inline uint8 widen5(uint32 v)
{
    return (uint8)((v << 3) | (v >> 2));
}
inline uint8 widen6(uint32 v)
{
    return (uint8)((v << 2) | (v >> 4));
}

// Built from single bytes, so neither the host's byte order nor the address's alignment matters.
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
    // Bit 15 is the whole alpha, either 0 or 255. Without alpha it is ignored.
    uint8 a = withAlpha ? ((v & 0x8000) ? 255 : 0) : 255;
    return pack_argb(a, widen5((v >> 10) & 0x1f), widen5((v >> 5) & 0x1f), widen5(v & 0x1f));
}

// Where the channels of a space with one byte per channel sit in its pixel. A
// 32-bit space without alpha still has the alpha byte, written as 255.
struct ByteLayout {
    int32 bytes;
    int32 alphaAt;  // -1: no alpha byte
    int32 redAt, greenAt, blueAt;
    bool hasAlpha;
};

// Offsets are in memory order: the plain spaces store blue first, the _BIG ones start with alpha
// or red.
constexpr ByteLayout kRgb32Bytes{4, 3, 2, 1, 0, false};
constexpr ByteLayout kRgba32Bytes{4, 3, 2, 1, 0, true};
constexpr ByteLayout kRgb32BigBytes{4, 0, 1, 2, 3, false};
constexpr ByteLayout kRgba32BigBytes{4, 0, 1, 2, 3, true};
constexpr ByteLayout kRgb24Bytes{3, -1, 2, 1, 0, false};
constexpr ByteLayout kRgb24BigBytes{3, -1, 0, 1, 2, false};

inline uint32 read_bytes(const ByteLayout& layout, const uint8* row, int32 x)
{
    const uint8* p = row + x * layout.bytes;
    uint8 alpha = layout.hasAlpha ? p[layout.alphaAt] : 255;
    return pack_argb(alpha, p[layout.redAt], p[layout.greenAt], p[layout.blueAt]);
}

inline void write_bytes(const ByteLayout& layout, uint8* row, int32 x, uint32 v)
{
    uint8* p = row + x * layout.bytes;
    p[layout.redAt] = (v >> 16) & 0xff;
    p[layout.greenAt] = (v >> 8) & 0xff;
    p[layout.blueAt] = v & 0xff;
    // The test keeps 24-bit spaces from writing at offset -1, which is the previous pixel's last
    // byte.
    if (layout.alphaAt >= 0)
        p[layout.alphaAt] = layout.hasAlpha ? v >> 24 : 255;
}

// One pixel at byte address p of a row of `space`; bit pixels are read by index.
inline uint32 read_one(color_space space, const uint8* row, int32 x)
{
    switch (space) {
        case B_RGB32:
            return read_bytes(kRgb32Bytes, row, x);
        case B_RGBA32:
            return read_bytes(kRgba32Bytes, row, x);
        case B_RGB32_BIG:
            return read_bytes(kRgb32BigBytes, row, x);
        case B_RGBA32_BIG:
            return read_bytes(kRgba32BigBytes, row, x);
        case B_RGB24:
            return read_bytes(kRgb24Bytes, row, x);
        case B_RGB24_BIG:
            return read_bytes(kRgb24BigBytes, row, x);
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
            // The leftmost pixel is the highest bit, and a set bit is black. Pixel 10 is in byte
            // 1, at bit 7 - 2 = 5.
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
        // The transparent index keeps its colour but gets alpha 0; every other index is opaque.
        table[i] = pack_argb(i == B_TRANSPARENT_8_BIT ? 0 : 255, c.red, c.green, c.blue);
    }
    return table;
}

inline uint16 to565(uint32 p)
{
    // Low bits are cut off, not rounded: 0xFF8040 becomes 0xF800 | 0x0400 | 0x0008 = 0xFC08. A
    // value widened by from565 comes back unchanged.
    return (uint16)((((p >> 16) & 0xf8) << 8) | (((p >> 8) & 0xfc) << 3) | ((p & 0xff) >> 3));
}
inline uint16 to555(uint32 p, bool withAlpha)
{
    // Alpha is reduced to one bit with the limit at 128. A space without alpha gets the bit set.
    uint16 a = (withAlpha && (p >> 24) < 128) ? 0 : 0x8000;
    return (uint16)(a | (((p >> 16) & 0xf8) << 7) | (((p >> 8) & 0xf8) << 2) | ((p & 0xff) >> 3));
}

void write_one(color_space space, uint8* row, int32 x, uint32 v)
{
    uint8 a = v >> 24, r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
    switch (space) {
        case B_RGB32:
            write_bytes(kRgb32Bytes, row, x, v);
            break;
        case B_RGBA32:
            write_bytes(kRgba32Bytes, row, x, v);
            break;
        case B_RGB32_BIG:
            write_bytes(kRgb32BigBytes, row, x, v);
            break;
        case B_RGBA32_BIG:
            write_bytes(kRgba32BigBytes, row, x, v);
            break;
        case B_RGB24:
            write_bytes(kRgb24Bytes, row, x, v);
            break;
        case B_RGB24_BIG:
            write_bytes(kRgb24BigBytes, row, x, v);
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
            // Alpha below 128 becomes the transparent index; from 128 up the pixel is stored as if
            // opaque.
            row[x] = a < 128 ? B_TRANSPARENT_8_BIT : index_for_color(r, g, b);
            break;
        case B_GRAY8:
            row[x] = luminance(v);
            break;
        case B_GRAY1: {
            // Eight pixels share the byte, so only this pixel's bit is changed. Two threads must
            // not write pixels of the same byte at once.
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
    // B_CMAP8 counts because its transparent index reads as alpha 0.
    return space == B_RGBA32 || space == B_RGBA32_BIG || space == B_RGBA15 || space == B_RGBA15_BIG || space == B_CMAP8;
}

const uint32* cmap8_to_argb()
{
    // A function-local static is initialised once, even when several threads arrive together, so
    // the table is complete before anyone reads it.
    static const uint32* table = make_cmap8_table();
    return table;
}

void read_pixels(color_space space, const uint8* row, int32 x, int32 count, uint32* out)
{
    switch (space) {
        case B_RGB32: {
            // Reading whole words matches kRgb32Bytes on a little-endian host. The unused byte may
            // hold anything, so alpha is forced to 255.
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
    // Columns may repeat or come in any order, as scaling needs, but each must lie within the row:
    // nothing is checked here.
    for (int32 i = 0; i < count; i++)
        out[i] = read_one(space, row, columns[i]);
}

void write_pixels(color_space space, uint8* row, int32 x, int32 count, const uint32* in)
{
    // x counts pixels, not bytes, so a run in B_GRAY1 may start in the middle of a byte and leaves
    // its neighbours' bits alone.
    for (int32 i = 0; i < count; i++)
        write_one(space, row, x + i, in[i]);
}

}  // namespace kit
