/*
 * Builds bitmaps with known contents and reads their pixels back as numbers. The makers allocate
 * through NewBitmap and step from row to row by BytesPerRow(), which may be more than the pixels
 * need. StorePixel and LoadPixel mirror each other, so values given to MakePicture come back from
 * PixelAt and PixelsOf, cut to the low eight bits in one-byte spaces. No state is kept between
 * calls.
 */
#include "Bitmaps.h"

#include <cstring>
#include <random>

namespace test {

namespace {

// Any space but these two counts as four bytes, so spaces of two or three bytes must not be passed
// to the functions that rely on this.
int32 BytesPerPixel(color_space space)
{
    return space == B_CMAP8 || space == B_GRAY8 ? 1 : 4;
}

void StorePixel(uint8* at, int32 bytesPerPixel, uint32 value)
{
    if (bytesPerPixel == 1) {
        at[0] = (uint8)value;
        return;
    }
    // Shifts fix the byte order whatever the machine's own: 0xFF102030 is stored as 30 20 10 FF.
    at[0] = value & 0xFF;          // blue
    at[1] = (value >> 8) & 0xFF;   // green
    at[2] = (value >> 16) & 0xFF;  // red
    at[3] = value >> 24;           // alpha
}

uint32 LoadPixel(const uint8* at, int32 bytesPerPixel)
{
    if (bytesPerPixel == 1)
        return at[0];
    // Widened before the shift, since an alpha of 128 or more shifted by 24 would not fit a signed
    // int.
    return (uint32)at[0] | (uint32)at[1] << 8 | (uint32)at[2] << 16 | (uint32)at[3] << 24;
}

std::unique_ptr<BBitmap> NewBitmap(int32 width, int32 height, color_space space)
{
    // BRect edges are inclusive, so a width of 4 spans 0 to 3.
    return std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), space);
}

}  // namespace

std::unique_ptr<BBitmap> MakePicture(int32 width, int32 height, color_space space)
{
    std::unique_ptr<BBitmap> picture = NewBitmap(width, height, space);
    uint8* bits = static_cast<uint8*>(picture->Bits());
    for (int32 y = 0; y < height; y++) {
        uint8* row = bits + size_t(y) * picture->BytesPerRow();
        if (space == B_RGB32 || space == B_RGBA32) {
            for (int32 x = 0; x < width; x++) {
                row[4 * x] = uint8(x);
                row[4 * x + 1] = uint8(y);
                row[4 * x + 2] = uint8(x + y);
                row[4 * x + 3] = 255;
            }
        } else {
            // Fills whole rows, padding included. Byte 40 of row 2 is 280 + 6 = 286, stored as 30.
            for (int32 i = 0; i < picture->BytesPerRow(); i++)
                row[i] = uint8(i * 7 + y * 3);
        }
    }
    return picture;
}

// Needs at least width * height values; with a width of 4, pixel (1, 2) is entry 9.
std::unique_ptr<BBitmap> MakePicture(int32 width, int32 height, color_space space, const std::vector<uint32>& pixels)
{
    std::unique_ptr<BBitmap> bitmap = NewBitmap(width, height, space);
    const int32 bytesPerPixel = BytesPerPixel(space);
    uint8* bits = static_cast<uint8*>(bitmap->Bits());
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++)
            StorePixel(bits + y * bitmap->BytesPerRow() + x * bytesPerPixel, bytesPerPixel, pixels[y * width + x]);
    }
    return bitmap;
}

std::unique_ptr<BBitmap> MakeRandomPicture(int32 width, int32 height, color_space space, uint32 seed)
{
    // The generator's sequence is set by the standard, so a seed gives the same picture on each
    // run. In four-byte spaces alpha is random too.
    std::mt19937 random(seed);
    std::vector<uint32> pixels((size_t)width * height);
    for (uint32& pixel : pixels)
        pixel = BytesPerPixel(space) == 1 ? random() & 0xFF : random();
    return MakePicture(width, height, space, pixels);
}

std::unique_ptr<BBitmap> MakeGradient(int32 width, int32 height, int32 seed)
{
    std::unique_ptr<BBitmap> picture = NewBitmap(width, height, B_RGB32);
    for (int32 y = 0; y < height; y++) {
        uint8* row = static_cast<uint8*>(picture->Bits()) + size_t(y) * picture->BytesPerRow();
        for (int32 x = 0; x < width; x++) {
            // Multiplies before dividing, or the result would be 0 throughout. The top value stays
            // below 255: at width 256 the last column gets 254.
            row[4 * x] = uint8(x * 255 / width);
            row[4 * x + 1] = uint8(y * 255 / height);
            row[4 * x + 2] = uint8(seed + (x + y) / 3);
            row[4 * x + 3] = 255;
        }
    }
    return picture;
}

std::unique_ptr<BBitmap> InvertedCopy(const BBitmap* bitmap)
{
    std::unique_ptr<BBitmap> inverted = CopyOf(bitmap);
    uint8* bits = static_cast<uint8*>(inverted->Bits());
    for (int32 i = 0; i < inverted->BitsLength(); i++) {
        // Byte 3 of each four is alpha. Counting across the whole buffer works while rows are a
        // multiple of four bytes long.
        if (i % 4 != 3)
            bits[i] = uint8(255 - bits[i]);
    }
    return inverted;
}

std::unique_ptr<BBitmap> CopyOf(const BBitmap* bitmap)
{
    auto copy = std::make_unique<BBitmap>(bitmap->Bounds(), bitmap->ColorSpace());
    // Equal bounds and colour space give both bitmaps the same row length, so one block copy is
    // enough.
    memcpy(copy->Bits(), bitmap->Bits(), bitmap->BitsLength());
    return copy;
}

uint32 PixelAt(const BBitmap* bitmap, int32 x, int32 y)
{
    const int32 bytesPerPixel = BytesPerPixel(bitmap->ColorSpace());
    const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
    return LoadPixel(bits + y * bitmap->BytesPerRow() + x * bytesPerPixel, bytesPerPixel);
}

std::vector<uint32> PixelsOf(const BBitmap* bitmap)
{
    std::vector<uint32> pixels;
    const BRect bounds = bitmap->Bounds();
    // IntegerHeight() is one less than the number of rows, hence the inclusive comparison; the
    // same holds for columns.
    for (int32 y = 0; y <= bounds.IntegerHeight(); y++) {
        for (int32 x = 0; x <= bounds.IntegerWidth(); x++)
            pixels.push_back(PixelAt(bitmap, x, y));
    }
    return pixels;
}

}  // namespace test
