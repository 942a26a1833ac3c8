// Invert: every colour becomes its opposite; alpha stays.
#include "ColorMath.h"
#include "ImageAddon.h"
#include "PixelRows.h"

namespace {

// XOR with 0xFF turns a byte v into 255 - v, so 200 becomes 55, and XOR with 0x00 leaves it alone.
// One operation per word thus inverts three colours and keeps the fourth byte.
void InvertWords(const PixelRows& pixels, int32 first, int32 end)
{
    const uint32 colourBytes = WordOfBytes(0xFF, 0xFF, 0xFF, 0x00);
    const int32 width = pixels.Width();
    for (int32 y = first; y < end; y++) {
        uint32* row = pixels.Row32(y);
        for (int32 x = 0; x < width; x++)
            row[x] ^= colourBytes;
    }
}

void InvertBytes(const PixelRows& pixels, int32 first, int32 end)
{
    // Grey pictures have one byte per pixel and no alpha, so the width in pixels is also the
    // number of bytes to change.
    const int32 width = pixels.Width();
    for (int32 y = first; y < end; y++) {
        uint8* row = pixels.Row(y);
        for (int32 x = 0; x < width; x++)
            row[x] = 255 - row[x];
    }
}

status_t Invert(PixelRows& pixels, const BMessage*)
{
    const int32 height = pixels.Height();
    switch (pixels.Space()) {
        case B_RGB32:
        case B_RGBA32:
            pixels.ForEachBand(0, height, [&](int32 a, int32 b) { InvertWords(pixels, a, b); });
            return B_OK;
        case B_GRAY8:
            pixels.ForEachBand(0, height, [&](int32 a, int32 b) { InvertBytes(pixels, a, b); });
            return B_OK;
        // Inverting the index itself would pick an unrelated palette entry, so the map is built
        // from the inverted colours instead. Red 255, green 200, blue 0 asks for 0, 55, 255, with
        // alpha handed on unchanged.
        case B_CMAP8: {
            uint8 map[256];
            BuildPaletteMap(map,
                            [](rgb_color c) { return make_color(255 - c.red, 255 - c.green, 255 - c.blue, c.alpha); });
            pixels.ForEachBand(0, height, [&](int32 a, int32 b) { pixels.MapBytes(map, a, b); });
            return B_OK;
        }
        default:
            return B_NOT_SUPPORTED;
    }
}

}  // namespace

extern const ImageAddon kInvertAddon = {
    "Invert", "Turns every colour into its opposite.", "Colour", 100, IsPixelSpace, Invert, nullptr, nullptr,
};
