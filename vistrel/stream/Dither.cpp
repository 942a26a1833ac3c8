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

// The whole left error and nothing from above: the variant used after a jump.
void DitherSegmentFromLeft(const uint8* source, uint8* dest, int64 count, int16* errors, const rgb_color* colorList,
                           const uint8* indexMap)
{
    int32 carryRed = 0;
    int32 carryGreen = 0;
    int32 carryBlue = 0;
    for (int64 x = 0; x < count; x++, source += 4, errors += 3) {
        int32 red = Clamp255(source[2] + carryRed);
        int32 green = Clamp255(source[1] + carryGreen);
        int32 blue = Clamp255(source[0] + carryBlue);
        errors[0] = int16(carryRed);
        errors[1] = int16(carryGreen);
        errors[2] = int16(carryBlue);
        uint8 index = indexMap[ColorKey(red, green, blue)];
        dest[x] = index;
        carryRed = red - colorList[index].red;
        carryGreen = green - colorList[index].green;
        carryBlue = blue - colorList[index].blue;
    }
}

}  // namespace

DitherPalette::DitherPalette(const rgb_color* colorList, const uint8* indexMap)
    : fColor(), fColor7(), fColorList(colorList), fIndexMap(indexMap)
{
    for (int i = 0; i < 256; i++) {
        const uint8 channels[3] = {colorList[i].red, colorList[i].green, colorList[i].blue};
        for (int c = 0; c < 3; c++) {
            fColor[i][c] = channels[c];
            fColor7[i][c] = int16(7 * channels[c]);
        }
    }
}

DitherPalette::DitherPalette(const color_map* map) : DitherPalette(map->color_list, map->index_map) {}

DitherErrorRow::DitherErrorRow(int64 width)
{
    if (width < 0)
        width = 0;
    size_t entries = size_t(width) + 2;
    // calloc hands out zeroed pages as they are touched, so only the columns that
    // are dithered cost memory.
    fEntries.reset(static_cast<int16*>(std::calloc(entries * 3, sizeof(int16))));
}

// Per channel, with k the left neighbour's error, A = E[x] + 5 E[x+1] + 3 E[x+2] and
// s the source value, the new value is v = s + trunc((7 k + A) / 16). The loop keeps
// the chain from one pixel to the next short, since that chain bounds its speed:
//  - 7 k = 7 v' - 7 c', with v' and the palette colour c' of the pixel to the left,
//    so the colour table holds 7 c' ready;
//  - with n = 7 k + A, sel = n + 16 s + (n < 0 ? 15 : 0) makes v = sel >> 4 (a floor
//    of a number biased up by 15 where n is negative is the cut toward zero);
//  - while every sel lies in 0..4095 no channel needs clamping, and the top five bits
//    of each value, which make the index map key, are bits 7 to 11 of sel.
void DitherSegment(const uint8* __restrict source, uint8* __restrict dest, int64 count, int16* __restrict errors,
                   const DitherPalette& palette, bool leftErrorOnly)
{
    const uint8* __restrict indexMap = palette.fIndexMap;
    if (leftErrorOnly) {
        DitherSegmentFromLeft(source, dest, count, errors, palette.fColorList, indexMap);
        return;
    }

    int32 red = 0;
    int32 green = 0;
    int32 blue = 0;
    uint64 left = DitherPalette::kNoColor;
    for (int64 x = 0; x < count; x++, source += 4, errors += 3) {
        const int16* color = palette.fColor[left];
        const int16* color7 = palette.fColor7[left];
        int32 aboveRed = errors[0] + 5 * errors[3] + 3 * errors[6];
        int32 aboveGreen = errors[1] + 5 * errors[4] + 3 * errors[7];
        int32 aboveBlue = errors[2] + 5 * errors[5] + 3 * errors[8];
        errors[0] = int16(red - color[0]);
        errors[1] = int16(green - color[1]);
        errors[2] = int16(blue - color[2]);

        int32 baseRed = 7 * red + aboveRed;
        int32 baseGreen = 7 * green + aboveGreen;
        int32 baseBlue = 7 * blue + aboveBlue;
        int32 nRed = baseRed - color7[0];
        int32 nGreen = baseGreen - color7[1];
        int32 nBlue = baseBlue - color7[2];
        int32 selRed = baseRed + 16 * source[2] - color7[0] + ((nRed >> 31) & 15);
        int32 selGreen = baseGreen + 16 * source[1] - color7[1] + ((nGreen >> 31) & 15);
        int32 selBlue = baseBlue + 16 * source[0] - color7[2] + ((nBlue >> 31) & 15);

        uint64 key;
        if (__builtin_expect((uint32(selRed) | uint32(selGreen) | uint32(selBlue)) <= 4095, 1)) {
            red = selRed >> 4;
            green = selGreen >> 4;
            blue = selBlue >> 4;
            key = ((uint64(selRed) << 3) & 0x7c00) | ((uint64(selGreen) >> 2) & 0x3e0) | (uint64(selBlue) >> 7);
        } else {
            red = Clamp255(selRed >> 4);
            green = Clamp255(selGreen >> 4);
            blue = Clamp255(selBlue >> 4);
            key = ColorKey(red, green, blue);
        }
        left = indexMap[key];
        dest[x] = uint8(left);
    }
}

void DitherBitmap(const BBitmap* source, BBitmap* dest)
{
    if (source == nullptr || dest == nullptr || source->ColorSpace() != B_RGB32 || dest->ColorSpace() != B_CMAP8)
        return;
    const uint8* sourceBits = static_cast<const uint8*>(source->Bits());
    uint8* destBits = static_cast<uint8*>(dest->Bits());
    if (sourceBits == nullptr || destBits == nullptr)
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
    if (errorRow.Entries() == nullptr)
        return;
    const DitherPalette palette(system_colors());
    for (int64 row = 0; row < height; row++) {
        DitherSegment(sourceBits + row * sourceRowBytes, destBits + row * destRowBytes, width, errorRow.RowStart(),
                      palette, false);
    }
}
