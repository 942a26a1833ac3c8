// Copying text into the program's fixed-size buffers (window names, progress and
// window titles). A text that does not fit is cut, and always between two UTF-8
// characters, so a cut name still shows whole characters.
#pragma once

#include <cstddef>

// Copies as much of `text` as fits in `size` bytes with its terminating NUL, never
// ending inside a UTF-8 character. Returns the number of bytes copied. `size` is at
// least 1.
size_t CopyTextCut(char* buffer, size_t size, const char* text);
