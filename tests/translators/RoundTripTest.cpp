// Every writer against every colour space of the bitmap stream: a picture written
// and read back must come back as it went in. Lossless writers keep it exactly (as
// far as the format holds alpha). On this picture of small saturated patches with
// hard edges, JPEG at quality 95 without chroma subsampling stays within a mean
// error of 2.5 and 48 at most a channel; lossy WebP, whose colour is always
// subsampled, within a mean of 12 and 128 at most; the system palette within
// about half a step of its colour cube.

#include <cmath>

#include "TranslatorTestSupport.h"
#include "TranslatorRoster.h"

using namespace test;

namespace {

enum class Alpha {
    kKept,    // every alpha value comes back
    kOneBit,  // under half is transparent, the rest opaque
    kDropped  // everything comes back opaque
};

struct Writer {
    const char* label;
    const char* translator;
    uint32 type;
    const char* mime;
    void (*settings)(BMessage* ioExtension);
    Alpha alpha;
    int tolerance;     // largest error a channel; 0 is exact
    double meanError;  // for lossy writers
};

void no_settings(BMessage*) {}
void png_interlaced(BMessage* m)
{
    m->AddBool("interlace", true);
}
void jpeg_444(BMessage* m)
{
    m->AddInt32("quality", 95);
    m->AddInt32("subsampling", 0);
}
void jpeg_progressive(BMessage* m)
{
    jpeg_444(m);
    m->AddBool("progressive", true);
}
void gif_optimal(BMessage* m)
{
    m->AddInt32("palette", 0);
    m->AddBool("dither", false);
}
void gif_interlaced(BMessage* m)
{
    gif_optimal(m);
    m->AddBool("interlace", true);
}
void gif_system(BMessage* m)
{
    m->AddInt32("palette", 1);
}
void bmp_32(BMessage* m)
{
    m->AddInt32("bits_per_pixel", 32);
}
void bmp_8(BMessage* m)
{
    m->AddInt32("bits_per_pixel", 8);
}
void tiff_none(BMessage* m)
{
    m->AddInt32("compression", 1);
}
void tiff_deflate(BMessage* m)
{
    m->AddInt32("compression", 8);
}
void tiff_packbits(BMessage* m)
{
    m->AddInt32("compression", 32773);
}
void webp_lossless(BMessage* m)
{
    m->AddBool("lossless", true);
}
void webp_lossy(BMessage* m)
{
    m->AddBool("lossless", false);
    m->AddInt32("quality", 95);
}

const Writer kWriters[] = {
    {"PNG", "PNG images", 'PNG ', "image/png", no_settings, Alpha::kKept, 0, 0},
    {"PNG interlaced", "PNG images", 'PNG ', "image/png", png_interlaced, Alpha::kKept, 0, 0},
    {"JPEG", "JPEG images", 'JPEG', "image/jpeg", jpeg_444, Alpha::kDropped, 48, 2.5},
    {"JPEG progressive", "JPEG images", 'JPEG', "image/jpeg", jpeg_progressive, Alpha::kDropped, 48, 2.5},
    {"GIF", "GIF images", 'GIF ', "image/gif", gif_optimal, Alpha::kOneBit, 0, 0},
    {"GIF interlaced", "GIF images", 'GIF ', "image/gif", gif_interlaced, Alpha::kOneBit, 0, 0},
    {"GIF system palette", "GIF images", 'GIF ', "image/gif", gif_system, Alpha::kOneBit, 30, 30},
    {"BMP 24", "BMP images", 'BMP ', "image/bmp", no_settings, Alpha::kDropped, 0, 0},
    {"BMP 32", "BMP images", 'BMP ', "image/bmp", bmp_32, Alpha::kKept, 0, 0},
    {"BMP 8", "BMP images", 'BMP ', "image/bmp", bmp_8, Alpha::kDropped, 0, 0},
    {"TIFF LZW", "TIFF images", 'TIFF', "image/tiff", no_settings, Alpha::kKept, 0, 0},
    {"TIFF none", "TIFF images", 'TIFF', "image/tiff", tiff_none, Alpha::kKept, 0, 0},
    {"TIFF Deflate", "TIFF images", 'TIFF', "image/tiff", tiff_deflate, Alpha::kKept, 0, 0},
    {"TIFF PackBits", "TIFF images", 'TIFF', "image/tiff", tiff_packbits, Alpha::kKept, 0, 0},
    {"WebP lossless", "WebP images", 'WEBP', "image/webp", webp_lossless, Alpha::kKept, 0, 0},
    {"WebP lossy", "WebP images", 'WEBP', "image/webp", webp_lossy, Alpha::kKept, 128, 12},
    {"PPM", "PNM images", 'PPM ', "image/x-portable-pixmap", no_settings, Alpha::kDropped, 0, 0},
    {"PAM", "PNM images", 'PAM ', "image/x-portable-arbitrarymap", no_settings, Alpha::kKept, 0, 0},
};

const color_space kSpaces[] = {B_RGB32,      B_RGBA32,    B_RGB24,     B_RGB16,     B_RGB15,
                               B_RGBA15,     B_CMAP8,     B_GRAY8,     B_GRAY1,     B_RGB32_BIG,
                               B_RGBA32_BIG, B_RGB24_BIG, B_RGB16_BIG, B_RGB15_BIG, B_RGBA15_BIG};

// 37 x 23 (odd, so rows need padding) of 8 x 8 patches in 48 colours with
// transparent and half-transparent patches: few enough colours for a palette.
Picture test_picture()
{
    Picture picture(37, 23);
    for (uint32 y = 0; y < picture.height; y++) {
        for (uint32 x = 0; x < picture.width; x++) {
            uint32 patch = (x / 8) * 7 + (y / 8) * 3;
            Pixel p = {(uint8)(patch * 53), (uint8)(255 - patch * 29), (uint8)(patch * 97 + 40), 255};
            if (patch % 5 == 1)
                p.a = 0;
            else if (patch % 5 == 3)
                p.a = 200;
            picture.At(x, y) = p;
        }
    }
    return picture;
}

Picture after_writer(const Picture& expected, Alpha alpha)
{
    Picture result = expected;
    for (Pixel& p : result.pixels) {
        if (alpha == Alpha::kDropped)
            p.a = 255;
        else if (alpha == Alpha::kOneBit)
            p.a = p.a < 128 ? 0 : 255;
    }
    return result;
}

double mean_error(const Picture& a, const Picture& b)
{
    double total = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.pixels.size(); i++) {
        if (a.pixels[i].a == 0)
            continue;
        total += std::abs(a.pixels[i].r - b.pixels[i].r) + std::abs(a.pixels[i].g - b.pixels[i].g)
                 + std::abs(a.pixels[i].b - b.pixels[i].b);
        count += 3;
    }
    return count > 0 ? total / count : 0;
}

