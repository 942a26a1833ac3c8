// The dithering written out plainly, step by step, with a float error row: the model
// the program's integer dithering must match byte for byte.
#pragma once

#include <vector>

#include "GraphicsDefs.h"
#include "SupportDefs.h"

struct ReferencePalette {
    const rgb_color* colorList;
    const uint8* indexMap;
};

// The stream's dithering: pixel data arrives in writes at byte offsets of a picture
// whose rows are rowBytes long (rowBytes / 4 pixels); output rows lie outputRowBytes apart.
class ReferenceStreamDitherer {
public:
    ReferenceStreamDitherer(int32 width, int32 height, uint32 rowBytes, ReferencePalette palette);

    // One write, with the stream's jump flag; returns the flag as the write leaves it.
    bool Write(const uint8* data, long offset, long length, bool jumped);

    const std::vector<uint8>& Output() const { return output; }
    int32 OutputRowBytes() const { return outputRowBytes; }

private:
    uint32 rowBytes;
    int32 outputRowBytes;
    ReferencePalette palette;
    std::vector<float> errorRow;
    std::vector<uint8> output;
};

// The whole-picture dithering of `pixels` (B_RGB32, rows 4 x width bytes, no gaps)
// into rows of outputRowBytes.
std::vector<uint8> ReferenceDitherPicture(const std::vector<uint8>& pixels, int32 width, int32 height,
                                          int32 outputRowBytes, ReferencePalette palette);
