#include "SystemPalette.h"

#include <cstdint>

const rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
const uint8 B_TRANSPARENT_8_BIT = 0xff;

namespace {

// The palette: a 6 x 6 x 6 colour cube (indexes 0-215, 36 r + 6 g + b), 24 greys
// between the cube's six (216-239), 15 colours a cube renders badly (skin, sky,
// browns, the half-intensity primaries, the keyboard-navigation blue, 240-254), and
// the transparent index 255. No two entries share a 15-bit key, so every palette
// colour is its own nearest colour and drawing a B_CMAP8 picture on the 8-bit
// screen shows it exactly.
const uint8 kGreys[24] = {8,   17,  25,  34,  42,  59,  68,  76,  85,  110, 119, 127,
                          136, 144, 161, 170, 178, 187, 195, 212, 222, 230, 238, 246};

const rgb_color kExtras[15] = {{0, 0, 229, 255},    {255, 255, 224, 255}, {255, 228, 196, 255}, {238, 203, 173, 255},
                               {205, 133, 63, 255}, {139, 69, 19, 255},   {135, 206, 235, 255}, {70, 130, 180, 255},
                               {34, 139, 34, 255},  {128, 0, 0, 255},     {0, 0, 128, 255},     {0, 128, 0, 255},
                               {128, 0, 128, 255},  {0, 128, 128, 255},   {128, 128, 0, 255}};

uint16 key_of(uint8 r, uint8 g, uint8 b)
{
    return (uint16)(((r & 0xf8) << 7) | ((g & 0xf8) << 2) | ((b & 0xf8) >> 3));
}

void fill_color_list(color_map* map)
{
    int32 i = 0;
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 6; g++)
            for (int b = 0; b < 6; b++)
                map->color_list[i++] = make_color(r * 51, g * 51, b * 51);
    for (uint8 grey : kGreys)
        map->color_list[i++] = make_color(grey, grey, grey);
    for (const rgb_color& extra : kExtras)
        map->color_list[i++] = extra;
    map->color_list[B_TRANSPARENT_8_BIT] = B_TRANSPARENT_COLOR;
}

uint8 nearest_index(const color_map* map, int r, int g, int b)
{
    int32 best = 0;
    int32 bestDistance = INT32_MAX;
    for (int32 i = 0; i < 256; i++) {
        if (i == B_TRANSPARENT_8_BIT)
            continue;
        const rgb_color& c = map->color_list[i];
        int32 dr = c.red - r, dg = c.green - g, db = c.blue - b;
        int32 distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return (uint8)best;
}

// Each 15-bit key stands for its five-bit channels widened back to eight bits.
void fill_index_map(color_map* map)
{
    for (int32 key = 0; key < 32768; key++) {
        int r5 = (key >> 10) & 0x1f, g5 = (key >> 5) & 0x1f, b5 = key & 0x1f;
        map->index_map[key] = nearest_index(map, (r5 << 3) | (r5 >> 2), (g5 << 3) | (g5 >> 2), (b5 << 3) | (b5 >> 2));
    }
    for (int32 i = 0; i < 256; i++) {
        if (i == B_TRANSPARENT_8_BIT)
            continue;
        const rgb_color& c = map->color_list[i];
        map->index_map[key_of(c.red, c.green, c.blue)] = (uint8)i;
    }
}

void fill_inversion_map(color_map* map)
{
    for (int32 i = 0; i < 256; i++) {
        const rgb_color& c = map->color_list[i];
        map->inversion_map[i] = map->index_map[key_of(255 - c.red, 255 - c.green, 255 - c.blue)];
    }
}

}  // namespace

namespace system_palette {

void compute_color_map(color_map* map)
{
    map->id = 0;
    fill_color_list(map);
    fill_index_map(map);
    fill_inversion_map(map);
}

}  // namespace system_palette
