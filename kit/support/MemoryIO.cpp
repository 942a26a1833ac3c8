/*
 * Presents a buffer owned by the caller as a seekable stream, without copying or freeing it.
 * fBufferSize is the fixed capacity; fLength is the stream's end, which starts at the capacity and
 * moves through SetSize or a write.
 */
#include "DataIO.h"

#include <cstring>

#include "StreamPosition.h"

BMemoryIO::BMemoryIO(void* data, size_t length)
    : fReadOnly(false), fBuffer(static_cast<char*>(data)), fLength(length), fBufferSize(length), fPosition(0)
{
}

// The cast drops const so that both constructors share one pointer field; fReadOnly makes WriteAt
// and SetSize refuse before they touch it.
BMemoryIO::BMemoryIO(const void* data, size_t length)
    : fReadOnly(true),
      fBuffer(static_cast<char*>(const_cast<void*>(data))),
      fLength(length),
      fBufferSize(length),
      fPosition(0)
{
}

BMemoryIO::~BMemoryIO() = default;

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
    return stream_read_at(fBuffer, fLength, position, buffer, size);
}

// The buffer is the caller's and cannot grow: a write is cut at its end.
ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (fReadOnly)
        return B_NOT_ALLOWED;
    if (buffer == nullptr || position < 0)
        return B_BAD_VALUE;
    if ((uint64)position >= fBufferSize)
        return 0;
    // In a 10-byte buffer, 8 bytes written at position 6 store 4 and return 4.
    const size_t count = min_c(size, fBufferSize - (size_t)position);
    stream_zero_gap(fBuffer, fLength, (size_t)position);
    memcpy(fBuffer + position, buffer, count);
    fLength = max_c(fLength, (size_t)position + count);
    return (ssize_t)count;
}

off_t BMemoryIO::Seek(off_t position, uint32 mode)
{
    return stream_seek(fPosition, position, mode, (off_t)fLength);
}

off_t BMemoryIO::Position() const
{
    return fPosition;
}

status_t BMemoryIO::SetSize(off_t size)
{
    if (fReadOnly)
        return B_NOT_ALLOWED;
    if (size < 0 || (uint64)size > fBufferSize)
        return B_BAD_VALUE;
    stream_zero_gap(fBuffer, fLength, (size_t)size);
    fLength = (size_t)size;
    return B_OK;
}
