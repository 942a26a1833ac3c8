// Filter3x3: runs a 3 x 3 neighbourhood filter over a picture in place, from the top
// down, announcing each band of rows it finished. It keeps copies of the two
// original rows that the next row still needs (the one above and its own), so only
// two rows of extra memory are used. Edges repeat the outermost pixels.
//
// kernel(above, row, below, left, right) gives one channel's new value; the three
// pointers point at that channel of the pixel and of the pixels above and below it,
// left and right are the byte offsets to its neighbours in the row (0 at an edge).
// Only the first `channels` bytes of each pixel change.
#pragma once

#include <cstring>
#include <vector>

#include "PixelRows.h"

template <class Kernel>
void FilterRow(const uint8* above, const uint8* row, const uint8* below, uint8* out, int32 width, int32 bytesPerPixel,
               int32 channels, Kernel& kernel)
{
    const int32 step = bytesPerPixel;
    for (int32 x = 0; x < width; x++) {
        const int32 left = x > 0 ? -step : 0;
        const int32 right = x + 1 < width ? step : 0;
        const int32 at = x * step;
        for (int32 c = 0; c < channels; c++)
            out[at + c] = kernel(above + at + c, row + at + c, below + at + c, left, right);
    }
}

template <class Kernel>
void Filter3x3(PixelRows& pixels, int32 channels, Kernel kernel)
{
    const int32 width = pixels.Width();
    const int32 height = pixels.Height();
    const size_t rowLength = (size_t)width * pixels.BytesPerPixel();
    std::vector<uint8> above(pixels.Row(0), pixels.Row(0) + rowLength);
    std::vector<uint8> current(above);

    pixels.ForEachBand(0, height, [&](int32 first, int32 end) {
        for (int32 y = first; y < end; y++) {
            const uint8* below = y + 1 < height ? pixels.Row(y + 1) : current.data();
            FilterRow(above.data(), current.data(), below, pixels.Row(y), width, pixels.BytesPerPixel(), channels,
                      kernel);
            above.swap(current);
            if (y + 1 < height)
                memcpy(current.data(), pixels.Row(y + 1), rowLength);
        }
    });
}
