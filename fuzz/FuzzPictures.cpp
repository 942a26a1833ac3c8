/*
 * Builds bitmap stream headers by drawing numbers from a FuzzInput in a fixed order: size, origin,
 * row length, then data size. Each draw uses up input, so reordering them changes what a saved
 * input means. Once the input runs out every draw is 0, which still describes one B_RGB32 pixel at
 * the origin with packed rows.
 */
#include "FuzzPictures.h"

#include <cmath>
#include <cstring>

#include "BitsStream.h"

namespace {

const uint32_t kSpaces[] = {
    B_RGB32,      B_RGBA32,         B_RGB24,     B_RGB16,      B_RGB15,     B_RGBA15,    B_CMAP8,
    B_GRAY8,      B_GRAY1,          B_RGB32_BIG, B_RGBA32_BIG, B_RGB24_BIG, B_RGB16_BIG, B_RGB15_BIG,
    B_RGBA15_BIG, B_NO_COLOR_SPACE, 0x0006,      0x2002,       0xFFFFFFFF,
};

// An edge near the origin: mostly a whole number, sometimes a fraction or a far one.
float TakeOrigin(FuzzInput& input)
{
    switch (input.TakeBelow(8)) {
        case 0:
            return float(input.Take<int16_t>());
        case 1:
            return float(input.Take<int8_t>()) + 0.5f;
        case 2: {
            float value;
            uint32_t bits = input.Take<uint32_t>();
            memcpy(&value, &bits, sizeof(value));
            // NaN and infinity become 0, so the edges start from finite numbers.
            return std::isfinite(value) ? value : 0;
        }
        default:
            return 0;
    }
}

}  // namespace

int64_t FuzzBitsHeader::Height() const
{
    return test::RowsOf(bounds);
}

std::vector<uint8_t> FuzzBitsHeader::Bytes() const
{
    return test::BitsHeaderBytes('bits', bounds, rowBytes, space, dataSize);
}

uint32_t TakeColorSpace(FuzzInput& input)
{
    return kSpaces[input.TakeBelow(sizeof(kSpaces) / sizeof(kSpaces[0]))];
}

FuzzBitsHeader TakeBitsHeader(FuzzInput& input, uint32_t space, uint32_t maxSide)
{
    FuzzBitsHeader header;
    header.space = space;
    uint32_t width = 1 + input.TakeBelow(maxSide);
    uint32_t height = 1 + input.TakeBelow(maxSide);
    float left = TakeOrigin(input);
    float top = TakeOrigin(input);
    // BRect edges are inclusive: 10 pixels from 0 end at 9.
    header.bounds = BRect(left, top, left + float(width - 1), top + float(height - 1));

    size_t packed = bytes_per_row_for(color_space(space), int32_t(width));
    switch (input.TakeBelow(6)) {
        case 0:
            header.rowBytes = uint32_t(packed) + input.TakeBelow(17);
            break;
        case 1:
            header.rowBytes = uint32_t(packed) > 0 ? input.TakeBelow(uint32_t(packed)) : 0;
            break;
        case 2:
            header.rowBytes = input.Take<uint32_t>();
            break;
        default:
            header.rowBytes = uint32_t(packed);
            break;
    }
    // Rows are counted from the bounds, not `height`, because a far edge rounds: 2^30 + 47 is
    // still 2^30 as a float.
    uint64_t dataSize = uint64_t(header.Height()) * header.rowBytes;
    if (input.TakeBelow(16) == 0)
        dataSize += uint64_t(int64_t(input.Take<int8_t>()));
    // Only the low 32 bits are kept, so a product of 2^32 becomes 0.
    header.dataSize = uint32_t(dataSize);
    return header;
}
