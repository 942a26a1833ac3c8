// Flip Vertical: turns the picture upside down by swapping rows from the outside in.
#include "ImageAddon.h"
#include "PixelRows.h"

namespace {

status_t FlipVertical(PixelRows& pixels, const BMessage*)
{
    const int32 height = pixels.Height();
    pixels.ForEachBand(0, height / 2, [&](int32 first, int32 end) {
        for (int32 y = first; y < end; y++)
            pixels.SwapRows(y, height - 1 - y);
        // ForEachBand announces the top band; its mirror changed too.
        pixels.AnnounceRows(height - end, height - first);
    });
    return B_OK;
}

}  // namespace

extern const ImageAddon kFlipVerticalAddon = {
    "Flip Vertical", "Turns the picture upside down.", "Geometry", 100, IsPixelSpace, FlipVertical, nullptr, nullptr,
};
