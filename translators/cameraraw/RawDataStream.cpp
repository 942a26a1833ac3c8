/*
 * Answers libraw's file calls from a SourceReader, whose offset is the one position that reads,
 * seeks and text parsing share. The length is asked for once, in the constructor; its status
 * decides valid(), and seeks from the end, size() and eof() rely on the value.
 */
#include "RawDataStream.h"

#include <cctype>
#include <cstdio>

#include "DataIO.h"

using namespace translators;

namespace {

// Numbers libraw reads as text (a few formats keep their sizes so) are short.
const size_t kLongestNumber = 63;

}  // namespace

RawDataStream::RawDataStream(BPositionIO* source) : fReader(source), fLength(0)
{
    fStatus = fReader.GetLength(&fLength);
}

int RawDataStream::valid()
{
    return fStatus == B_OK ? 1 : 0;
}

int RawDataStream::read(void* buffer, size_t size, size_t count)
{
    if (size == 0 || count == 0)
        return 0;
    size_t bytes;
    if (__builtin_mul_overflow(size, count, &bytes))
        return 0;
    ssize_t got = fReader.Read(buffer, bytes);
    // Only whole items count: 10 bytes got for items of 4 return 2.
    return got <= 0 ? 0 : (int)((size_t)got / size);
}

int RawDataStream::seek(INT64 offset, int whence)
{
    INT64 base;
    switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = (INT64)fReader.Offset();
            break;
        case SEEK_END:
            base = (INT64)fLength;
            break;
        default:
            return -1;
    }
    INT64 target;
    // With a length of 100, an offset of -30 from the end gives 70; a sum that overflows or is
    // negative is refused before the reader moves.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return -1;
    // As a file does: a place past the end reads nothing.
    return fReader.SeekTo((uint64)target) == B_OK ? 0 : -1;
}

INT64 RawDataStream::tell()
{
    return (INT64)fReader.Offset();
}

INT64 RawDataStream::size()
{
    return (INT64)fLength;
}

int RawDataStream::get_char()
{
    // Unsigned, so a byte of 255 returns 255 and is not taken for the -1 of the end.
    uint8 c;
    return fReader.Read(&c, 1) == 1 ? c : -1;
}

char* RawDataStream::gets(char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return nullptr;
    int length = 0;
    // One byte is kept for the terminator, and a newline that is read stays in the text.
    while (length < size - 1) {
        int c = get_char();
        if (c < 0)
            break;
        buffer[length++] = (char)c;
        if (c == '\n')
            break;
    }
    buffer[length] = '\0';
    return length > 0 ? buffer : nullptr;
}

// One number in the format libraw asks for ("%d" or "%f"), after white space.
int RawDataStream::scanf_one(const char* format, void* value)
{
    int c = get_char();
    while (c >= 0 && isspace(c))
        c = get_char();
    if (c < 0)
        return EOF;
    char text[kLongestNumber + 1];
    size_t length = 0;
    while (c >= 0 && !isspace(c) && length < kLongestNumber) {
        text[length++] = (char)c;
        c = get_char();
    }
    text[length] = '\0';
    // The character that ended the number goes back, so the next read starts with it; at the end
    // of the data there is none to return.
    if (c >= 0 && fReader.Offset() > 0)
        fReader.SeekTo(fReader.Offset() - 1);
    return sscanf(text, format, value);
}

int RawDataStream::eof()
{
    return fReader.Offset() >= fLength ? 1 : 0;
}

void* RawDataStream::make_jas_stream()
{
    return nullptr;  // JPEG 2000 raw data is not read
}
