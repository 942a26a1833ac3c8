/*
 * Checks and repairs UTF-8 one character at a time. utf8_character_length decides alone what is
 * well formed, returning 0 for anything else; the validator stops at that 0, while the repairing
 * function puts in a replacement and goes on.
 */
#include "ValidUTF8.h"

#include <cstdint>

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

bool IsContinuation(uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

}  // namespace

size_t utf8_character_length(const char* text, size_t length)
{
    if (length == 0)
        return 0;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
    if (s[0] < 0x80)
        return 1;
    size_t size;
    uint32_t code;
    uint32_t smallest;
    if ((s[0] & 0xE0) == 0xC0) {
        size = 2;
        code = s[0] & 0x1F;
        smallest = 0x80;
    } else if ((s[0] & 0xF0) == 0xE0) {
        size = 3;
        code = s[0] & 0x0F;
        smallest = 0x800;
    } else if ((s[0] & 0xF8) == 0xF0) {
        size = 4;
        code = s[0] & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (size > length)
        return 0;
    for (size_t i = 1; i < size; i++) {
        if (!IsContinuation(s[i]))
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (s[i] & 0x3F);
    }
    // Refuses overlong forms, surrogates and values beyond Unicode: C0 AF decodes to 0x2F, below
    // the two-byte minimum 0x80.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return size;
}

bool is_valid_utf8(const char* text, size_t length)
{
    for (size_t at = 0; at < length;) {
        size_t size = utf8_character_length(text + at, length - at);
        if (size == 0)
            return false;
        at += size;
    }
    return true;
}

bool is_valid_utf8(const std::string& text)
{
    return is_valid_utf8(text.data(), text.size());
}

std::string valid_utf8(const char* text, size_t length)
{
    std::string result;
    result.reserve(length);
    for (size_t at = 0; at < length;) {
        size_t size = utf8_character_length(text + at, length - at);
        if (size == 0) {
            result += kReplacement;
            // Skips a single byte so that good text after it survives: E2 41 becomes one
            // replacement followed by "A".
            at++;
        } else {
            result.append(text + at, size);
            at += size;
        }
    }
    return result;
}

std::string valid_utf8(const std::string& text)
{
    return valid_utf8(text.data(), text.size());
}
