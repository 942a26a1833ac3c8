// PictureSignature: whether a file is a picture that some translator reads, told
// from its first bytes alone. The translators are asked to identify a copy of the
// file's first kSignatureBytes in memory, so nothing is decoded and a large file
// costs one short read. This is the check the folder list makes of each file it
// steps to; a file that cannot be opened or read is not a picture.
#pragma once

#include <cstddef>
#include <string>

class PictureSignature {
public:
    static constexpr size_t kSignatureBytes = 64 * 1024;

    // Uses the program's shared translator roster; call from any thread.
    static bool IsPicture(const std::string& path);
};
