// Position arithmetic shared by the memory streams: every offset and length is
// checked so that no sum can overflow before memory is touched.
#pragma once

#include <cstdio>
#include <cstring>
#include <sys/types.h>

#include "SupportDefs.h"

// Largest stream a memory stream will hold: what ssize_t results can report.
constexpr off_t kMaxStreamLength = (off_t)(SSIZE_MAX);

// New position for Seek, or a negative error for an unknown mode or a
// position before the start or beyond kMaxStreamLength.
inline off_t stream_seek_target(off_t position, uint32 mode, off_t current, off_t length)
{
    off_t base;
    switch (mode) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = current;
            break;
        case SEEK_END:
            base = length;
            break;
        default:
            return B_BAD_VALUE;
    }
    off_t target;
    if (__builtin_add_overflow(base, position, &target) || target < 0 || target > kMaxStreamLength)
        return B_BAD_VALUE;
    return target;
}

// Moves `current` as Seek does and returns it, or returns a negative error and leaves it.
inline off_t stream_seek(off_t& current, off_t position, uint32 mode, off_t length)
{
    const off_t target = stream_seek_target(position, mode, current, length);
    if (target < 0)
        return target;
    current = target;
    return current;
}

// ReadAt over the first `length` bytes of `data`: what lies there, cut at the end.
inline ssize_t stream_read_at(const char* data, size_t length, off_t position, void* buffer, size_t size)
{
    if (buffer == nullptr || position < 0)
        return B_BAD_VALUE;
    if ((uint64)position >= length)
        return 0;
    const size_t count = min_c(size, length - (size_t)position);
    memcpy(buffer, data + position, count);
    return (ssize_t)count;
}

// End offset of an access of `size` bytes at `position`, or -1 when it cannot be represented.
inline off_t stream_access_end(off_t position, size_t size)
{
    off_t end;
    if (position < 0 || size > (size_t)kMaxStreamLength || __builtin_add_overflow(position, (off_t)size, &end)
        || end > kMaxStreamLength)
        return -1;
    return end;
}

// Zeroes what lies between a stream's old `length` and a larger `newLength`: a stream
// that grows, by SetSize or by a write past its end, reads as zero bytes there.
inline void stream_zero_gap(char* data, size_t length, size_t newLength)
{
    if (newLength > length)
        memset(data + length, 0, newLength - length);
}
