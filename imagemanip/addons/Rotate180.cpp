// Rotate 180°: each row is swapped with its mirror row, both reversed.
#include <algorithm>

#include "ImageAddon.h"
#include "PixelRows.h"

namespace {

template <class Pixel>
void SwapReversed(Pixel* top, Pixel* bottom, int32 width)
{
    std::swap_ranges(top, top + width, bottom);
    std::reverse(top, top + width);
    if (top != bottom)
        std::reverse(bottom, bottom + width);
}

template <class Pixel>
void TurnRows(const PixelRows& pixels, int32 first, int32 end)
{
    const int32 height = pixels.Height();
    for (int32 y = first; y < end; y++) {
        SwapReversed(reinterpret_cast<Pixel*>(pixels.Row(y)),
                     reinterpret_cast<Pixel*>(pixels.Row(height - 1 - y)), pixels.Width());
    }
}

status_t Rotate180(PixelRows& pixels, const BMessage*)
{
    const int32 height = pixels.Height();
    const bool wide = pixels.BytesPerPixel() == 4;
    // The top half and, for an odd height, the middle row, which is only reversed.
    pixels.ForEachBand(0, (height + 1) / 2, [&](int32 first, int32 end) {
        if (wide)
            TurnRows<uint32>(pixels, first, end);
        else
            TurnRows<uint8>(pixels, first, end);
        pixels.AnnounceRows(std::max(height - end, end), height - first);
    });
    return B_OK;
}

}  // namespace

extern const ImageAddon kRotate180Addon = {
    "Rotate 180°", "Turns the picture half way round.", "Geometry", 100,
    IsPixelSpace, Rotate180, NULL, NULL,
};
