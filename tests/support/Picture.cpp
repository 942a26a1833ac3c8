/*
 * Makes test pictures from arithmetic alone and moves pixels between 8-bit RGBA and the memory
 * layouts of the kit's colour spaces. pack_pixel and unpack_pixel are the two halves: expected_in
 * runs a picture through both to show what a space preserves, bits_stream_of packs rows behind a
 * bitmap header, and picture_of unpacks a bitmap's rows. The generators start from fixed seeds, so
 * the same sides give the same pixels. Rows must be zeroed before packing, because the one-bit
 * format only sets bits.
 */
#include "Picture.h"

#include <stdio.h>

#include <algorithm>

#include "Bitmap.h"
#include "BitsStream.h"
#include "TranslatorFormats.h"

namespace test {

namespace {

uint8 Clamped(int value)
{
    return (uint8)std::clamp(value, 0, 255);
}

// Reads pixel x of a row into RGBA. Spaces without alpha give 255, and those with no case of their
// own are read as 16-bit pixels after the switch.
void unpack_pixel(color_space space, const uint8* row, uint32 x, Pixel* p)
{
    // Repeats the high bits in the low ones so that the range ends stay exact: 31 becomes 248 | 7
    // = 255, 16 becomes 128 | 4 = 132 and 0 stays 0.
    auto expand5 = [](uint32 v) { return (uint8)((v << 3) | (v >> 2)); };
    auto expand6 = [](uint32 v) { return (uint8)((v << 2) | (v >> 4)); };
    const uint8* q;
    switch (space) {
        case B_RGB32:
            q = row + x * 4;
            *p = {q[2], q[1], q[0], 255};
            return;
        case B_RGBA32:
            q = row + x * 4;
            *p = {q[2], q[1], q[0], q[3]};
            return;
        case B_RGB32_BIG:
            q = row + x * 4;
            *p = {q[1], q[2], q[3], 255};
            return;
        case B_RGBA32_BIG:
            q = row + x * 4;
            *p = {q[1], q[2], q[3], q[0]};
            return;
        case B_RGB24:
            q = row + x * 3;
            *p = {q[2], q[1], q[0], 255};
            return;
        case B_RGB24_BIG:
            q = row + x * 3;
            *p = {q[0], q[1], q[2], 255};
            return;
        case B_CMAP8: {
            rgb_color c = system_colors()->color_list[row[x]];
            *p = {c.red, c.green, c.blue, c.alpha};
            return;
        }
        case B_GRAY8:
            *p = {row[x], row[x], row[x], 255};
            return;
        case B_GRAY1: {
            // The leftmost pixel is the high bit, and a set bit is black: x = 10 reads mask 0x20
            // of byte 1.
            uint8 v = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
            *p = {v, v, v, 255};
            return;
        }
        default:
            break;
    }
    q = row + x * 2;
    bool big = space == B_RGB16_BIG || space == B_RGB15_BIG || space == B_RGBA15_BIG;
    // Puts the two bytes into one number first, so the field shifts below serve both byte orders.
    uint32 v = big ? (uint32)(q[0] << 8 | q[1]) : (uint32)(q[1] << 8 | q[0]);
    if (space == B_RGB16 || space == B_RGB16_BIG) {
        *p = {expand5(v >> 11), expand6((v >> 5) & 0x3f), expand5(v & 0x1f), 255};
        return;
    }
    // The top bit is alpha only in the RGBA15 spaces, where it means fully opaque or fully
    // transparent; in RGB15 it is ignored.
    bool alpha = space == B_RGBA15 || space == B_RGBA15_BIG;
    *p = {expand5((v >> 10) & 0x1f), expand5((v >> 5) & 0x1f), expand5(v & 0x1f),
          (uint8)(alpha ? ((v & 0x8000) ? 255 : 0) : 255)};
}

size_t padded_row(color_space space, uint32 width)
{
    return bytes_per_row_for(space, (int32)width);
}

}  // namespace

Picture detailed_picture(uint32 width, uint32 height, bool alpha)
{
    Picture picture(width, height);
    uint32 seed = 12345;
    for (uint32 y = 0; y < height; y++) {
        for (uint32 x = 0; x < width; x++) {
            // A linear congruential step; unsigned overflow wraps, so the sequence is the same
            // everywhere. The upper bits give noise from -4 to 4.
            seed = seed * 1103515245u + 12345u;
            int noise = (int)((seed >> 16) % 9) - 4;
            // Dividing by width - 1 brings the ramp to 255 in the last column; the maximum with 1
            // avoids dividing by zero when the picture is one pixel wide.
            int r = (int)(x * 255 / std::max<uint32>(1, width - 1));
            int g = (int)(y * 255 / std::max<uint32>(1, height - 1));
            // A checkerboard of 8 x 8 squares, which puts hard edges in blue over the smooth red
            // and green.
            int b = ((x / 8 + y / 8) % 2) ? 170 : 80;
            uint8 a = alpha ? (uint8)((x * 7 + y * 3) % 256) : 255;
            picture.At(x, y) = {Clamped(r + noise), Clamped(g - noise), Clamped(b + noise), a};
        }
    }
    return picture;
}

Picture photograph(uint32 width, uint32 height)
{
    Picture picture(width, height);
    uint32 noise = 12345;
    for (uint32 y = 0; y < height; y++) {
        for (uint32 x = 0; x < width; x++) {
            noise = noise * 1103515245 + 12345;
            // Grain from -8 to 7, added before clamping.
            int grain = (int)((noise >> 16) & 15) - 8;
            bool disc = ((x / 750) + (y / 500)) % 3 == 0;
            int r = (int)(x * 255 / width) + grain, g = (int)(y * 255 / height) + grain;
            // Blocks of 750 x 500 pixels on every third diagonal are nearly flat. Elsewhere blue
            // climbs diagonally and drops back to 0 after 255, which makes sharp edges.
            int b = disc ? 200 + grain : (int)((x + y) % 256);
            picture.At(x, y) = {Clamped(r), Clamped(g), Clamped(b), 255};
        }
    }
    return picture;
}

// Writes pixel x of a row, the inverse of unpack_pixel as far as the space can hold the colour.
void pack_pixel(color_space space, const Pixel& p, uint8* row, uint32 x)
{
    uint8* q;
    switch (space) {
        case B_RGB32:
            q = row + x * 4;
            q[0] = p.b;
            q[1] = p.g;
            q[2] = p.r;
            q[3] = 255;
            return;
        case B_RGBA32:
            q = row + x * 4;
            q[0] = p.b;
            q[1] = p.g;
            q[2] = p.r;
            q[3] = p.a;
            return;
        case B_RGB32_BIG:
            q = row + x * 4;
            q[0] = 255;
            q[1] = p.r;
            q[2] = p.g;
            q[3] = p.b;
            return;
        case B_RGBA32_BIG:
            q = row + x * 4;
            q[0] = p.a;
            q[1] = p.r;
            q[2] = p.g;
            q[3] = p.b;
            return;
        case B_RGB24:
            q = row + x * 3;
            q[0] = p.b;
            q[1] = p.g;
            q[2] = p.r;
            return;
        case B_RGB24_BIG:
            q = row + x * 3;
            q[0] = p.r;
            q[1] = p.g;
            q[2] = p.b;
            return;
        case B_CMAP8:
            // Palette pixels have no partial alpha: below 128 the pixel takes the transparent
            // index, otherwise the index for its colour.
            row[x] = p.a < 128 ? B_TRANSPARENT_8_BIT : index_for_color(p.r, p.g, p.b);
            return;
        case B_GRAY8:
            // A plain average, not weighted by brightness: pure red gives 85.
            row[x] = (uint8)((p.r + p.g + p.b) / 3);
            return;
        case B_GRAY1:
            // Dark pixels set their bit and light ones leave it alone, so the row must start as
            // zeros.
            if ((p.r + p.g + p.b) / 3 < 128)
                row[x / 8] |= (uint8)(0x80 >> (x % 8));
            return;
        default:
            break;
    }
    uint32 v;
    if (space == B_RGB16 || space == B_RGB16_BIG)
        v = (uint32)(p.r >> 3) << 11 | (uint32)(p.g >> 2) << 5 | (uint32)(p.b >> 3);
    else
        v = (uint32)(p.r >> 3) << 10 | (uint32)(p.g >> 3) << 5 | (uint32)(p.b >> 3)
            | ((space == B_RGBA15 || space == B_RGBA15_BIG) && p.a >= 128 ? 0x8000u : 0);
    q = row + x * 2;
    bool big = space == B_RGB16_BIG || space == B_RGB15_BIG || space == B_RGBA15_BIG;
    q[big ? 0 : 1] = (uint8)(v >> 8);
    q[big ? 1 : 0] = (uint8)v;
}

Picture expected_in(color_space space, const Picture& picture)
{
    Picture out(picture.width, picture.height);
    std::vector<uint8> row(padded_row(space, picture.width));
    for (uint32 y = 0; y < picture.height; y++) {
        // The row buffer is reused, and bits left from the row before would turn light one-bit
        // pixels black.
        std::fill(row.begin(), row.end(), 0);
        for (uint32 x = 0; x < picture.width; x++)
            pack_pixel(space, picture.At(x, y), row.data(), x);
        for (uint32 x = 0; x < picture.width; x++)
            unpack_pixel(space, row.data(), x, &out.At(x, y));
    }
    return out;
}

std::vector<uint8> bits_stream_of(const Picture& picture, color_space space)
{
    size_t rowBytes = padded_row(space, picture.width);
    // A BRect includes its right and bottom edges, so a width of 4 gives a right edge of 3.
    BRect bounds(0, 0, picture.width - 1.0f, picture.height - 1.0f);
    std::vector<uint8> stream =
        BitsHeaderBytes(B_TRANSLATOR_BITMAP, bounds, (uint32)rowBytes, space, (uint32)(rowBytes * picture.height));
    // Extends the header with zeroed pixel space, which clears both the row padding and the bits
    // that pack_pixel sets.
    stream.resize(kBitsHeaderSize + rowBytes * picture.height, 0);
    for (uint32 y = 0; y < picture.height; y++) {
        uint8* row = stream.data() + kBitsHeaderSize + rowBytes * y;
        for (uint32 x = 0; x < picture.width; x++)
            pack_pixel(space, picture.At(x, y), row, x);
    }
    return stream;
}

void write_bits_stream(const Picture& picture, color_space space, BMallocIO* out)
{
    std::vector<uint8> stream = bits_stream_of(picture, space);
    out->Write(stream.data(), stream.size());
    // Back to the start, so that a reader given the stream finds the header first.
    out->Seek(0, SEEK_SET);
}

Picture picture_of(const BBitmap* bitmap)
{
    BRect bounds = bitmap->Bounds();
    // Bounds are inclusive, hence one more than the integer width and height.
    Picture picture((uint32)bounds.IntegerWidth() + 1, (uint32)bounds.IntegerHeight() + 1);
    const uint8* bits = (const uint8*)bitmap->Bits();
    for (uint32 y = 0; y < picture.height; y++) {
        // Steps by the bitmap's own row length, which may include padding.
        const uint8* row = bits + (size_t)y * bitmap->BytesPerRow();
        for (uint32 x = 0; x < picture.width; x++)
            unpack_pixel(bitmap->ColorSpace(), row, x, &picture.At(x, y));
    }
    return picture;
}

// Orientations 5 to 8 exchange the sides. For each stored pixel the switch works out where it is
// shown; 1 leaves it in place. With 6, a quarter turn clockwise, the top left pixel of a 3 x 2
// picture goes to x = 2 - 1 - 0 = 1, y = 0, the top right of the 2 x 3 result.
Picture oriented(const Picture& stored, int orientation)
{
    bool turns = orientation >= 5;
    Picture shown(turns ? stored.height : stored.width, turns ? stored.width : stored.height);
    uint32 w = stored.width, h = stored.height;
    for (uint32 y = 0; y < h; y++) {
        for (uint32 x = 0; x < w; x++) {
            uint32 sx = x, sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y;
                    sy = x;
                    break;
                case 6:
                    sx = h - 1 - y;
                    sy = x;
                    break;
                case 7:
                    sx = h - 1 - y;
                    sy = w - 1 - x;
                    break;
                case 8:
                    sx = y;
                    sy = w - 1 - x;
                    break;
                default:
                    break;
            }
            shown.At(sx, sy) = stored.At(x, y);
        }
    }
    return shown;
}

}  // namespace test
