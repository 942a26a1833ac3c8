// Half Size: a new picture half as wide and high; each pixel is the average of a
// 2 x 2 block. An odd last column or row averages the pixels it has.
#include <algorithm>

#include "ColorMath.h"
#include "ImageAddon.h"
#include "PixelRows.h"

namespace {

// Calls halveRow(upper, lower, out) for each row of dest with the two source rows it
// averages; an odd last source row stands for both.
template <class HalveRow>
void HalveRows(const PixelRows& source, const PixelRows& dest, HalveRow halveRow)
{
    for (int32 y = 0; y < dest.Height(); y++) {
        const uint8* upper = source.Row(2 * y);
        const uint8* lower = source.Row(std::min(2 * y + 1, source.Height() - 1));
        halveRow(upper, lower, dest.Row(y));
    }
}

// Averages byte by byte: each channel of a 4-byte pixel, or a grey value.
void HalveBytes(const PixelRows& source, const PixelRows& dest)
{
    const int32 step = source.BytesPerPixel();
    const int32 width = dest.Width();
    HalveRows(source, dest, [&](const uint8* upper, const uint8* lower, uint8* out) {
        for (int32 x = 0; x < width; x++) {
            const int32 left = 2 * x * step;
            const int32 right = std::min(2 * x + 1, source.Width() - 1) * step;
            for (int32 c = 0; c < step; c++) {
                const int32 sum = upper[left + c] + upper[right + c] + lower[left + c] + lower[right + c];
                out[x * step + c] = (uint8)((sum + 2) >> 2);
            }
        }
    });
}

// Palette pictures are averaged in colour and matched to the palette again.
void HalveIndexes(const PixelRows& source, const PixelRows& dest)
{
    const rgb_color* palette = system_colors()->color_list;
    const int32 width = dest.Width();
    HalveRows(source, dest, [&](const uint8* upper, const uint8* lower, uint8* out) {
        for (int32 x = 0; x < width; x++) {
            const int32 right = std::min(2 * x + 1, source.Width() - 1);
            const rgb_color block[4] = {palette[upper[2 * x]], palette[upper[right]], palette[lower[2 * x]],
                                        palette[lower[right]]};
            int32 red = 2, green = 2, blue = 2;
            for (const rgb_color& c : block) {
                red += c.red;
                green += c.green;
                blue += c.blue;
            }
            out[x] = index_for_color(red >> 2, green >> 2, blue >> 2);
        }
    });
}

status_t HalveSize(const PixelRows& source, const BMessage*, BBitmap** result)
{
    const int64 width = (source.Width() + 1) / 2;
    const int64 height = (source.Height() + 1) / 2;
    status_t status = MakeResultBitmap(width, height, source.Space(), result);
    if (status != B_OK)
        return status;
    PixelRows dest(*result);
    if (source.Space() == B_CMAP8)
        HalveIndexes(source, dest);
    else
        HalveBytes(source, dest);
    return B_OK;
}

}  // namespace

extern const ImageAddon kHalfSizeAddon = {
    "Half Size",  "Makes a copy of the picture half as wide and half as high.",
    "Size",       100,
    IsPixelSpace, nullptr,
    HalveSize,    nullptr,
};
