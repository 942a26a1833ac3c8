// Rotate 180°: each row is swapped with its mirror row, both reversed.
#include <algorithm>

#include "ImageAddon.h"
#include "PixelRows.h"

namespace {

template <class Pixel>
void TurnRows(const PixelRows& pixels, int32 first, int32 end)
{
    const int32 width = pixels.Width();
    const int32 height = pixels.Height();
    for (int32 y = first; y < end; y++) {
        const int32 mirror = height - 1 - y;
        pixels.SwapRows(y, mirror);
        Pixel* top = reinterpret_cast<Pixel*>(pixels.Row(y));
        std::reverse(top, top + width);
        if (mirror != y) {
            Pixel* bottom = reinterpret_cast<Pixel*>(pixels.Row(mirror));
            std::reverse(bottom, bottom + width);
        }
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
    "Rotate 180°", "Turns the picture half way round.", "Geometry", 100, IsPixelSpace, Rotate180, nullptr, nullptr,
};
