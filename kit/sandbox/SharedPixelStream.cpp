/*
 * Turns a translator's bitmap writes into shared pixel memory and messages about the rows that
 * changed. WriteAt gathers the header in fHeaderBytes; when its last missing byte arrives,
 * AcceptHeader checks it, creates the memory and sends it, after which fBits is set and pixels are
 * copied straight in. NoteRows merges the touched rows into one pending run that Flush reports. No
 * timer sends that run: it waits for a later write, a call to Flush or the destructor.
 */
#include "SharedPixelStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "DecoderProtocol.h"
#include "PagePrefaulter.h"

using namespace decoder_protocol;

namespace {

const off_t kHeaderSize = 32;
const bigtime_t kRunMicroseconds = 1000;

bigtime_t now_microseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (bigtime_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

SharedPixelStream::SharedPixelStream(int channel, int32 frame) : fChannel(channel), fFrame(frame) {}

SharedPixelStream::~SharedPixelStream()
{
    Flush();
    // The helper threads work on the mapping, so they go before it is unmapped.
    fPrefaulter.reset();
    if (fBits != nullptr)
        munmap(fBits, fLength);
}

status_t SharedPixelStream::AcceptHeader()
{
    header_from_stream(fHeaderBytes, &fHeader);
    uint32 width;
    uint32 height;
    if (!check_bitmap_header(fHeader, &width, &height))
        return B_BAD_DATA;
    int memfd = memfd_create("vistrel-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (memfd < 0)
        return B_NO_MEMORY;
    void* bits = MAP_FAILED;
    // The size is set before the seals, since F_SEAL_GROW would refuse it afterwards; F_SEAL_SEAL
    // then fixes the set of seals.
    if (ftruncate(memfd, (off_t)fHeader.dataSize) == 0
        && fcntl(memfd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0)
        bits = mmap(nullptr, fHeader.dataSize, PROT_READ | PROT_WRITE, MAP_SHARED, memfd, 0);
    Header message;
    message.frame = fFrame;
    message.bitmap = fHeader;
    bool sent = bits != MAP_FAILED && send_message(fChannel, &message, sizeof(message), &memfd, 1) > 0;
    // The mapping and the descriptor sent to the viewer keep the memory alive.
    close(memfd);
    if (!sent) {
        if (bits != MAP_FAILED)
            munmap(bits, fHeader.dataSize);
        return B_NO_MEMORY;
    }
    fBits = (unsigned char*)bits;
    fLength = fHeader.dataSize;
    if (fLength >= PagePrefaulter::kMinimumLength)
        fPrefaulter.reset(new (std::nothrow) PagePrefaulter(fBits, fLength));
    return B_OK;
}

ssize_t SharedPixelStream::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (position < 0 || buffer == nullptr || fRefused)
        return B_BAD_VALUE;
    const unsigned char* bytes = (const unsigned char*)buffer;
    size_t headerPart = 0;
    // Splits a write that spans both parts: 10 bytes at position 30 give 2 header bytes and 8
    // pixel bytes at offset 0.
    if (position < kHeaderSize) {
        headerPart = (size_t)std::min<off_t>(kHeaderSize - position, (off_t)size);
        // Once the header is accepted, later writes to it are counted as done but change nothing.
        if (fBits == nullptr) {
            for (size_t i = 0; i < headerPart; i++) {
                fHeaderBytes[position + i] = bytes[i];
                fHeaderMask |= 1u << (position + i);
            }
            // One bit stands for each of the 32 bytes, so the header may come in pieces and in any
            // order.
            if (fHeaderMask == 0xFFFFFFFFu) {
                status_t status = AcceptHeader();
                if (status != B_OK) {
                    fRefused = true;
                    return status;
                }
            }
        }
    }
    size_t pixelPart = size - headerPart;
    if (pixelPart == 0)
        return (ssize_t)size;
    if (fBits == nullptr)
        return B_NO_INIT;
    uint64 offset = (uint64)position + headerPart - kHeaderSize;
    if (offset >= fLength)
        return B_BAD_VALUE;
    // A write running past the pixels is cut short, and the smaller count is returned.
    pixelPart = (size_t)std::min<uint64>(pixelPart, fLength - offset);
    if (fPrefaulter != nullptr)
        fPrefaulter->StartAt(fBits + offset);
    memcpy(fBits + offset, bytes + headerPart, pixelPart);
    NoteRows(offset, pixelPart);
    return (ssize_t)(headerPart + pixelPart);
}

void SharedPixelStream::NoteRows(uint64 offset, size_t size)
{
    // With 100 bytes a row, 100 bytes at offset 250 touch rows 2 and 3: first is 2, end is 4.
    int64 first = (int64)(offset / fHeader.rowBytes);
    int64 end = (int64)((offset + size - 1) / fHeader.rowBytes) + 1;
    // Runs that merely touch are merged: one starting at row 4 joins a pending run whose end is 4.
    // Across a gap they stay apart, since the rows between were not written.
    if (fPendingFirst >= 0 && (first > fPendingEnd || end < fPendingFirst))
        Flush();
    if (fPendingFirst < 0) {
        fPendingFirst = first;
        fPendingEnd = end;
    } else {
        fPendingFirst = std::min(fPendingFirst, first);
        fPendingEnd = std::max(fPendingEnd, end);
    }
    if (now_microseconds() - fLastSent >= kRunMicroseconds)
        Flush();
}

void SharedPixelStream::Flush()
{
    if (fPendingFirst < 0)
        return;
    Rows message;
    message.frame = fFrame;
    message.first = (int32)fPendingFirst;
    message.count = (int32)(fPendingEnd - fPendingFirst);
    send_message(fChannel, &message, sizeof(message));
    fPendingFirst = -1;
    fPendingEnd = -1;
    fLastSent = now_microseconds();
}

ssize_t SharedPixelStream::ReadAt(off_t position, void* buffer, size_t size)
{
    if (position < 0)
        return B_BAD_VALUE;
    unsigned char* out = (unsigned char*)buffer;
    size_t done = 0;
    // Before the header is complete, bytes not yet written read as 0.
    while (done < size && position + (off_t)done < kHeaderSize) {
        out[done] = fHeaderBytes[position + done];
        done++;
    }
    if (done == size || fBits == nullptr)
        return (ssize_t)done;
    uint64 offset = (uint64)position + done - kHeaderSize;
    if (offset >= fLength)
        return (ssize_t)done;
    size_t part = (size_t)std::min<uint64>(size - done, fLength - offset);
    memcpy(out + done, fBits + offset, part);
    return (ssize_t)(done + part);
}

off_t SharedPixelStream::Seek(off_t position, uint32 mode)
{
    // Until the pixels exist fLength is 0, so SEEK_END counts from 32.
    off_t base = mode == SEEK_CUR ? fPosition : mode == SEEK_END ? (off_t)(kHeaderSize + fLength) : 0;
    if (mode != SEEK_SET && mode != SEEK_CUR && mode != SEEK_END)
        return B_BAD_VALUE;
    if (base + position < 0)
        return B_BAD_VALUE;
    fPosition = base + position;
    return fPosition;
}

off_t SharedPixelStream::Position() const
{
    return fPosition;
}

status_t SharedPixelStream::GetSize(off_t* size) const
{
    *size = fBits != nullptr ? (off_t)(kHeaderSize + fLength) : fPosition;
    return B_OK;
}
