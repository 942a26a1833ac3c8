/*
 * Turns the 32 big-endian bytes of a bitmap stream's header into a host-order TranslatorBitmap,
 * and works out a side's pixel count from a pair of its bounds. Neither function reports an error:
 * an unknown colour space becomes B_NO_COLOR_SPACE and an unusable side becomes 0, so callers must
 * test for both.
 */
#include "BitmapStreamHeader.h"

#include <cmath>
#include <cstring>

#include "ByteOrder.h"

namespace kit {

namespace {

bool is_known_color_space(uint32 code)
{
    switch (code) {
        case B_RGB32:
        case B_RGBA32:
        case B_RGB24:
        case B_RGB16:
        case B_RGB15:
        case B_RGBA15:
        case B_CMAP8:
        case B_GRAY8:
        case B_GRAY1:
        case B_RGB32_BIG:
        case B_RGBA32_BIG:
        case B_RGB24_BIG:
        case B_RGB16_BIG:
        case B_RGB15_BIG:
        case B_RGBA15_BIG:
            return true;
        default:
            return false;
    }
}

}  // namespace

void DecodeBitmapStreamHeader(const uint8 in[32], TranslatorBitmap* header)
{
    uint8 bytes[32];
    memcpy(bytes, in, sizeof(bytes));
    uint32 code;
    memcpy(&code, bytes + 24, sizeof(code));
    // The colour space is checked in host order, then put back big-endian because the swaps below
    // turn every field. Replacing it in the byte copy means header->colors never holds an unlisted
    // value.
    code = B_BENDIAN_TO_HOST_INT32(code);
    code = B_HOST_TO_BENDIAN_INT32(is_known_color_space(code) ? code : (uint32)B_NO_COLOR_SPACE);
    memcpy(bytes + 24, &code, sizeof(code));
    memcpy(header, bytes, sizeof(bytes));
    swap_data(B_UINT32_TYPE, &header->magic, sizeof(uint32), B_SWAP_BENDIAN_TO_HOST);
    swap_data(B_RECT_TYPE, &header->bounds, sizeof(BRect), B_SWAP_BENDIAN_TO_HOST);
    swap_data(B_UINT32_TYPE, &header->rowBytes, sizeof(uint32), B_SWAP_BENDIAN_TO_HOST);
    swap_data(B_UINT32_TYPE, &header->colors, sizeof(uint32), B_SWAP_BENDIAN_TO_HOST);
    swap_data(B_UINT32_TYPE, &header->dataSize, sizeof(uint32), B_SWAP_BENDIAN_TO_HOST);
}

uint32 BitmapStreamSide(float low, float high)
{
    if (!std::isfinite(low) || !std::isfinite(high) || high < low)
        return 0;
    // Bounds are inclusive, so 0 to 639 gives 640, while 0 to 9.5 gives 10.5 and is refused.
    // Doubles keep the sum exact enough to test for a whole number.
    double count = (double)high - (double)low + 1;
    if (count < 1 || count > 65535 || count != std::floor(count))
        return 0;
    return (uint32)count;
}

}  // namespace kit
