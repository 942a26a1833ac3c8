// Flip Horizontal: mirrors the picture left to right.
#include <algorithm>

#include "ImageAddon.h"
#include "PixelRows.h"

namespace {

// Pixel must match the pixel size: reversing a 4-byte picture byte by byte would also reverse the
// channels within each pixel.
template <class Pixel>
void MirrorRows(const PixelRows& pixels, int32 first, int32 end)
{
    for (int32 y = first; y < end; y++) {
        Pixel* row = reinterpret_cast<Pixel*>(pixels.Row(y));
        // Ends after Width() pixels, not at the row's full byte length, so padding isn't pulled
        // into the picture. With an odd width the middle pixel stays put.
        std::reverse(row, row + pixels.Width());
    }
}

status_t FlipHorizontal(PixelRows& pixels, const BMessage*)
{
    const bool wide = pixels.BytesPerPixel() == 4;
    pixels.ForEachBand(0, pixels.Height(), [&](int32 first, int32 end) {
        if (wide)
            MirrorRows<uint32>(pixels, first, end);
        else
            MirrorRows<uint8>(pixels, first, end);
    });
    return B_OK;
}

}  // namespace

extern const ImageAddon kFlipHorizontalAddon = {
    "Flip Horizontal", "Mirrors the picture from left to right.",
    "Geometry",        100,
    IsPixelSpace,      FlipHorizontal,
    nullptr,           nullptr,
};
