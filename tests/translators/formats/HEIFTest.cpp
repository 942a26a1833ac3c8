// HEIF through the roster: HEIC files made by heif-enc read as heif-convert reads
// them (and, when lossless, as the picture they were made from), the writer's files
// read back and by heif-convert, and the limits and broken files.

#include "FormatTestSupport.h"

using namespace test;

namespace {

// Lossy files come within this of their source on average (HEVC at quality 90 with
// chroma subsampled, on a picture of noise and edges).
const double kLossyMeanError = 8.0;

Picture decoded_by_heif_convert(const std::string& heic)
{
    std::string png = heic + ".reference.png";
    EXPECT_TRUE(run_tool("heif-convert " + heic + " " + png));
    return read_png_reference(png);
}

std::string encode_with_heif_enc(const std::string& name, const Picture& source, const std::string& options)
{
    std::string png = write_png_file(source, name + ".png");
    std::string heic = scratch_path(name + ".heic");
    EXPECT_TRUE(run_tool("heif-enc " + options + " -o " + heic + " " + png));
    return heic;
}

TEST(HEIF, FilesOfHeifEncEqualHeifConvertsDecoding)
{
    struct Case {
        const char* name;
        uint32 width, height;
        bool alpha;
        const char* options;
    } cases[] = {
        {"lossy", 150, 131, false, "-q 90"},
        {"lossy-alpha-odd", 37, 23, true, "-q 90"},
        {"lossy-444", 64, 48, false, "-q 90 -p chroma=444"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture source = detailed_picture(c.width, c.height, c.alpha);
        std::string heic = encode_with_heif_enc(c.name, source, c.options);
        Decoded decoded = decode_file(heic);
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_EQ(decoded.mime, "image/heic");
        EXPECT_EQ(decoded.space, c.alpha ? B_RGBA32 : B_RGB32);
        EXPECT_TRUE(same_pictures(decoded_by_heif_convert(heic), decoded.picture));
        EXPECT_LT(mean_difference(source, decoded.picture), kLossyMeanError);
    }
}

TEST(HEIF, WrittenFilesReadBackAndHeifConvertReadsThem)
{
    struct Case {
        const char* name;
        uint32 width, height;
        bool alpha;
        bool lossless;
    } cases[] = {
        {"written-lossless", 61, 47, false, true},
        {"written-lossless-alpha", 40, 32, true, true},
        {"written-lossy", 64, 48, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture source = detailed_picture(c.width, c.height, c.alpha);
        BMallocIO bits;
        write_bits_stream(source, c.alpha ? B_RGBA32 : B_RGB32, &bits);
        BMessage settings;
        settings.AddBool("lossless", c.lossless);
        settings.AddInt32("quality", 90);
        BMallocIO heic;
        ASSERT_EQ(encode_with("HEIF images", &bits, 'HEIC', &heic, &settings), B_OK);
        std::string path = scratch_path(std::string(c.name) + ".heic");
        write_file(path, bytes_of(heic));

        Decoded decoded = decode_file(path);
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_EQ(decoded.mime, "image/heic");
        EXPECT_TRUE(same_pictures(decoded_by_heif_convert(path), decoded.picture));
        if (c.lossless) {
            EXPECT_TRUE(same_pictures(source, decoded.picture));
        } else {
            EXPECT_LT(mean_difference(source, decoded.picture), kLossyMeanError);
        }
    }
}

TEST(HEIF, AVIFFilesAreLeftToTheAVIFTranslator)
{
    Picture source = detailed_picture(32, 32);
    std::string avif = scratch_path("for-avif.avif");
    ASSERT_TRUE(run_tool("heif-enc -A -q 90 -o " + avif + " " + write_png_file(source, "for-avif.png")));
    Decoded decoded = decode_file(avif);
    ASSERT_EQ(decoded.status, B_OK);
    EXPECT_EQ(decoded.mime, "image/avif");
    EXPECT_EQ(decoded.format, "AVIF image");
}

// Files found by fuzzing, whose grids and HEVC parameters claim other sides than
// their size boxes: libheif would take gigabytes (or crash) on them; they are
// refused before it decodes anything.
TEST(HEIF, SizesThatContradictEachOtherAreRefusedBeforeDecoding)
{
    for (const char* file : {"940-bytes-that-take-4-gib-and-9-s", "alpha-tiles-that-take-2-gib-and-3-s",
                             "grid-that-crashes-libheif-after-9-gib"}) {
        SCOPED_TRACE(file);
        Decoded decoded = decode_file(std::string(VISTREL_SOURCE_DIR) + "/tests/hardening/crashers/heif_read/" + file);
        EXPECT_TRUE(decoded.status == B_NO_MEMORY || decoded.status == B_ILLEGAL_DATA) << decoded.status;
        EXPECT_EQ(decoded.space, B_NO_COLOR_SPACE);
    }
}

TEST(HEIF, PicturesOverTheLimitAreRefusedAndBrokenFilesFail)
{
    std::string heic = encode_with_heif_enc("limits", detailed_picture(200, 100), "-q 50");
    std::vector<uint8> bytes = read_file(heic);

    BMessage small;
    small.AddInt64("max_picture_bytes", 200 * 100 * 4 - 1);
    Decoded refused = decode_bytes(bytes, &small);
    EXPECT_EQ(refused.status, B_NO_MEMORY);
    EXPECT_EQ(refused.space, B_NO_COLOR_SPACE);

    for (size_t length : {bytes.size() / 2, bytes.size() - 1, (size_t)40}) {
        SCOPED_TRACE(length);
        EXPECT_NE(decode_bytes(cut(bytes, length)).status, B_OK);
    }
}

}  // namespace
