// Blur: softens the picture with a 3 x 3 Gaussian (1 2 1 / 2 4 2 / 1 2 1, over 16).
// Alpha is blurred with the colours, so soft edges stay soft.
#include "Filter3x3.h"
#include "ImageAddon.h"

namespace {

struct Gaussian {
    uint8 operator()(const uint8* above, const uint8* row, const uint8* below, int32 left, int32 right) const
    {
        const int32 upper = above[left] + 2 * above[0] + above[right];
        const int32 middle = row[left] + 2 * row[0] + row[right];
        const int32 lower = below[left] + 2 * below[0] + below[right];
        return (uint8)((upper + 2 * middle + lower + 8) >> 4);
    }
};

status_t Blur(PixelRows& pixels, const BMessage*)
{
    const int32 channels = pixels.Space() == B_RGBA32 ? 4 : (pixels.Space() == B_RGB32 ? 3 : 1);
    Filter3x3(pixels, channels, Gaussian());
    return B_OK;
}

}  // namespace

extern const ImageAddon kBlurAddon = {
    "Blur", "Softens the picture.", "Filter", 100, IsDirectSpace, Blur, nullptr, nullptr,
};
