// Greyscale: every colour becomes the grey of its brightness, in place; alpha stays.
#include "ColorMath.h"
#include "ImageAddon.h"
#include "PixelRows.h"

namespace {

// Each pixel lies in memory as blue, green, red, alpha, which is why LumaOf, taking red first, is
// given bytes 2, 1 and 0. Byte 3 is stepped over and never written.
void GreyTrueColour(const PixelRows& pixels, int32 first, int32 end)
{
    const int32 width = pixels.Width();
    for (int32 y = first; y < end; y++) {
        uint8* pixel = pixels.Row(y);
        for (int32 x = 0; x < width; x++, pixel += 4)
            pixel[0] = pixel[1] = pixel[2] = LumaOf(pixel[2], pixel[1], pixel[0]);
    }
}

status_t Greyscale(PixelRows& pixels, const BMessage*)
{
    const int32 height = pixels.Height();
    if (IsTrueColorSpace(pixels.Space())) {
        pixels.ForEachBand(0, height, [&](int32 a, int32 b) { GreyTrueColour(pixels, a, b); });
        return B_OK;
    }
    // Grey pictures and any other space without a palette stop here with their pixels untouched.
    if (pixels.Space() != B_CMAP8)
        return B_NOT_SUPPORTED;
    uint8 map[256];
    // A palette pixel holds an index, not a colour, so the grey is worked out once for each
    // palette colour. The map has 256 entries, one for every value a byte can hold.
    BuildPaletteMap(map, [](rgb_color c) {
        const uint8 grey = LumaOf(c.red, c.green, c.blue);
        return make_color(grey, grey, grey, c.alpha);
    });
    pixels.ForEachBand(0, height, [&](int32 a, int32 b) { pixels.MapBytes(map, a, b); });
    return B_OK;
}

}  // namespace

extern const ImageAddon kGreyscaleAddon = {
    "Greyscale",       "Turns every colour into the grey of its brightness.",
    "Colour",          100,
    IsColorPixelSpace, Greyscale,
    nullptr,           nullptr,
};
