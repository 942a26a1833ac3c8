// Greyscale: every colour becomes the grey of its brightness, in place; alpha stays.
#include "ColorMath.h"
#include "ImageAddon.h"
#include "PixelRows.h"

namespace {

bool AcceptsColour(color_space space)
{
    return IsTrueColorSpace(space) || space == B_CMAP8;
}

void GreyWords(const PixelRows& pixels, int32 first, int32 end)
{
    const uint32 alphaByte = WordOfBytes(0, 0, 0, 0xFF);
    const uint32 greyBytes = WordOfBytes(1, 1, 1, 0);
    for (int32 y = first; y < end; y++) {
        uint32* row = pixels.Row32(y);
        for (int32 x = 0; x < pixels.Width(); x++) {
            const uint8* bgr = reinterpret_cast<const uint8*>(&row[x]);
            row[x] = (row[x] & alphaByte) | LumaOf(bgr[2], bgr[1], bgr[0]) * greyBytes;
        }
    }
}

status_t Greyscale(PixelRows& pixels, const BMessage*)
{
    const int32 height = pixels.Height();
    if (IsTrueColorSpace(pixels.Space())) {
        pixels.ForEachBand(0, height, [&](int32 a, int32 b) { GreyWords(pixels, a, b); });
        return B_OK;
    }
    if (pixels.Space() != B_CMAP8)
        return B_NOT_SUPPORTED;
    uint8 map[256];
    BuildPaletteMap(map, [](rgb_color c) {
        const uint8 grey = LumaOf(c.red, c.green, c.blue);
        return make_color(grey, grey, grey, c.alpha);
    });
    pixels.ForEachBand(0, height, [&](int32 a, int32 b) { pixels.MapBytes(map, a, b); });
    return B_OK;
}

}  // namespace

extern const ImageAddon kGreyscaleAddon = {
    "Greyscale", "Turns every colour into the grey of its brightness.", "Colour", 100,
    AcceptsColour, Greyscale, NULL, NULL,
};
