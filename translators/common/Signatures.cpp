#include "Signatures.h"

#include <cstring>

#include "DataIO.h"

namespace translators {

namespace {

// Signatures are short: every one ends within this many bytes of the start.
const int32 kMostSignatureEnd = 64;

// Reads what there is of the first `size` bytes at `pos`, however the source cuts
// its reads up.
ssize_t read_start(BPositionIO* source, off_t pos, uint8* buffer, size_t size)
{
    size_t got = 0;
    while (got < size) {
        ssize_t read = source->ReadAt(pos + off_t(got), buffer + got, size - got);
        if (read <= 0)
            break;
        got += size_t(read);
    }
    return ssize_t(got);
}

}  // namespace

bool begins_with_signature(BPositionIO* source, const CountedArray<translator_signature>& signatures)
{
    uint8 start[kMostSignatureEnd];
    off_t position = source->Position();
    ssize_t got = position < 0 ? 0 : read_start(source, position, start, sizeof(start));
    for (const translator_signature& signature : signatures) {
        int32 end = signature.offset + signature.length;
        if (end <= got && end <= kMostSignatureEnd
            && memcmp(start + signature.offset, signature.bytes, signature.length) == 0)
            return true;
    }
    return false;
}

}  // namespace translators
