/*
 * Works out in 64 bits the memory a picture's pixels take and holds it against the given limit,
 * which is itself capped at kLargestPictureBytes.
 */
#include "PictureLimits.h"

#include "Message.h"

namespace translators {

void PictureLimits::Override(const BMessage* ioExtension)
{
    // A zero or negative value leaves maxBytes as it was; cast to uint64, a negative one would
    // become a huge limit.
    int64 value;
    if (ioExtension != nullptr && ioExtension->FindInt64(kMaxPictureBytesField, &value) == B_OK && value > 0)
        maxBytes = (uint64)value;
}

bool multiply_fits(uint64 a, uint64 b, uint64* product)
{
    return !__builtin_mul_overflow(a, b, product);
}

uint64 padded_row_bytes(color_space space, uint64 width)
{
    int32 bits = bits_per_pixel_for(space);
    uint64 rowBits;
    if (bits <= 0 || width > kMaxPictureSide || !multiply_fits(width, (uint64)bits, &rowBits))
        return 0;
    // Rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is 3 words,
    // so 12 bytes.
    return ((rowBits + 31) / 32) * 4;
}

static uint64 effective_limit(const PictureLimits& limits)
{
    return limits.maxBytes < kLargestPictureBytes ? limits.maxBytes : kLargestPictureBytes;
}

status_t check_picture_size(uint64 width, uint64 height, color_space space, const PictureLimits& limits)
{
    if (width == 0 || height == 0)
        return B_ILLEGAL_DATA;
    // Too long a side is answered like too many bytes; B_ILLEGAL_DATA is kept for an empty
    // picture.
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return B_NO_MEMORY;
    uint64 rowBytes = padded_row_bytes(space, width);
    uint64 total;
    if (rowBytes == 0)
        return B_BAD_VALUE;
    if (!multiply_fits(rowBytes, height, &total) || total > effective_limit(limits))
        return B_NO_MEMORY;
    return B_OK;
}

status_t check_buffer_size(uint64 bytes, const PictureLimits& limits)
{
    return bytes <= effective_limit(limits) ? B_OK : B_NO_MEMORY;
}

}  // namespace translators
