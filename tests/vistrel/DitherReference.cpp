/*
 * Turns 32-bit pixels into palette indices by Floyd-Steinberg error diffusion. The stream class
 * and the whole-picture function share one step per pixel, which reads the error carried from the
 * left and the error row of the line above, then updates both. The class keeps its error row
 * between writes, so the order of the writes affects the output.
 */
#include "DitherReference.h"

namespace {

// One pixel: source bytes s (B, G, R), carries k, error entries at e (E[x]).
uint8 DiffusePixel(const uint8* s, float* k, float* e, bool leftOnly, ReferencePalette palette)
{
    const float source[3] = {float(s[2]), float(s[1]), float(s[0])};
    int v[3];
    for (int c = 0; c < 3; c++) {
        // E[x] holds the error of pixel x - 1 in the row above, so the weights are 7/16 left, 1/16
        // above left, 5/16 above and 3/16 above right.
        float error = leftOnly ? k[c] : 0.4375f * k[c] + 0.0625f * e[c] + 0.3125f * e[3 + c] + 0.1875f * e[6 + c];
        // The error is cut toward zero before it is added: 100 with -2.75 gives 98, not 97.
        v[c] = int(source[c]) + int(error);
    }
    for (int c = 0; c < 3; c++)
        e[c] = k[c];
    for (int c = 0; c < 3; c++) {
        if (v[c] > 255)
            v[c] = 255;
        if (v[c] < 0)
            v[c] = 0;
    }
    uint8 index = palette.indexMap[((v[0] & 0xf8) << 7) | ((v[1] & 0xf8) << 2) | ((v[2] & 0xf8) >> 3)];
    const rgb_color& color = palette.colorList[index];
    k[0] = float(v[0] - color.red);
    k[1] = float(v[1] - color.green);
    k[2] = float(v[2] - color.blue);
    return index;
}

}  // namespace

ReferenceStreamDitherer::ReferenceStreamDitherer(int32 width, int32 height, uint32 rowBytes, ReferencePalette palette)
    : rowBytes(rowBytes),
      outputRowBytes((width + 3) & ~3),
      palette(palette),
      errorRow(3 * (width + 2), 0.0f),
      output(size_t(outputRowBytes) * height, 0)
{
}

bool ReferenceStreamDitherer::Write(const uint8* data, long offset, long length, bool jumped)
{
    const long W = rowBytes / 4;
    long row = offset / rowBytes;
    long m = offset % rowBytes;
    long x = m / 4;
    long remaining = length;
    // A write that starts inside a pixel skips the rest of it: at byte 6 of a row, two bytes go
    // and x becomes 2.
    if (m % 4 != 0) {
        long skip = 4 - m % 4;
        data += skip;
        remaining -= skip;
        x++;
    }
    if (remaining <= 2)
        return jumped;
    uint8* out = output.data() + row * outputRowBytes + x;
    float* e = errorRow.data() + 3 * x;
    // Three bytes are enough for a pixel, as its fourth is never read.
    while (remaining > 2) {
        float k[3] = {0, 0, 0};
        while (x < W && remaining >= 3) {
            *out = DiffusePixel(data, k, e, jumped, palette);
            out++;
            data += 4;
            remaining -= 4;
            x++;
            e += 3;
        }
        out += outputRowBytes - W;
        x = 0;
        e = errorRow.data();
        // Only the first row a write reaches can use the left error alone.
        jumped = false;
    }
    return jumped;
}

std::vector<uint8> ReferenceDitherPicture(const std::vector<uint8>& pixels, int32 width, int32 height,
                                          int32 outputRowBytes, ReferencePalette palette)
{
    std::vector<uint8> output(size_t(outputRowBytes) * height, 0);
    // The two extra entries stay 0 and let the last pixel read E[x + 2].
    std::vector<float> errorRow(3 * (width + 2), 0.0f);
    const uint8* source = pixels.data();
    for (int32 y = 0; y < height; y++) {
        float k[3] = {0, 0, 0};
        for (int32 x = 0; x < width; x++, source += 4)
            output[size_t(y) * outputRowBytes + x] = DiffusePixel(source, k, errorRow.data() + 3 * x, false, palette);
    }
    return output;
}
