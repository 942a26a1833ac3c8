// Text that comes from outside (file names above all) is bytes; what the kit shows
// or hands to the window system must be UTF-8. These check it, and make it so by
// putting U+FFFD in place of every byte that does not belong to a well-formed
// character (overlong forms, surrogates and code points past U+10FFFF included).
#pragma once

#include <cstddef>
#include <string>

bool is_valid_utf8(const char* text, size_t length);
bool is_valid_utf8(const std::string& text);
// The text with each invalid byte replaced by U+FFFD; valid text comes back as it is.
std::string valid_utf8(const char* text, size_t length);
std::string valid_utf8(const std::string& text);
// The byte length of the well-formed character at `text` (1 to 4), or 0 when the
// byte there does not start one within `length` bytes.
size_t utf8_character_length(const char* text, size_t length);
