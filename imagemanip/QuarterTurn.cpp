/*
 * Turns a picture by copying each pixel to its place in a new bitmap with width and height
 * exchanged. TurnQuarter makes that bitmap and picks the pixel type by size; TurnPixels then walks
 * the source tile by tile and TurnTile does the copying.
 */
#include "QuarterTurn.h"

#include <algorithm>

#include "PixelRows.h"

namespace {

// Square tiles keep both the rows read and the rows written in the cache.
const int32 kTile = 64;

template <class Pixel>
void TurnTile(const PixelRows& source, const PixelRows& dest, bool clockwise, int32 left, int32 top)
{
    const int32 width = source.Width();
    const int32 height = source.Height();
    // Tiles at the right and bottom edges are cut to what is left: a width of 100 gives tiles of
    // 64 and 36.
    const int32 right = std::min(left + kTile, width);
    const int32 bottom = std::min(top + kTile, height);
    for (int32 y = top; y < bottom; y++) {
        const Pixel* row = reinterpret_cast<const Pixel*>(source.Row(y));
        for (int32 x = left; x < right; x++) {
            // Clockwise the top row becomes the right column; counter-clockwise the left one.
            const int32 destX = clockwise ? height - 1 - y : y;
            // In a source 3 wide and 2 high, pixel (2, 0) goes to (1, 2) clockwise and to (0, 0)
            // counter-clockwise.
            const int32 destY = clockwise ? x : width - 1 - x;
            reinterpret_cast<Pixel*>(dest.Row(destY))[destX] = row[x];
        }
    }
}

template <class Pixel>
void TurnPixels(const PixelRows& source, const PixelRows& dest, bool clockwise)
{
    for (int32 top = 0; top < source.Height(); top += kTile) {
        for (int32 left = 0; left < source.Width(); left += kTile)
            TurnTile<Pixel>(source, dest, clockwise, left, top);
    }
}

}  // namespace

status_t TurnQuarter(const PixelRows& source, bool clockwise, BBitmap** result)
{
    status_t status = MakeResultBitmap(source.Height(), source.Width(), source.Space(), result);
    if (status != B_OK)
        return status;
    PixelRows dest(*result);
    if (source.BytesPerPixel() == 4)
        TurnPixels<uint32>(source, dest, clockwise);
    else
        TurnPixels<uint8>(source, dest, clockwise);
    return B_OK;
}
