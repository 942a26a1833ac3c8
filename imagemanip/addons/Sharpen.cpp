// Sharpen: strengthens edges with the 3 x 3 kernel 0 -1 0 / -1 5 -1 / 0 -1 0.
// Alpha stays as it was.
#include "ColorMath.h"
#include "Filter3x3.h"
#include "ImageAddon.h"

namespace {

struct Laplacian {
    uint8 operator()(const uint8* above, const uint8* row, const uint8* below, int32 left, int32 right) const
    {
        return ClampToByte(5 * row[0] - above[0] - below[0] - row[left] - row[right]);
    }
};

status_t Sharpen(PixelRows& pixels, const BMessage*)
{
    // B_RGBA32 also counts as 3 channels, which keeps the fourth byte out.
    Filter3x3(pixels, pixels.Space() == B_GRAY8 ? 1 : 3, Laplacian());
    return B_OK;
}

}  // namespace

extern const ImageAddon kSharpenAddon = {
    "Sharpen", "Makes edges in the picture crisper.", "Filter", 100, IsDirectSpace, Sharpen, nullptr, nullptr,
};
