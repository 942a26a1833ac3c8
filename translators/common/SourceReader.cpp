/*
 * Serves reads from a window of the stream kept in fBuffer. The window covers fBufferLength bytes
 * from fBufferStart, and fOffset is the place of the next byte. Skip and SeekTo move only fOffset;
 * Read calls Fill once that offset lies outside the window. Stream reads add fBase to the offset
 * and go through the stream's ReadAt.
 */
#include "SourceReader.h"

#include <cstring>

#include "DataIO.h"

namespace translators {

SourceReader::SourceReader(BPositionIO* source, size_t bufferSize)
    : fSource(source),
      fBase(source->Position()),
      fOffset(0),
      fBuffer(new uint8[bufferSize]),
      fBufferSize(bufferSize),
      fBufferStart(0),
      fBufferLength(0),
      fLastError(B_OK)
{
    // A stream that reports an error for its position is read from its start.
    if (fBase < 0)
        fBase = 0;
}

status_t SourceReader::Fill()
{
    // The window is moved and emptied before the read, so that a failure cannot leave old bytes
    // standing under the new offset.
    fBufferStart = fOffset;
    fBufferLength = 0;
    ssize_t got = fSource->ReadAt(fBase + (off_t)fOffset, fBuffer.get(), fBufferSize);
    if (got < 0) {
        fLastError = (status_t)got;
        return (status_t)got;
    }
    fBufferLength = (size_t)got;
    return B_OK;
}

ssize_t SourceReader::Read(void* buffer, size_t size)
{
    uint8* out = (uint8*)buffer;
    size_t done = 0;
    while (done < size) {
        // A seek back or forth within the window therefore costs no new read.
        bool inBuffer = fOffset >= fBufferStart && fOffset < fBufferStart + fBufferLength;
        if (!inBuffer) {
            size_t wanted = size - done;
            if (wanted >= fBufferSize) {
                // A large read goes straight to the caller's memory.
                ssize_t got = fSource->ReadAt(fBase + (off_t)fOffset, out + done, wanted);
                if (got < 0) {
                    fLastError = (status_t)got;
                    return done > 0 ? (ssize_t)done : got;
                }
                done += (size_t)got;
                fOffset += (uint64)got;
                // A short direct read is taken as the end of the data. A short Fill is not: the
                // loop comes round again and stops when a Fill brings nothing.
                if ((size_t)got < wanted)
                    break;
                continue;
            }
            status_t status = Fill();
            if (status != B_OK)
                return done > 0 ? (ssize_t)done : status;
            if (fBufferLength == 0)
                break;
        }
        size_t available = (size_t)(fBufferStart + fBufferLength - fOffset);
        size_t take = min_c(available, size - done);
        memcpy(out + done, fBuffer.get() + (fOffset - fBufferStart), take);
        done += take;
        fOffset += take;
    }
    return (ssize_t)done;
}

status_t SourceReader::ReadExactly(void* buffer, size_t size)
{
    ssize_t got = Read(buffer, size);
    if (got < 0)
        return (status_t)got;
    // After a short read the offset has still moved past the bytes that were got.
    return (size_t)got == size ? (status_t)B_OK : (status_t)B_ILLEGAL_DATA;
}

status_t SourceReader::Skip(uint64 count)
{
    uint64 target;
    if (__builtin_add_overflow(fOffset, count, &target))
        return B_ILLEGAL_DATA;
    return SeekTo(target);
}

status_t SourceReader::SeekTo(uint64 offset)
{
    // Keeps fBase + offset within a signed 64-bit off_t. The data's length is not looked at, so
    // seeking beyond the end succeeds and the next Read finds nothing there.
    if (offset > (uint64)INT64_MAX - (uint64)fBase)
        return B_ILLEGAL_DATA;
    fOffset = offset;
    return B_OK;
}

ssize_t SourceReader::ReadAt(uint64 offset, void* buffer, size_t size)
{
    if (offset > (uint64)INT64_MAX - (uint64)fBase)
        return B_ILLEGAL_DATA;
    // A single call to the stream, so it may bring fewer bytes than asked for.
    return fSource->ReadAt(fBase + (off_t)offset, buffer, size);
}

// A stream of 1000 bytes whose reader was made at 200 gives 800; one that ends before fBase gives
// 0.
status_t SourceReader::GetLength(uint64* length) const
{
    off_t size;
    status_t status = fSource->GetSize(&size);
    if (status != B_OK)
        return status;
    *length = size > fBase ? (uint64)(size - fBase) : 0;
    return B_OK;
}

status_t read_exactly_at(BPositionIO* source, off_t offset, void* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t got = source->ReadAt(offset + (off_t)done, (uint8*)buffer + done, size - done);
        if (got < 0)
            return (status_t)got;
        // Without this a stream that ends early would keep the loop going for ever.
        if (got == 0)
            return B_ILLEGAL_DATA;
        done += (size_t)got;
    }
    return B_OK;
}

}  // namespace translators
