// The JPEG XL writer at the edges of what libjxl takes: the smallest pictures at
// the highest efforts, which libjxl's lossless encoder can abort the process on,
// and pictures too big for libjxl to hold as one frame, which go out as tiles.

#include <cstdlib>

#include "FormatTestSupport.h"

using namespace test;

namespace {

const char* kJXLTranslator = "JPEG XL images";
const uint32 kJXLType = 'JXL ';

BMessage writer_settings(bool lossless, int32 effort, int64 maxPictureBytes = 0, int32 quality = 90)
{
    BMessage settings;
    settings.AddBool("lossless", lossless);
    settings.AddInt32("quality", quality);
    settings.AddInt32("effort", effort);
    if (maxPictureBytes > 0)
        settings.AddInt64("max_picture_bytes", maxPictureBytes);
    return settings;
}

Picture flat_picture(uint32 width, uint32 height, Pixel colour)
{
    Picture picture(width, height);
    for (Pixel& p : picture.pixels)
        p = colour;
    return picture;
}

// Writes picture through the translator and reads the file back through the roster.
Decoded write_and_read_back(const Picture& picture, color_space space, BMessage settings)
{
    BMallocIO bits;
    write_bits_stream(picture, space, &bits);
    bits.Seek(0, SEEK_SET);
    BMallocIO jxl;
    Decoded decoded;
    decoded.status = encode_with(kJXLTranslator, &bits, kJXLType, &jxl, &settings);
    if (decoded.status != B_OK)
        return decoded;
    return decode_bytes(bytes_of(jxl));
}

// libjxl 0.7 at efforts 8 and 9 aborts the process on small pictures: lossless grey
// ones of up to 96 pixels (flat ones of any shape), lossy flat ones of about a
// thousand pixels. They must be written and read back (exactly when lossless). Each
// runs in a child process, so an abort fails the case and the suite goes on.
TEST(JXLWriterDeathTest, TinyPicturesAtTheHighestEffortsAreWritten)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        uint32 width, height;
        Pixel colour;
        bool lossless;
    } cases[] = {
        {1, 1, {255, 255, 255, 255}, true},    {1, 96, {128, 128, 128, 255}, true},
        {96, 1, {200, 200, 200, 255}, true},   {8, 12, {255, 255, 255, 255}, true},
        {39, 23, {255, 255, 255, 255}, false}, {80, 16, {255, 255, 255, 255}, false},
    };
    for (const auto& c : cases) {
        for (int32 effort : {8, 9}) {
            SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << (c.lossless ? " lossless" : " lossy")
                                              << " effort " << effort);
            Picture source = flat_picture(c.width, c.height, c.colour);
            color_space space = c.colour.a == 255 ? B_RGB32 : B_RGBA32;
            EXPECT_EXIT(
                {
                    Decoded decoded = write_and_read_back(source, space, writer_settings(c.lossless, effort));
                    bool same =
                        decoded.status == B_OK
                        && (c.lossless ? same_pictures(source, decoded.picture)
                                       : decoded.picture.width == c.width && decoded.picture.height == c.height);
                    std::exit(same ? 0 : 1);
                },
                ::testing::ExitedWithCode(0), "");
        }
    }
}

// Pictures whose frame would pass the limit go out in tiles that read back as the
// one picture: exactly when lossless, with alpha, with tiles cut at the right and
// bottom edges. A lowered limit makes tiles of pictures that stay quick to encode.
TEST(JXLWriter, PicturesTooBigForOneFrameAreWrittenInTiles)
{
    struct Case {
        const char* name;
        uint32 width, height;
        bool alpha;
        bool lossless;
        int64 limit;
    } cases[] = {
        {"lossless tiles with alpha and cut edges", 1300, 1100, true, true, 40 << 20},
        {"lossy tiles", 2100, 700, false, false, 40 << 20},
        {"lossless tiles of one group", 700, 600, false, true, 12 << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture source = detailed_picture(c.width, c.height, c.alpha);
        Decoded decoded =
            write_and_read_back(source, c.alpha ? B_RGBA32 : B_RGB32, writer_settings(c.lossless, 3, c.limit));
        ASSERT_EQ(decoded.status, B_OK);
        ASSERT_EQ(decoded.picture.width, c.width);
        ASSERT_EQ(decoded.picture.height, c.height);
        if (c.lossless)
            EXPECT_TRUE(same_pictures(source, decoded.picture));
        else
            EXPECT_LT(mean_difference(source, decoded.picture), 6.0);
    }
}

// 48 megapixels at the default limit (libjxl would need about 3 GiB for it as one
// frame), at a low effort that tiles as the default one does but is quicker.
TEST(JXLWriterLarge, APictureOfFortyEightMegapixelsIsWritten)
{
    Picture source = detailed_picture(8000, 6000);
    Decoded decoded = write_and_read_back(source, B_RGB32, writer_settings(false, 3));
    ASSERT_EQ(decoded.status, B_OK);
    ASSERT_EQ(decoded.picture.width, 8000u);
    ASSERT_EQ(decoded.picture.height, 6000u);
    EXPECT_LT(mean_difference(source, decoded.picture), 6.0);
}

// The lowest qualities ask for distances past libjxl's largest (25), which it
// refuses: they are written at that distance, smaller than at a high quality.
TEST(JXLWriter, TheLowestQualitiesWriteTheSmallestFiles)
{
    Picture source = detailed_picture(256, 256);
    size_t sizes[2];
    int32 qualities[2] = {0, 90};
    for (int i = 0; i < 2; i++) {
        BMallocIO bits;
        write_bits_stream(source, B_RGB32, &bits);
        bits.Seek(0, SEEK_SET);
        BMallocIO jxl;
        BMessage settings = writer_settings(false, 3, 0, qualities[i]);
        ASSERT_EQ(B_OK, encode_with(kJXLTranslator, &bits, kJXLType, &jxl, &settings));
        sizes[i] = jxl.BufferLength();
    }
    EXPECT_LT(sizes[0] * 4, sizes[1]) << "quality 0 wrote " << sizes[0] << " bytes, 90 wrote " << sizes[1];
}

// A limit too small even for the smallest tiles is refused, not overrun.
TEST(JXLWriter, ALimitBelowTheSmallestTileIsRefused)
{
    Picture source = detailed_picture(600, 300);
    EXPECT_EQ(write_and_read_back(source, B_RGB32, writer_settings(false, 3, 4 << 20)).status, B_NO_MEMORY);
}

}  // namespace
