/*
 * Builds, encodes, decodes and checks the header in front of a bitmap stream's pixels. Headers
 * stay in host byte order in memory, and encoding swaps a copy. Decoding reports no error, so
 * check_bitmap_header has to pass before the fields are relied on.
 */
#include "BitmapHeader.h"

#include <cmath>
#include <cstring>

#include "BitmapStreamHeader.h"
#include "ByteOrder.h"
#include "PictureLimits.h"

namespace translators {

TranslatorBitmap make_bitmap_header(uint32 width, uint32 height, color_space space)
{
    TranslatorBitmap header;
    header.magic = B_TRANSLATOR_BITMAP;
    // Bounds name the last pixel, not the one after it: a width of 640 gives a right side of 639.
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

void decode_bitmap_header(const uint8 in[kBitmapHeaderSize], TranslatorBitmap* header)
{
    kit::DecodeBitmapStreamHeader(in, header);
}

uint64 unpadded_row_bytes(color_space space, uint64 width)
{
    int32 bits = bits_per_pixel_for(space);
    uint64 rowBits;
    if (bits <= 0 || !multiply_fits(width, (uint64)bits, &rowBits))
        return 0;
    // Rounds up to whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2. The 0 returned above,
    // for a space without a bit count or an overflow, makes check_bitmap_header refuse.
    return (rowBits + 7) / 8;
}

status_t check_bitmap_header(const TranslatorBitmap& header, uint32* width, uint32* height)
{
    if (header.magic != B_TRANSLATOR_BITMAP)
        return B_NO_TRANSLATOR;
    uint32 w = kit::BitmapStreamSide(header.bounds.left, header.bounds.right);
    uint32 h = kit::BitmapStreamSide(header.bounds.top, header.bounds.bottom);
    if (w == 0 || h == 0)
        return B_ILLEGAL_DATA;
    uint64 needed = unpadded_row_bytes(header.colors, w);
    if (needed == 0 || header.rowBytes < needed)
        return B_ILLEGAL_DATA;
    // Multiplied in 64 bits, as a 32-bit product could wrap round to a matching value: 0x80000000
    // bytes times 2 rows would become 0.
    if ((uint64)header.rowBytes * h != header.dataSize)
        return B_ILLEGAL_DATA;
    *width = w;
    *height = h;
    return B_OK;
}

}  // namespace translators
