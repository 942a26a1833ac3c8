// SourceReader: buffered reading of a translator's source stream. Offsets count
// from the stream's position when the reader was made, so a picture can start
// anywhere in a stream. Codecs that read a few bytes at a time go through its
// buffer instead of asking the stream for each piece.
#pragma once

#include <memory>

#include "SupportDefs.h"

class BPositionIO;

namespace translators {

class SourceReader {
public:
    explicit SourceReader(BPositionIO* source, size_t bufferSize = 64 * 1024);

    // Up to size bytes at the current offset; fewer only at the end of the data or on
    // an error (then the stream's status, when nothing was read).
    ssize_t Read(void* buffer, size_t size);
    // Exactly size bytes, or B_ILLEGAL_DATA at the end of the data.
    status_t ReadExactly(void* buffer, size_t size);
    status_t Skip(uint64 count);
    status_t SeekTo(uint64 offset);
    uint64 Offset() const { return fOffset; }

    // Reads at an offset without moving the current one and without the buffer.
    ssize_t ReadAt(uint64 offset, void* buffer, size_t size);
    // The data's length from the start offset, when the stream can tell it.
    status_t GetLength(uint64* length) const;

    BPositionIO* Source() const { return fSource; }

private:
    status_t Fill();

    BPositionIO* fSource;
    off_t fBase;
    uint64 fOffset;  // of the next byte handed out
    std::unique_ptr<uint8[]> fBuffer;
    size_t fBufferSize;
    uint64 fBufferStart;  // offset of fBuffer[0]
    size_t fBufferLength;
    status_t fLastError;
};

// Reads exactly size bytes at offset of a stream; B_ILLEGAL_DATA when it ends first.
status_t read_exactly_at(BPositionIO* source, off_t offset, void* buffer, size_t size);

}  // namespace translators
