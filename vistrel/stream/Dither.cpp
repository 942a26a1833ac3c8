#include "Dither.h"

#include <algorithm>

#include "Bitmap.h"

namespace {

inline int32 Clamp255(int32 value)
{
    return std::min(std::max(value, 0), 255);
}

inline uint32 ColorKey(int32 red, int32 green, int32 blue)
{
    return ((red & 0xf8) << 7) | ((green & 0xf8) << 2) | ((blue & 0xf8) >> 3);
}

// The weighted error of one channel, cut toward zero: (7 left + 1 above-left +
// 5 above + 3 above-right) / 16.
inline int32 WeightedError(int32 left, const int16* aboveLeft)
{
    return (7 * left + aboveLeft[0] + 5 * aboveLeft[3] + 3 * aboveLeft[6]) / 16;
}

}  // namespace

DitherErrorRow::DitherErrorRow(int64 width)
{
    if (width < 0)
        width = 0;
    size_t entries = size_t(width) + 2;
    // calloc hands out zeroed pages as they are touched, so only the columns that
    // are dithered cost memory.
    fEntries.reset(static_cast<int16*>(std::calloc(entries * 3, sizeof(int16))));
}

void DitherSegment(const uint8* source, uint8* dest, int64 count, int16* errors, const DitherPalette& palette,
                   bool leftErrorOnly)
{
    const rgb_color* colorList = palette.colorList;
    const uint8* indexMap = palette.indexMap;
    int32 carryRed = 0;
    int32 carryGreen = 0;
    int32 carryBlue = 0;

    for (int64 x = 0; x < count; x++, source += 4, errors += 3) {
        int32 red, green, blue;
        if (leftErrorOnly) {
            red = source[2] + carryRed;
            green = source[1] + carryGreen;
            blue = source[0] + carryBlue;
        } else {
            red = source[2] + WeightedError(carryRed, errors + 0);
            green = source[1] + WeightedError(carryGreen, errors + 1);
            blue = source[0] + WeightedError(carryBlue, errors + 2);
        }
        // The left neighbour's errors replace those of the row above, whose last
        // reader was this pixel.
        errors[0] = int16(carryRed);
        errors[1] = int16(carryGreen);
        errors[2] = int16(carryBlue);

        red = Clamp255(red);
        green = Clamp255(green);
        blue = Clamp255(blue);
        uint8 index = indexMap[ColorKey(red, green, blue)];
        dest[x] = index;
        const rgb_color& chosen = colorList[index];
        carryRed = red - chosen.red;
        carryGreen = green - chosen.green;
        carryBlue = blue - chosen.blue;
    }
}

void DitherBitmap(const BBitmap* source, BBitmap* dest)
{
    if (source == NULL || dest == NULL || source->ColorSpace() != B_RGB32 || dest->ColorSpace() != B_CMAP8)
        return;
    const uint8* sourceBits = static_cast<const uint8*>(source->Bits());
    uint8* destBits = static_cast<uint8*>(dest->Bits());
    if (sourceBits == NULL || destBits == NULL)
        return;

    const int64 sourceRowBytes = source->BytesPerRow();
    const int64 destRowBytes = dest->BytesPerRow();
    if (sourceRowBytes <= 0 || destRowBytes <= 0)
        return;
    BRect bounds = dest->Bounds();
    int64 width = int64(bounds.right - bounds.left) + 1;
    int64 height = int64(bounds.bottom - bounds.top) + 1;
    // Never read or write beyond either buffer, whatever the bounds say.
    width = std::min({width, sourceRowBytes / 4, destRowBytes});
    height = std::min({height, source->BitsLength() / sourceRowBytes, dest->BitsLength() / destRowBytes});
    if (width <= 0 || height <= 0)
        return;

    DitherErrorRow errorRow(width);
    if (errorRow.Entries() == NULL)
        return;
    const DitherPalette palette = DitherPalette::FromColorMap(system_colors());
    for (int64 row = 0; row < height; row++) {
        DitherSegment(sourceBits + row * sourceRowBytes, destBits + row * destRowBytes, width, errorRow.RowStart(),
                      palette, false);
    }
}
