// Small colour helpers shared by the add-ons. Pixels of B_RGB32 and B_RGBA32 hold
// blue, green, red and alpha (or unused) bytes in that order in memory.
#pragma once

#include <cstring>

#include "GraphicsDefs.h"
#include "SupportDefs.h"

// Rec. 601 weights out of 256; they add up to 256, so white stays 255.
inline uint8 LumaOf(uint32 red, uint32 green, uint32 blue)
{
    return (uint8)((77 * red + 150 * green + 29 * blue + 128) >> 8);
}

inline uint8 ClampToByte(int32 value)
{
    return (uint8)(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// A 32-bit word with the given bytes in memory order, whatever the host's byte order.
inline uint32 WordOfBytes(uint8 b0, uint8 b1, uint8 b2, uint8 b3)
{
    const uint8 bytes[4] = {b0, b1, b2, b3};
    uint32 word;
    memcpy(&word, bytes, sizeof(word));
    return word;
}

// For B_CMAP8: the palette index each index becomes when its colour is changed by
// `change` (rgb_color -> rgb_color) and the result is matched to the palette again.
template <class Change>
void BuildPaletteMap(uint8 (&map)[256], Change change)
{
    const color_map* colors = system_colors();
    for (int32 index = 0; index < 256; index++) {
        const rgb_color changed = change(colors->color_list[index]);
        map[index] = index_for_color(changed.red, changed.green, changed.blue);
    }
}
