// JPEG XL through the roster: files made by cjxl read as djxl reads them (and,
// when lossless, as the picture they were made from), rows going out as libjxl
// finishes them, the writer's files read back and by djxl, and the limits and
// broken files.

#include "FormatTestSupport.h"
#include "TranslatorRoster.h"

using namespace test;

namespace {

// Lossy files come within this of their source on average (distance 1, on a
// picture of noise and edges).
const double kLossyMeanError = 6.0;
// libjxl's lossy output and djxl's may round a level apart.
const int kLossyReferenceTolerance = 1;

Picture decoded_by_djxl(const std::string& jxl)
{
    std::string png = jxl + ".reference.png";
    EXPECT_TRUE(run_tool("djxl " + jxl + " " + png));
    return read_png_reference(png);
}

std::string encode_with_cjxl(const std::string& name, const Picture& source, const std::string& options)
{
    std::string png = write_png_file(source, name + ".png");
    std::string jxl = scratch_path(name + ".jxl");
    EXPECT_TRUE(run_tool("cjxl " + options + " " + png + " " + jxl));
    return jxl;
}

TEST(JXL, FilesOfCjxlEqualDjxlsDecoding)
{
    struct Case {
        const char* name;
        uint32 width, height;
        bool alpha;
        const char* options;
        bool lossless;
    } cases[] = {
        {"lossless", 70, 45, false, "-d 0 -e 3", true},
        {"lossless-alpha-groups", 300, 270, true, "-d 0 -e 2", true},
        {"lossy", 150, 131, false, "-d 1 -e 3", false},
        {"lossy-alpha-container", 37, 23, true, "-d 1 -e 3 --container=1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture source = detailed_picture(c.width, c.height, c.alpha);
        std::string jxl = encode_with_cjxl(c.name, source, c.options);
        Decoded decoded = decode_file(jxl);
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_EQ(decoded.mime, "image/jxl");
        EXPECT_EQ(decoded.space, c.alpha ? B_RGBA32 : B_RGB32);
        EXPECT_TRUE(same_pictures(decoded_by_djxl(jxl), decoded.picture, c.lossless ? 0 : kLossyReferenceTolerance));
        if (c.lossless) {
            EXPECT_TRUE(same_pictures(source, decoded.picture));
        } else {
            EXPECT_LT(mean_difference(source, decoded.picture), kLossyMeanError);
        }
    }
}

// Rows go out in bands as libjxl renders them, each band where it belongs.
TEST(JXL, RowsGoOutInBandsAsLibjxlRendersThem)
{
    Picture source = detailed_picture(300, 1100);
    std::vector<uint8> bytes = read_file(encode_with_cjxl("rows", source, "-d 0 -e 1"));
    BMemoryIO file(bytes.data(), bytes.size());
    RecordingStream recorded;
    translator_info info;
    ASSERT_EQ(roster()->Identify(&file, NULL, &info), B_OK);
    ASSERT_EQ(roster()->Translate(&file, &info, NULL, &recorded, B_TRANSLATOR_BITMAP), B_OK);
    size_t rowBytes = 300 * 4;
    ASSERT_GT(recorded.writes.size(), 1100 / 64u);
    off_t expected = 32;
    for (size_t i = 1; i < recorded.writes.size(); i++) {
        EXPECT_EQ(recorded.writes[i].position, expected);
        EXPECT_EQ(recorded.writes[i].size % rowBytes, 0u);
        expected += (off_t)recorded.writes[i].size;
    }
    EXPECT_EQ(expected, (off_t)(32 + rowBytes * 1100));
}

// A source that cannot tell its length, as a pipe: refuses to seek to its end.
class UnsizedStream : public BMemoryIO {
public:
    explicit UnsizedStream(const std::vector<uint8>& bytes) : BMemoryIO(bytes.data(), bytes.size()) {}

    off_t Seek(off_t position, uint32 mode) override
    {
        return mode == SEEK_END ? (off_t)B_NOT_ALLOWED : BMemoryIO::Seek(position, mode);
    }
};

// Such a file goes to libjxl in pieces (of a megabyte) and reads as a whole one
// does; cut short, it fails.
TEST(JXL, AStreamOfUnknownLengthIsReadInPieces)
{
    Picture source = detailed_picture(1500, 1400);
    std::vector<uint8> bytes = read_file(encode_with_cjxl("pieces", source, "-d 0 -e 1"));
    ASSERT_GT(bytes.size(), (size_t)1 << 20);   // more than one piece

    UnsizedStream unsized(bytes);
    Decoded decoded = decode(&unsized);
    ASSERT_EQ(decoded.status, B_OK);
    EXPECT_TRUE(same_pictures(source, decoded.picture));

    std::vector<uint8> cutBytes = cut(bytes, bytes.size() * 3 / 4);
    UnsizedStream cutShort(cutBytes);
    EXPECT_EQ(decode(&cutShort).status, B_ILLEGAL_DATA);
}

TEST(JXL, WrittenFilesReadBackAndDjxlReadsThem)
{
    struct Case {
        const char* name;
        bool alpha;
        bool lossless;
    } cases[] = {
        {"written-lossless", true, true},
        {"written-lossy", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture source = detailed_picture(61, 47, c.alpha);
        BMallocIO bits;
        write_bits_stream(source, c.alpha ? B_RGBA32 : B_RGB32, &bits);
        BMessage settings;
        settings.AddBool("lossless", c.lossless);
        settings.AddInt32("quality", 90);
        settings.AddInt32("effort", 3);
        BMallocIO jxl;
        ASSERT_EQ(encode_with("JPEG XL images", &bits, 'JXL ', &jxl, &settings), B_OK);
        std::string path = scratch_path(std::string(c.name) + ".jxl");
        write_file(path, bytes_of(jxl));

        Decoded decoded = decode_file(path);
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_TRUE(same_pictures(decoded_by_djxl(path), decoded.picture, c.lossless ? 0 : kLossyReferenceTolerance));
        if (c.lossless) {
            EXPECT_TRUE(same_pictures(source, decoded.picture));
        } else {
            EXPECT_LT(mean_difference(source, decoded.picture), kLossyMeanError);
        }
    }
}

TEST(JXL, PicturesOverTheLimitAreRefusedAndBrokenFilesFail)
{
    std::vector<uint8> bytes = read_file(encode_with_cjxl("limits", detailed_picture(200, 100), "-d 1 -e 3"));

    BMessage small;
    small.AddInt64("max_picture_bytes", 200 * 100 * 4 - 1);
    Decoded refused = decode_bytes(bytes, &small);
    EXPECT_EQ(refused.status, B_NO_MEMORY);
    EXPECT_EQ(refused.space, B_NO_COLOR_SPACE);

    for (size_t length : {bytes.size() / 2, bytes.size() - 1, (size_t)12}) {
        SCOPED_TRACE(length);
        EXPECT_NE(decode_bytes(cut(bytes, length)).status, B_OK);
    }
}

// A lossy file cut short shows what libjxl renders of the part it had: the picture
// in coarse blocks where its detail is missing, near the whole one.
TEST(JXL, AFileCutShortShowsWhatItHeld)
{
    Picture source = detailed_picture(600, 400);
    std::vector<uint8> bytes = read_file(encode_with_cjxl("cut", source, "-d 1 -e 3"));
    Decoded cut_short = decode_bytes(cut(bytes, bytes.size() * 3 / 4));
    EXPECT_EQ(cut_short.status, B_ILLEGAL_DATA);
    ASSERT_EQ(cut_short.space, B_RGB32);
    EXPECT_LT(mean_difference(source, cut_short.picture), 20.0);
}

}  // namespace
