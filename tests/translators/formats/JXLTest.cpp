// JPEG XL through the roster: cjxl's files read as djxl reads them, the writer's
// files read back and by djxl, the limits and broken files (the tests every newer
// codec shares, CodecToolTest.h), and what only JPEG XL does: rows going out as
// libjxl finishes them, streams of unknown length, files cut short.

#include "CodecToolTest.h"
#include "TranslatorRoster.h"

using namespace test;

namespace {

std::string cjxl(const std::string& options, const std::string& png, const std::string& jxl)
{
    return "cjxl " + options + " " + png + " " + jxl;
}

std::string djxl(const std::string& jxl, const std::string& png)
{
    return "djxl " + jxl + " " + png;
}

// Lossy files come within 6 of their source on average (distance 1, on a picture
// of noise and edges); libjxl's lossy output and djxl's may round a level apart.
const Codec kJXL = {
    "JXL",
    "JPEG XL images",
    'JXL ',
    ".jxl",
    "image/jxl",
    cjxl,
    djxl,
    6.0,
    1,
    3,
    {
        {"lossless", 70, 45, false, "-d 0 -e 3", SourceCheck::kExact},
        {"lossless-alpha-groups", 300, 270, true, "-d 0 -e 2", SourceCheck::kExact},
        {"lossy", 150, 131, false, "-d 1 -e 3", SourceCheck::kNear},
        {"lossy-alpha-container", 37, 23, true, "-d 1 -e 3 --container=1", SourceCheck::kNear},
    },
    {
        {"written-lossless", 61, 47, true, true, 90},
        {"written-lossy", 61, 47, false, false, 90},
    },
    "-d 1 -e 3",
    12,
};

INSTANTIATE_CODEC_TOOL_TESTS(kJXL);

// Rows go out in bands as libjxl renders them, each band where it belongs.
TEST(JXL, RowsGoOutInBandsAsLibjxlRendersThem)
{
    Picture source = detailed_picture(300, 1100);
    std::vector<uint8> bytes = read_file(made_by_encoder(kJXL, "rows", source, "-d 0 -e 1"));
    BMemoryIO file(bytes.data(), bytes.size());
    RecordingStream recorded;
    translator_info info;
    ASSERT_EQ(roster()->Identify(&file, nullptr, &info), B_OK);
    ASSERT_EQ(roster()->Translate(&file, &info, nullptr, &recorded, B_TRANSLATOR_BITMAP), B_OK);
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
    std::vector<uint8> bytes = read_file(made_by_encoder(kJXL, "pieces", source, "-d 0 -e 1"));
    ASSERT_GT(bytes.size(), (size_t)1 << 20);  // more than one piece

    UnsizedStream unsized(bytes);
    Decoded decoded = decode(&unsized);
    ASSERT_EQ(decoded.status, B_OK);
    EXPECT_TRUE(same_pictures(source, decoded.picture));

    std::vector<uint8> cutBytes = cut(bytes, bytes.size() * 3 / 4);
    UnsizedStream cutShort(cutBytes);
    EXPECT_EQ(decode(&cutShort).status, B_ILLEGAL_DATA);
}

// A lossy file cut short shows what libjxl renders of the part it had: the picture
// in coarse blocks where its detail is missing, near the whole one.
TEST(JXL, AFileCutShortShowsWhatItHeld)
{
    Picture source = detailed_picture(600, 400);
    std::vector<uint8> bytes = read_file(made_by_encoder(kJXL, "cut", source, "-d 1 -e 3"));
    Decoded cut_short = decode_bytes(cut(bytes, bytes.size() * 3 / 4));
    EXPECT_EQ(cut_short.status, B_ILLEGAL_DATA);
    ASSERT_EQ(cut_short.space, B_RGB32);
    EXPECT_LT(mean_difference(source, cut_short.picture), 20.0);
}

}  // namespace
