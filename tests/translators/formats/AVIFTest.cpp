// AVIF through the roster: files made by avifenc read as avifdec reads them (and,
// when lossless, as the picture they were made from), the writer's files read
// back and by avifdec, and the limits and broken files.

#include "FormatTestSupport.h"

using namespace test;

namespace {

// One file for avifenc to make. Its name also becomes the name of the PNG and AVIF scratch files,
// so two cases sharing a name in one process would write over each other.
struct ToolCase {
    const char* name;
    uint32 width, height;
    bool alpha;
    const char* options;    // avifenc's
    // 0 asks for the exact source picture and -1 for a mean difference under kLossyMeanError; -2
    // skips the source comparison, because a 4:0:0 file keeps no colour to compare.
    int tolerance;          // from the source picture
};

// Lossy files come within this of their source on average (AV1 at quantizer 10, or
// the writer's quality 90, with chroma subsampled, on a picture of noise and edges).
const double kLossyMeanError = 8.0;

// Hands back the path even when the tool fails: the EXPECT records the failure and the caller's
// decoding then stops the test. The source is filled first, so the caller can compare against it.
std::string encode_with_avifenc(const ToolCase& c, Picture* source)
{
    *source = detailed_picture(c.width, c.height, c.alpha);
    std::string png = write_png_file(*source, std::string(c.name) + ".png");
    std::string avif = scratch_path(std::string(c.name) + ".avif");
    EXPECT_TRUE(run_tool(std::string("avifenc -j 4 ") + c.options + " " + png + " " + avif));
    return avif;
}

Picture decoded_by_avifdec(const std::string& avif)
{
    // Named after the AVIF file, so each case keeps a reference of its own. Asking for depth 8
    // brings the 10-bit file down to the 8 bits the translator delivers.
    std::string png = avif + ".reference.png";
    EXPECT_TRUE(run_tool("avifdec --depth 8 " + avif + " " + png));
    return read_png_reference(png);
}

TEST(AVIF, FilesOfAvifencEqualAvifdecsDecoding)
{
    // The odd sides matter with subsampled chroma: 37 pixels across in 4:2:2 need 19 chroma
    // samples, the last one covering a single pixel column.
    const ToolCase cases[] = {
        {"lossless", 70, 45, false, "-l", 0},
        {"lossless-alpha", 33, 20, true, "-l", 0},
        {"lossy-420-bands", 150, 131, false, "-y 420 --min 10 --max 10", -1},
        {"lossy-422-odd", 37, 23, false, "-y 422 --min 10 --max 10", -1},
        {"lossy-10-bit", 64, 80, true, "-d 10 -y 444 --min 10 --max 10", -1},
        {"grey", 40, 30, false, "-y 400 --min 10 --max 10", -2},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        Picture source;
        std::string avif = encode_with_avifenc(c, &source);
        Decoded decoded = decode_file(avif);
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_EQ(decoded.mime, "image/avif");
        EXPECT_EQ(decoded.space, c.alpha ? B_RGBA32 : B_RGB32);
        // Exact even for lossy files: both sides decode the same bytes, so what the encoder lost
        // is lost in both and a difference comes from the decoding.
        EXPECT_TRUE(same_pictures(decoded_by_avifdec(avif), decoded.picture));
        if (c.tolerance == 0) {
            EXPECT_TRUE(same_pictures(source, decoded.picture));
        } else if (c.tolerance == -1) {
            EXPECT_LT(mean_difference(source, decoded.picture), kLossyMeanError);
        }
    }
}

TEST(AVIF, WrittenFilesReadBackAndAvifdecReadsThem)
{
    struct Case {
        const char* name;
        bool alpha;
        bool lossless;
        int32 quality;
    } cases[] = {
        {"written-lossless", true, true, 0},
        {"written-lossy", false, false, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture source = detailed_picture(61, 47, c.alpha);
        BMallocIO bits;
        write_bits_stream(source, c.alpha ? B_RGBA32 : B_RGB32, &bits);
        BMessage settings;
        settings.AddBool("lossless", c.lossless);
        settings.AddInt32("quality", c.quality);
        BMallocIO avif;
        ASSERT_EQ(encode_with("AVIF images", &bits, 'AVIF', &avif, &settings), B_OK);
        // avifdec is a program of its own and needs a file on disk, so the encoded stream is saved
        // before either decoder reads it.
        std::string path = scratch_path(std::string(c.name) + ".avif");
        write_file(path, bytes_of(avif));

        Decoded decoded = decode_file(path);
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_TRUE(same_pictures(decoded_by_avifdec(path), decoded.picture));
        if (c.lossless)
            EXPECT_TRUE(same_pictures(source, decoded.picture));
        else
            EXPECT_LT(mean_difference(source, decoded.picture), kLossyMeanError);
    }
}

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

TEST(AVIF, PicturesOverTheLimitAreRefusedAndBrokenFilesFail)
{
    Picture source;
    std::string avif = encode_with_avifenc({"limits", 200, 100, false, "-l", 0}, &source);
    std::vector<uint8> bytes = read_file(avif);

    BMessage small;
    // One byte less than the picture needs at four bytes a pixel: 200 * 100 * 4 is 80000, so the
    // limit is 79999. B_NO_COLOR_SPACE below shows that the refusal came before any bitmap was
    // made.
    small.AddInt64("max_picture_bytes", 200 * 100 * 4 - 1);
    Decoded refused = decode_bytes(bytes, &small);
    EXPECT_EQ(refused.status, B_NO_MEMORY);
    EXPECT_EQ(refused.space, B_NO_COLOR_SPACE);

    // Half the file, all but its last byte, and just its first 40 bytes. The cast gives the list a
    // single element type, which the loop needs to compile.
    for (size_t length : {bytes.size() / 2, bytes.size() - 1, (size_t)40}) {
        SCOPED_TRACE(length);
        Decoded cut_short = decode_bytes(cut(bytes, length));
        EXPECT_NE(cut_short.status, B_OK);
    }
}

TEST(AVIF, PalettePicturesAreGivenWhenAskedFor)
{
    Picture source;
    std::string avif = encode_with_avifenc({"cmap8", 20, 10, false, "-l", 0}, &source);
    BMessage ask;
    ask.AddInt32(B_TRANSLATOR_EXT_BITMAP_COLOR_SPACE, B_CMAP8);
    Decoded decoded = decode_file(avif, &ask);
    ASSERT_EQ(decoded.status, B_OK);
    EXPECT_EQ(decoded.space, B_CMAP8);
    // The file is lossless, so the palette reduction starts from exactly the source's colours and
    // can be compared without a tolerance.
    EXPECT_TRUE(same_pictures(expected_in(B_CMAP8, source), decoded.picture));
}

}  // namespace
