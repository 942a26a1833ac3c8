// Bitmap streams described by a fuzzer's input: a header that is sound more often
// than chance would make it, so the targets get past the header checks, and now
// and then one that is not.
#pragma once

#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "GraphicsDefs.h"
#include "Rect.h"

struct FuzzBitsHeader {
    BRect bounds;
    uint32_t rowBytes = 0;
    uint32_t space = 0;
    uint32_t dataSize = 0;

    int64_t Height() const;
    // The 32 header bytes, big-endian as the stream carries them.
    std::vector<uint8_t> Bytes() const;
};

// Every colour space the kit knows, and a few codes it does not.
uint32_t TakeColorSpace(FuzzInput& input);

// A header of up to maxSide pixels a side in `space`: bounds mostly at the origin
// (sometimes elsewhere, or fractional), rowBytes the bitmap's or padded or cut, and
// dataSize matching them unless the input asks for a wrong one.
FuzzBitsHeader TakeBitsHeader(FuzzInput& input, uint32_t space, uint32_t maxSide);