TEST(RoundTrip, EveryColourSpaceThroughEveryWriter)
{
    Picture picture = test_picture();
    for (const Writer& writer : kWriters) {
        for (color_space space : kSpaces) {
            SCOPED_TRACE(std::string(writer.label) + " from colour space " + std::to_string(space));
            BMallocIO bits;
            write_bits_stream(picture, space, &bits);
            BMessage settings;
            writer.settings(&settings);
            BMallocIO file;
            ASSERT_EQ(encode_with(writer.translator, &bits, writer.type, &file, &settings), B_OK);

            Decoded decoded = decode(&file);
            ASSERT_EQ(decoded.status, B_OK);
            EXPECT_EQ(decoded.mime, writer.mime);
            Picture expected = after_writer(expected_in(space, picture), writer.alpha);
            EXPECT_TRUE(same_pictures(expected, decoded.picture, writer.tolerance));
            if (writer.tolerance > 0) {
                EXPECT_LE(mean_error(expected, decoded.picture), writer.meanError);
            }
        }
    }
}

TEST(RoundTrip, TheRawTranslatorKeepsTheColourSpace)
{
    Picture picture = test_picture();
    for (color_space space : kSpaces) {
        SCOPED_TRACE(space);
        BMallocIO bits;
        write_bits_stream(picture, space, &bits);
        Decoded decoded = decode(&bits);
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_EQ(decoded.space, space);
        EXPECT_TRUE(same_pictures(expected_in(space, picture), decoded.picture));
    }
}

}  // namespace
