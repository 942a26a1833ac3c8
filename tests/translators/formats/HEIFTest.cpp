// HEIF through the roster: HEIC files of heif-enc read as heif-convert reads them,
// the writer's files read back and by heif-convert, the limits and broken files
// (the tests every newer codec shares, CodecToolTest.h), and what only HEIF does.

#include "CodecToolTest.h"

using namespace test;

namespace {

std::string heif_enc(const std::string& options, const std::string& png, const std::string& heic)
{
    return "heif-enc " + options + " -o " + heic + " " + png;
}

std::string heif_convert(const std::string& heic, const std::string& png)
{
    return "heif-convert " + heic + " " + png;
}

// Lossy files come within 8 of their source on average (HEVC at quality 90 with
// chroma subsampled, on a picture of noise and edges).
const Codec kHEIF = {
    "HEIF",
    "HEIF images",
    'HEIC',
    ".heic",
    "image/heic",
    heif_enc,
    heif_convert,
    8.0,
    0,
    0,
    {
        {"lossy", 150, 131, false, "-q 90", SourceCheck::kNear},
        {"lossy-alpha-odd", 37, 23, true, "-q 90", SourceCheck::kNear},
        {"lossy-444", 64, 48, false, "-q 90 -p chroma=444", SourceCheck::kNear},
    },
    {
        {"written-lossless", 61, 47, false, true, 90},
        {"written-lossless-alpha", 40, 32, true, true, 90},
        {"written-lossy", 64, 48, false, false, 90},
    },
    "-q 50",
    40,
};

INSTANTIATE_CODEC_TOOL_TESTS(kHEIF);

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

}  // namespace
