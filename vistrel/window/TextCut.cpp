#include "TextCut.h"

#include <cstring>

namespace {

bool IsContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

}  // namespace

size_t CopyTextCut(char* buffer, size_t size, const char* text)
{
    size_t length = strlen(text);
    if (length >= size) {
        length = size - 1;
        // Step back over the bytes of a character that would be cut.
        while (length > 0 && IsContinuationByte((unsigned char)text[length]))
            length--;
    }
    memcpy(buffer, text, length);
    buffer[length] = '\0';
    return length;
}
