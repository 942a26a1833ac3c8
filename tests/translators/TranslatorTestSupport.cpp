/*
 * Carries pictures between files and memory for the translator tests and judges the results.
 * Decoding from a path or from bytes ends in one function that runs the roster over a stream,
 * while the PNG reference reader bypasses the roster, so the two can be checked against each
 * other. Encoding goes the other way, through a bitmap stream held in memory. The comparison
 * returns a test result with its own message instead of failing by itself, so callers choose
 * between EXPECT and ASSERT.
 */
#include "TranslatorTestSupport.h"

#include <png.h>
#include <stdlib.h>

#include <algorithm>

#include "BitmapStream.h"
#include "Bitmap.h"
#include "TranslatorRoster.h"

namespace test {

// Identify only supplies the format name and MIME type. If it fails they stay empty and Translate
// is still tried, whose result alone becomes the status.
Decoded decode(BPositionIO* source, BMessage* ioExtension)
{
    Decoded result;
    translator_info info;
    if (roster()->Identify(source, ioExtension, &info, 0, nullptr, B_TRANSLATOR_BITMAP) == B_OK) {
        result.format = info.name;
        result.mime = info.MIME;
    }
    BBitmapStream stream;
    result.status = roster()->Translate(source, nullptr, ioExtension, &stream, B_TRANSLATOR_BITMAP);
    BBitmap* bitmap = nullptr;
    // A detached bitmap belongs to the caller, hence the delete once its pixels are taken.
    if (stream.DetachBitmap(&bitmap) == B_OK) {
        result.space = bitmap->ColorSpace();
        result.picture = picture_of(bitmap);
        delete bitmap;
    }
    return result;
}

Decoded decode_bytes(const std::vector<uint8>& bytes, BMessage* ioExtension)
{
    BMemoryIO source(bytes.data(), bytes.size());
    return decode(&source, ioExtension);
}

Decoded decode_file(const std::string& path, BMessage* ioExtension)
{
    return decode_bytes(read_file(path), ioExtension);
}

// A file that can't be opened or that libpng rejects gives an empty Picture, so callers should
// check its size.
Picture read_png_reference(const std::string& path)
{
    Picture picture;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return picture;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    // libpng reports errors by jumping back here. The partly filled picture is dropped and an
    // empty one returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(file);
        return Picture();
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Whatever the file holds, these steps end in four bytes a pixel, the layout of Pixel. Opaque
    // alpha is added only where the file has no transparency. They must all be set before
    // png_read_update_info, which works out the row layout from them.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    picture = Picture(png_get_image_width(png, info), png_get_image_height(png, info));
    // libpng writes straight into the picture's pixels, so the picture must not be resized or
    // replaced before the read ends.
    for (uint32 y = 0; y < picture.height; y++)
        rows.push_back((png_bytep)&picture.At(0, y));
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    return picture;
}

::testing::AssertionResult same_pictures(const Picture& expected, const Picture& actual, int tolerance)
{
    if (expected.width != actual.width || expected.height != actual.height)
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                             << expected.width << "x" << expected.height;
    int differences = 0;
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (uint32 y = 0; y < expected.height; y++) {
        for (uint32 x = 0; x < expected.width; x++) {
            const Pixel& e = expected.At(x, y);
            const Pixel& a = actual.At(x, y);
            if (e.a == 0 && a.a == 0)
                continue;
            // The tolerance covers colour only: at 48, a red of 200 matches 248, but an alpha of
            // 200 does not match 199.
            bool close =
                abs(e.r - a.r) <= tolerance && abs(e.g - a.g) <= tolerance && abs(e.b - a.b) <= tolerance && e.a == a.a;
            if (close)
                continue;
            // Only the first three differences are spelled out, but all are counted: ten wrong
            // pixels give three descriptions and "10 pixels differ".
            if (differences++ < 3)
                failure << "(" << x << "," << y << ") is " << (int)a.r << "," << (int)a.g << "," << (int)a.b << ","
                        << (int)a.a << ", expected " << (int)e.r << "," << (int)e.g << "," << (int)e.b << ","
                        << (int)e.a << "; ";
        }
    }
    if (differences == 0)
        return ::testing::AssertionSuccess();
    return failure << differences << " pixels differ";
}

// A length past the end gives all the bytes: of 50, asking for 30 gives 30 and asking for 80 gives
// 50.
std::vector<uint8> cut(const std::vector<uint8>& bytes, size_t length)
{
    return std::vector<uint8>(bytes.begin(), bytes.begin() + std::min(length, bytes.size()));
}

ssize_t RecordingStream::WriteAt(off_t position, const void* buffer, size_t size)
{
    writes.push_back({position, size});
    return BMallocIO::WriteAt(position, buffer, size);
}

// A failed encoding marks the test as failed but does not stop it; the caller then gets whatever
// was written.
std::vector<uint8> encoded(const char* translatorName, uint32 outType, const Picture& picture, BMessage* ioExtension,
                           color_space space)
{
    BMallocIO bits;
    write_bits_stream(picture, space, &bits);
    BMallocIO file;
    EXPECT_EQ(encode_with(translatorName, &bits, outType, &file, ioExtension), B_OK) << translatorName;
    return bytes_of(file);
}

}  // namespace test
