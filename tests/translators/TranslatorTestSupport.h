// What the translator tests share: the roster over the built translators, decoding
// through it into 8-bit RGBA pictures, reference pictures read with libpng on its
// own, bitmap streams made from pictures in any colour space, comparing pictures,
// and a stream that records where each write went.
//
// Every test process keeps its translator settings in a folder of its own, so a
// user's settings never change a test and a test never changes them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataIO.h"
#include "GraphicsDefs.h"
#include "Message.h"
#include "TranslationDefs.h"

class BBitmap;
class BTranslatorRoster;

namespace test {

struct Pixel {
    uint8 r, g, b, a;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Picture {
    uint32 width = 0;
    uint32 height = 0;
    std::vector<Pixel> pixels;   // rows top to bottom

    Picture() {}
    Picture(uint32 w, uint32 h) : width(w), height(h), pixels((size_t)w * h, Pixel{0, 0, 0, 255}) {}
    Pixel& At(uint32 x, uint32 y) { return pixels[(size_t)y * width + x]; }
    const Pixel& At(uint32 x, uint32 y) const { return pixels[(size_t)y * width + x]; }
};

std::string testdata_path(const std::string& relative);
// The files of a folder with a suffix, sorted, as full paths.
std::vector<std::string> files_in(const std::string& folder, const std::string& suffix);
std::string leaf_of(const std::string& path);

// The roster over build/translators, made once a process.
BTranslatorRoster* roster();
// The folder the translators keep their settings in for this process.
std::string settings_folder();
// A file of that name in a folder of this process's own.
std::string scratch_path(const std::string& name);

// Translates source into the bitmap stream with the roster. On B_OK, and also when
// the translator failed after making a bitmap, picture holds what was delivered
// and space its colour space (B_NO_COLOR_SPACE when no bitmap was made).
struct Decoded {
    status_t status = B_ERROR;
    color_space space = B_NO_COLOR_SPACE;
    Picture picture;
    std::string format;   // the name identify gave
    std::string mime;
};
Decoded decode(BPositionIO* source, BMessage* ioExtension = NULL);
Decoded decode_file(const std::string& path, BMessage* ioExtension = NULL);
Decoded decode_bytes(const std::vector<uint8>& bytes, BMessage* ioExtension = NULL);

// A bitmap's pixels as 8-bit RGBA, read by the test on its own.
Picture picture_of(const BBitmap* bitmap);

// The reference decoding of a PNG file by libpng alone: every pixel expanded to
// 8-bit RGBA, 16-bit samples scaled.
Picture read_png_reference(const std::string& path);

// Packing a picture into a colour space's memory layout, and what the packed
// pixels mean again: expected_in(space, p) is p as the space can hold it.
void pack_pixel(color_space space, const Pixel& p, uint8* out, uint32 x);
Picture expected_in(color_space space, const Picture& picture);
// A bitmap stream of picture in space, rows padded to 4 bytes.
void write_bits_stream(const Picture& picture, color_space space, BMallocIO* out);

// Equal pixels, where a pixel transparent in both compares equal whatever its
// colour. With a tolerance, colours may differ by that much a channel.
::testing::AssertionResult same_pictures(const Picture& expected, const Picture& actual, int tolerance = 0);

std::vector<uint8> read_file(const std::string& path);
std::vector<uint8> bytes_of(const BMallocIO& stream);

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

// Encodes a bitmap stream through one translator (by name) into outType.
status_t encode_with(const char* translatorName, BPositionIO* bits, uint32 outType, BMallocIO* out,
                     BMessage* ioExtension = NULL);
translator_id translator_named(const char* name);

}  // namespace test
