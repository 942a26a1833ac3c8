/*
 * Keeps a growable byte stream in one heap block that the object owns. fLength is what the stream
 * holds and fMallocSize what is allocated, and the first never exceeds the second. A write past
 * the end goes through SetSize, the one place that allocates, while reads are cut at fLength.
 */
#include "DataIO.h"

#include <cstdlib>
#include <cstring>

#include "StreamPosition.h"

namespace {

constexpr size_t kDefaultBlockSize = 256;

}  // namespace

BMallocIO::BMallocIO() : fBlockSize(kDefaultBlockSize), fMallocSize(0), fLength(0), fData(nullptr), fPosition(0) {}

BMallocIO::~BMallocIO()
{
    free(fData);
}

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
    return stream_read_at(fData, fLength, position, buffer, size);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (buffer == nullptr)
        return B_BAD_VALUE;
    const off_t end = stream_access_end(position, size);
    if (end < 0)
        return B_BAD_VALUE;
    if ((size_t)end > fLength) {
        const status_t status = SetSize(end);
        if (status != B_OK)
            return status;
    }
    memcpy(fData + position, buffer, size);
    return (ssize_t)size;
}

off_t BMallocIO::Seek(off_t position, uint32 mode)
{
    return stream_seek(fPosition, position, mode, (off_t)fLength);
}

off_t BMallocIO::Position() const
{
    return fPosition;
}

status_t BMallocIO::SetSize(off_t size)
{
    if (size < 0 || size > kMaxStreamLength)
        return B_BAD_VALUE;
    const size_t length = (size_t)size;
    if (length > fMallocSize) {
        // Grow by at least half again so that a stream written in small pieces
        // costs linear time; round up to whole blocks.
        size_t wanted = max_c(length, fMallocSize + fMallocSize / 2);
        // With 256-byte blocks, a first request for 300 bytes takes 2 blocks, 512 bytes; growing
        // that to 600 asks for 768 and takes 3.
        const size_t blocks = wanted / fBlockSize + (wanted % fBlockSize != 0);
        if (__builtin_mul_overflow(blocks, fBlockSize, &wanted))
            return B_NO_MEMORY;
        // The result goes to a local first: when realloc fails, the old block stays valid and the
        // stream is unchanged.
        char* data = static_cast<char*>(realloc(fData, wanted));
        if (data == nullptr)
            return B_NO_MEMORY;
        fData = data;
        fMallocSize = wanted;
    }
    stream_zero_gap(fData, fLength, length);
    fLength = length;
    return B_OK;
}

void BMallocIO::SetBlockSize(size_t blockSize)
{
    fBlockSize = blockSize > 0 ? blockSize : 1;
}

const void* BMallocIO::Buffer() const
{
    // The pointer holds until the next growth, which may move the block.
    return fData;
}

size_t BMallocIO::BufferLength() const
{
    return fLength;
}
