// Brightness & Contrast: stretches every colour channel around the middle grey by
// "contrast" (float factor, 0 to 4) and adds "brightness" (int32, -255 to 255).
// Without those ioExtension fields it brightens and strengthens a little. Alpha stays.
#include <algorithm>
#include <cmath>

#include "ColorMath.h"
#include "ImageAddon.h"
#include "Message.h"
#include "PixelRows.h"

namespace {

const int32 kDefaultBrightness = 16;
const float kDefaultContrast = 1.2f;

struct Adjustment {
    int32 brightness = kDefaultBrightness;
    float contrast = kDefaultContrast;
};

// Starts from the defaults, lets the message's fields replace them and then clamps both, so
// BuildTable works on bounded numbers whatever the caller sent.
Adjustment ReadAdjustment(const BMessage* ioExtension)
{
    Adjustment adjustment;
    if (ioExtension != nullptr) {
        ioExtension->FindInt32("brightness", &adjustment.brightness);
        ioExtension->FindFloat("contrast", &adjustment.contrast);
    }
    adjustment.brightness = std::max<int32>(-255, std::min<int32>(255, adjustment.brightness));
    // Written as a negated test because an ordered comparison with NaN is false; testing contrast
    // < 0 would let NaN through to lround.
    if (!(adjustment.contrast >= 0.0f))  // also catches NaN
        adjustment.contrast = 0.0f;
    adjustment.contrast = std::min(adjustment.contrast, 4.0f);
    return adjustment;
}

// Works out the result for all 256 channel values once, so the pixel loops only look it up. With
// the defaults, 201 becomes 73.5 * 1.2 + 127.5 = 215.7, rounded to 216, plus 16 = 232; 251 reaches
// 292 and is cut to 255.
void BuildTable(const Adjustment& adjustment, uint8 (&table)[256])
{
    for (int32 value = 0; value < 256; value++) {
        const float stretched = (value - 127.5f) * adjustment.contrast + 127.5f;
        table[value] = ClampToByte((int32)std::lround(stretched) + adjustment.brightness);
    }
}

void AdjustWords(const PixelRows& pixels, const uint8 (&table)[256], int32 first, int32 end)
{
    const int32 width = pixels.Width();
    for (int32 y = first; y < end; y++) {
        uint8* pixel = pixels.Row(y);
        // The fourth byte of each pixel, alpha or unused, is stepped over.
        for (int32 x = 0; x < width; x++, pixel += 4) {
            pixel[0] = table[pixel[0]];
            pixel[1] = table[pixel[1]];
            pixel[2] = table[pixel[2]];
        }
    }
}

status_t AdjustBrightnessContrast(PixelRows& pixels, const BMessage* ioExtension)
{
    uint8 table[256];
    BuildTable(ReadAdjustment(ioExtension), table);
    const int32 height = pixels.Height();
    switch (pixels.Space()) {
        case B_RGB32:
        case B_RGBA32:
            pixels.ForEachBand(0, height, [&](int32 a, int32 b) { AdjustWords(pixels, table, a, b); });
            return B_OK;
        case B_GRAY8:
            // A grey byte is itself a brightness, so the table applies to it directly.
            pixels.ForEachBand(0, height, [&](int32 a, int32 b) { pixels.MapBytes(table, a, b); });
            return B_OK;
        case B_CMAP8: {
            // Here a byte is a palette index, not a brightness, so the table can't be applied to
            // it. Each palette colour is adjusted and matched back to an index, and the pixels go
            // through that map instead.
            uint8 map[256];
            BuildPaletteMap(
                map, [&](rgb_color c) { return make_color(table[c.red], table[c.green], table[c.blue], c.alpha); });
            pixels.ForEachBand(0, height, [&](int32 a, int32 b) { pixels.MapBytes(map, a, b); });
            return B_OK;
        }
        default:
            return B_NOT_SUPPORTED;
    }
}

// Uses the same constants as Adjustment, so the defaults described here can't drift from those a
// run starts with.
status_t DescribeSettings(BMessage* settings)
{
    status_t status = settings->AddInt32("brightness", kDefaultBrightness);
    if (status == B_OK)
        status = settings->AddFloat("contrast", kDefaultContrast);
    return status;
}

}  // namespace

extern const ImageAddon kBrightnessContrastAddon = {
    "Brightness & Contrast",
    "Brightens the picture and strengthens its contrast.",
    "Colour",
    100,
    IsPixelSpace,
    AdjustBrightnessContrast,
    nullptr,
    DescribeSettings,
};
