#include "BitmapHeader.h"

#include <cmath>
#include <cstring>

#include "ByteOrder.h"
#include "PictureLimits.h"

namespace translators {

TranslatorBitmap make_bitmap_header(uint32 width, uint32 height, color_space space)
{
    TranslatorBitmap header;
    header.magic = B_TRANSLATOR_BITMAP;
    header.bounds = BRect(0, 0, (float)width - 1, (float)height - 1);
    header.rowBytes = (uint32)padded_row_bytes(space, width);
    header.colors = space;
    header.dataSize = header.rowBytes * height;
    return header;
}

void encode_bitmap_header(const TranslatorBitmap& header, uint8 out[kBitmapHeaderSize])
{
    TranslatorBitmap big = header;
    swap_data(B_UINT32_TYPE, &big.magic, sizeof(uint32), B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_RECT_TYPE, &big.bounds, sizeof(BRect), B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &big.rowBytes, sizeof(uint32), B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &big.colors, sizeof(uint32), B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &big.dataSize, sizeof(uint32), B_SWAP_HOST_TO_BENDIAN);
    memcpy(out, &big, kBitmapHeaderSize);
}

// The colour space code of a stream is any 32-bit number; only the codes the kit
// knows may become a color_space, every other one reads as B_NO_COLOR_SPACE.
static bool is_known_color_space(uint32 code)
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

void decode_bitmap_header(const uint8 in[kBitmapHeaderSize], TranslatorBitmap* header)
{
    uint8 bytes[kBitmapHeaderSize];
    memcpy(bytes, in, sizeof(bytes));
    uint32 code;
    memcpy(&code, bytes + 24, sizeof(code));
    code = B_BENDIAN_TO_HOST_INT32(code);
    code = B_HOST_TO_BENDIAN_INT32(is_known_color_space(code) ? code : (uint32)B_NO_COLOR_SPACE);
    memcpy(bytes + 24, &code, sizeof(code));
    memcpy(header, bytes, kBitmapHeaderSize);
    swap_data(B_UINT32_TYPE, &header->magic, sizeof(uint32), B_SWAP_BENDIAN_TO_HOST);
    swap_data(B_RECT_TYPE, &header->bounds, sizeof(BRect), B_SWAP_BENDIAN_TO_HOST);
    swap_data(B_UINT32_TYPE, &header->rowBytes, sizeof(uint32), B_SWAP_BENDIAN_TO_HOST);
    swap_data(B_UINT32_TYPE, &header->colors, sizeof(uint32), B_SWAP_BENDIAN_TO_HOST);
    swap_data(B_UINT32_TYPE, &header->dataSize, sizeof(uint32), B_SWAP_BENDIAN_TO_HOST);
}

uint64 unpadded_row_bytes(color_space space, uint64 width)
{
    int32 bits = bits_per_pixel_for(space);
    uint64 rowBits;
    if (bits <= 0 || !multiply_fits(width, (uint64)bits, &rowBits))
        return 0;
    return (rowBits + 7) / 8;
}

// Whole pixels from low to high inclusive, 1 to kMaxPictureSide; else 0.
static uint32 side_length(float low, float high)
{
    if (!std::isfinite(low) || !std::isfinite(high) || high < low)
        return 0;
    double length = (double)high - (double)low + 1;
    if (length < 1 || length > kMaxPictureSide || length != std::floor(length))
        return 0;
    return (uint32)length;
}

status_t check_bitmap_header(const TranslatorBitmap& header, uint32* width, uint32* height)
{
    if (header.magic != B_TRANSLATOR_BITMAP)
        return B_NO_TRANSLATOR;
    uint32 w = side_length(header.bounds.left, header.bounds.right);
    uint32 h = side_length(header.bounds.top, header.bounds.bottom);
    if (w == 0 || h == 0)
        return B_ILLEGAL_DATA;
    uint64 needed = unpadded_row_bytes(header.colors, w);
    if (needed == 0 || header.rowBytes < needed)
        return B_ILLEGAL_DATA;
    if ((uint64)header.rowBytes * h != header.dataSize)
        return B_ILLEGAL_DATA;
    *width = w;
    *height = h;
    return B_OK;
}

}  // namespace translators
