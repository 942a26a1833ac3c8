// Position arithmetic shared by the memory streams: every offset and length is
// checked so that no sum can overflow before memory is touched.
#pragma once

#include <cstdio>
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
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = current; break;
        case SEEK_END: base = length; break;
        default: return B_BAD_VALUE;
    }
    off_t target;
    if (__builtin_add_overflow(base, position, &target) || target < 0 || target > kMaxStreamLength)
        return B_BAD_VALUE;
    return target;
}

// End offset of an access of `size` bytes at `position`, or -1 when it cannot be represented.
inline off_t stream_access_end(off_t position, size_t size)
{
    off_t end;
    if (position < 0 || size > (size_t)kMaxStreamLength
        || __builtin_add_overflow(position, (off_t)size, &end) || end > kMaxStreamLength)
        return -1;
    return end;
}
