/*
 * Checks one codec's translator, described by the `Codec` the test is run with, against that
 * codec's own command line tools. Pictures pass through PNG files both ways: the source goes to
 * the encoder as PNG, and the decoder's PNG becomes the reference for what the translator reads.
 * Each test walks a list of cases or lengths and names the current one with a trace, so a failure
 * tells which of them it came from.
 */
#include "CodecToolTest.h"

namespace test {

std::string made_by_encoder(const Codec& codec, const std::string& name, const Picture& source,
                            const std::string& options)
{
    std::string png = write_png_file(source, name + ".png");
    std::string file = scratch_path(name + codec.suffix);
    // A failed tool is recorded without leaving the function, since a function that returns a
    // value can't use ASSERT; the path comes back either way.
    EXPECT_TRUE(run_tool(codec.encodeCommand(options, png, file)));
    return file;
}

Picture decoded_by_decoder(const Codec& codec, const std::string& file)
{
    std::string png = file + ".reference.png";
    EXPECT_TRUE(run_tool(codec.decodeCommand(file, png)));
    return read_png_reference(png);
}

namespace {

void ExpectNearSource(const Codec& codec, const Picture& source, const Picture& decoded, bool exact)
{
    if (exact)
        EXPECT_TRUE(same_pictures(source, decoded));
    else
        EXPECT_LT(mean_difference(source, decoded), codec.lossyMeanError);
}

TEST_P(CodecToolTest, FilesOfTheEncoderEqualTheDecodersDecoding)
{
    const Codec& codec = *GetParam();
    for (const ToolFileCase& c : codec.toolFiles) {
        SCOPED_TRACE(c.name);
        Picture source = detailed_picture(c.width, c.height, c.alpha);
        std::string file = made_by_encoder(codec, c.name, source, c.options);
        Decoded decoded = decode_file(file);
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_EQ(decoded.mime, codec.mime);
        EXPECT_EQ(decoded.space, c.alpha ? B_RGBA32 : B_RGB32);
        // Only an exact case must match the decoder to the level; kNear and kNone cases both get
        // the codec's rounding tolerance.
        int tolerance = c.check == SourceCheck::kExact ? 0 : codec.lossyReferenceTolerance;
        EXPECT_TRUE(same_pictures(decoded_by_decoder(codec, file), decoded.picture, tolerance));
        if (c.check != SourceCheck::kNone)
            ExpectNearSource(codec, source, decoded.picture, c.check == SourceCheck::kExact);
    }
}

TEST_P(CodecToolTest, WrittenFilesReadBackAndTheDecoderReadsThem)
{
    const Codec& codec = *GetParam();
    for (const WrittenFileCase& c : codec.writtenFiles) {
        SCOPED_TRACE(c.name);
        Picture source = detailed_picture(c.width, c.height, c.alpha);
        BMallocIO bits;
        write_bits_stream(source, c.alpha ? B_RGBA32 : B_RGB32, &bits);
        BMessage settings;
        settings.AddBool("lossless", c.lossless);
        settings.AddInt32("quality", c.quality);
        if (codec.effort != 0)
            settings.AddInt32("effort", codec.effort);
        BMallocIO written;
        ASSERT_EQ(encode_with(codec.translator, &bits, codec.type, &written, &settings), B_OK);
        std::string path = scratch_path(std::string(c.name) + codec.suffix);
        write_file(path, bytes_of(written));

        Decoded decoded = decode_file(path);
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_EQ(decoded.mime, codec.mime);
        int tolerance = c.lossless ? 0 : codec.lossyReferenceTolerance;
        EXPECT_TRUE(same_pictures(decoded_by_decoder(codec, path), decoded.picture, tolerance));
        ExpectNearSource(codec, source, decoded.picture, c.lossless);
    }
}

TEST_P(CodecToolTest, PicturesOverTheLimitAreRefusedAndBrokenFilesFail)
{
    const Codec& codec = *GetParam();
    std::vector<uint8> bytes =
        read_file(made_by_encoder(codec, "limits", detailed_picture(200, 100), codec.limitOptions));

    BMessage small;
    // The picture takes 200 * 100 * 4 = 80000 bytes at four bytes a pixel, so a limit of 79999 is
    // the largest that must still refuse it.
    small.AddInt64("max_picture_bytes", 200 * 100 * 4 - 1);
    Decoded refused = decode_bytes(bytes, &small);
    EXPECT_EQ(refused.status, B_NO_MEMORY);
    EXPECT_EQ(refused.space, B_NO_COLOR_SPACE);

    // The cut of a single byte is the strictest: even a file that lacks only its end must not be
    // reported as B_OK.
    for (size_t length : {bytes.size() / 2, bytes.size() - 1, codec.shortestCut}) {
        SCOPED_TRACE(length);
        EXPECT_NE(decode_bytes(cut(bytes, length)).status, B_OK);
    }
}

}  // namespace

}  // namespace test
