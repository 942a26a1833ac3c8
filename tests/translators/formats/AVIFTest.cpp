// AVIF through the roster: avifenc's files read as avifdec reads them, the
// writer's files read back and by avifdec, the limits and broken files (the tests
// every newer codec shares, CodecToolTest.h), and what only AVIF does.

#include "CodecToolTest.h"

using namespace test;

namespace {

std::string avifenc(const std::string& options, const std::string& png, const std::string& avif)
{
    return "avifenc -j 4 " + options + " " + png + " " + avif;
}

std::string avifdec(const std::string& avif, const std::string& png)
{
    return "avifdec --depth 8 " + avif + " " + png;
}

// Lossy files come within 8 of their source on average (AV1 at quantizer 10, or
// the writer's quality 90, with chroma subsampled, on a picture of noise and edges).
const Codec kAVIF = {
    "AVIF",
    "AVIF images",
    'AVIF',
    ".avif",
    "image/avif",
    avifenc,
    avifdec,
    8.0,
    0,
    0,
    {
        {"lossless", 70, 45, false, "-l", SourceCheck::kExact},
        {"lossless-alpha", 33, 20, true, "-l", SourceCheck::kExact},
        {"lossy-420-bands", 150, 131, false, "-y 420 --min 10 --max 10", SourceCheck::kNear},
        {"lossy-422-odd", 37, 23, false, "-y 422 --min 10 --max 10", SourceCheck::kNear},
        {"lossy-10-bit", 64, 80, true, "-d 10 -y 444 --min 10 --max 10", SourceCheck::kNear},
        {"grey", 40, 30, false, "-y 400 --min 10 --max 10", SourceCheck::kNone},
    },
    {
        {"written-lossless", 61, 47, true, true, 0},
        {"written-lossy", 61, 47, false, false, 90},
    },
    "-l",
    40,
};

INSTANTIATE_CODEC_TOOL_TESTS(kAVIF);

TEST(AVIF, LowerQualityMakesSmallerFiles)
{
    Picture source = detailed_picture(96, 96);
    size_t sizes[2];
    int32 qualities[2] = {90, 30};
    for (int i = 0; i < 2; i++) {
        // A fresh stream of the same picture each round, so quality is the one thing that differs
        // between the two sizes.
        BMallocIO bits;
        write_bits_stream(source, B_RGB32, &bits);
        BMessage settings;
        settings.AddInt32("quality", qualities[i]);
        BMallocIO avif;
        ASSERT_EQ(encode_with("AVIF images", &bits, 'AVIF', &avif, &settings), B_OK);
        sizes[i] = avif.BufferLength();
    }
    EXPECT_LT(sizes[1], sizes[0]);
}

TEST(AVIF, PalettePicturesAreGivenWhenAskedFor)
{
    Picture source = detailed_picture(20, 10);
    std::string avif = made_by_encoder(kAVIF, "cmap8", source, "-l");
    BMessage ask;
    ask.AddInt32(B_TRANSLATOR_EXT_BITMAP_COLOR_SPACE, B_CMAP8);
    Decoded decoded = decode_file(avif, &ask);
    ASSERT_EQ(decoded.status, B_OK);
    EXPECT_EQ(decoded.space, B_CMAP8);
    EXPECT_TRUE(same_pictures(expected_in(B_CMAP8, source), decoded.picture));
}

}  // namespace
