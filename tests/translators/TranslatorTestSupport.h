// What the translator tests share beyond the support library's pictures, files and
// roster: decoding through the roster into 8-bit RGBA pictures, encoding with a
// check, reference pictures read with libpng on its own, comparing pictures, and a
// stream that records where each write went.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltTranslators.h"
#include "DataIO.h"
#include "GraphicsDefs.h"
#include "Message.h"
#include "Picture.h"
#include "ScratchFiles.h"
#include "TranslationDefs.h"

namespace test {

// Translates source into the bitmap stream with the roster. On B_OK, and also when
// the translator failed after making a bitmap, picture holds what was delivered
// and space its colour space (B_NO_COLOR_SPACE when no bitmap was made).
struct Decoded {
    status_t status = B_ERROR;
    color_space space = B_NO_COLOR_SPACE;
    Picture picture;
    std::string format;  // the name identify gave
    std::string mime;
};
Decoded decode(BPositionIO* source, BMessage* ioExtension = nullptr);
Decoded decode_file(const std::string& path, BMessage* ioExtension = nullptr);
Decoded decode_bytes(const std::vector<uint8>& bytes, BMessage* ioExtension = nullptr);

// The reference decoding of a PNG file by libpng alone: every pixel expanded to
// 8-bit RGBA, 16-bit samples scaled.
Picture read_png_reference(const std::string& path);

// Equal pixels, where a pixel transparent in both compares equal whatever its
// colour. With a tolerance, colours may differ by that much a channel.
::testing::AssertionResult same_pictures(const Picture& expected, const Picture& actual, int tolerance = 0);

// A memory stream that records the position and size of every write.
class RecordingStream : public BMallocIO {
public:
    struct Write {
        off_t position;
        size_t size;
    };

    virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size);

    std::vector<Write> writes;
};

// A stream over bytes that refuses to be read past a point: a file cut short.
std::vector<uint8> cut(const std::vector<uint8>& bytes, size_t length);

// The file a translator (by name) writes of the picture held in `space`, checked
// to have been written.
std::vector<uint8> encoded(const char* translatorName, uint32 outType, const Picture& picture,
                           BMessage* ioExtension = nullptr, color_space space = B_RGBA32);

}  // namespace test
