// Colour profiles: every reader that finds a description of its file's colours (an
// ICC profile in JPEG, PNG, TIFF, WebP, AVIF, HEIF or JPEG XL; PNG's gAMA and
// cHRM; AV1's colour code points) delivers the sRGB colours Little CMS computes
// from the colours as stored, within a level; with the setting off, the colours
// as stored.

#include <stdio.h>

#include <jpeglib.h>

#include "FixtureWriters.h"
#include "FormatTestSupport.h"
#include "TranslatorRoster.h"

using namespace test;

namespace {

// The conversion's tables and Little CMS's own transform round a level apart at most.
const int kLevel = 1;

BMessage as_stored()
{
    return settings_message({{"convert_profiles", false}});
}

// Saturated colours, where profiles differ most, and the detailed picture's.
Picture colourful_picture()
{
    Picture picture = detailed_picture(64, 48);
    const Pixel strong[] = {{0, 255, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    for (uint32 y = 0; y < 8; y++)
        for (uint32 x = 0; x < picture.width; x++)
            picture.At(x, y) = strong[x / 16];
    return picture;
}

// Decodes bytes as stored and converted, and holds the converted picture against
// Little CMS's conversion of the stored one.
void expect_converted_by(const std::vector<uint8>& file, const std::vector<uint8>& profile)
{
    BMessage stored = as_stored();
    Decoded raw = decode_bytes(file, &stored);
    Decoded converted = decode_bytes(file);
    ASSERT_EQ(raw.status, B_OK);
    ASSERT_EQ(converted.status, B_OK);
    EXPECT_TRUE(same_pictures(converted_by_lcms(raw.picture, profile), converted.picture, kLevel));
    EXPECT_GT(largest_difference(raw.picture, converted.picture), 8) << "nothing was converted";
}

TEST(ColorProfiles, AJPEGWithAnAdobeRGBProfileGivesTheColoursLittleCMSComputes)
{
    JPEGFixture fixture;
    fixture.icc = adobe_rgb_profile();
    expect_converted_by(jpeg_file(colourful_picture(), fixture), fixture.icc);
    // Wide enough that each batch of rows is shared among the worker threads.
    expect_converted_by(jpeg_file(detailed_picture(2000, 64), fixture), fixture.icc);
}

// A JPEG's batches of rows convert on the workers while the next ones decode:
// however its rows go out (in passes, mirrored, upside down, turned, through
// every one of the decoder's buffers many times over) they come out converted.
TEST(ColorProfiles, AJPEGConvertsEveryBatchHoweverItsRowsGoOut)
{
    Picture picture = detailed_picture(300, 200);
    JPEGFixture progressive;
    progressive.icc = adobe_rgb_profile();
    progressive.progressive = true;
    expect_converted_by(jpeg_file(picture, progressive), progressive.icc);

    BMessage storedOrientation = settings_message({{"apply_orientation", false}});
    for (int orientation : {2, 3, 4, 6}) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        JPEGFixture fixture;
        fixture.icc = progressive.icc;
        fixture.orientation = orientation;
        std::vector<uint8> file = jpeg_file(picture, fixture);
        Decoded stored = decode_bytes(file, &storedOrientation);
        Decoded upright = decode_bytes(file);
        ASSERT_EQ(stored.status, B_OK);
        ASSERT_EQ(upright.status, B_OK);
        EXPECT_TRUE(same_pictures(oriented(stored.picture, orientation), upright.picture));
        expect_converted_by(file, fixture.icc);
    }
}

// Converted rows still stream: a batch at a time, top to bottom, as they decode.
TEST(ColorProfiles, AJPEGsConvertedRowsArriveABatchAtATimeTopToBottom)
{
    const uint32 width = 300, height = 200;
    const off_t headerSize = 32, rowBytes = width * 4;
    JPEGFixture fixture;
    fixture.icc = adobe_rgb_profile();
    std::vector<uint8> file = jpeg_file(detailed_picture(width, height), fixture);
    BMemoryIO source(file.data(), file.size());
    RecordingStream stream;
    ASSERT_EQ(roster()->Translate(&source, NULL, NULL, &stream, B_TRANSLATOR_BITMAP), B_OK);
    ASSERT_GE(stream.writes.size(), 1u + height / 16);
    off_t next = headerSize;
    for (size_t i = 1; i < stream.writes.size(); i++) {
        EXPECT_EQ(stream.writes[i].position, next);
        EXPECT_LE(stream.writes[i].size, (size_t)(16 * rowBytes));
        next = stream.writes[i].position + (off_t)stream.writes[i].size;
    }
    EXPECT_EQ(next, headerSize + rowBytes * height);
}

// The batches still converting when the data ends go out too.
TEST(ColorProfiles, AJPEGCutShortDeliversEveryRowItDecodedConverted)
{
    JPEGFixture fixture;
    fixture.icc = adobe_rgb_profile();
    std::vector<uint8> file = jpeg_file(detailed_picture(300, 200), fixture);
    file.resize(file.size() * 2 / 3);
    BMessage stored = as_stored();
    Decoded raw = decode_bytes(file, &stored);
    Decoded converted = decode_bytes(file);
    EXPECT_EQ(raw.status, B_ILLEGAL_DATA);
    EXPECT_EQ(converted.status, B_ILLEGAL_DATA);
    ASSERT_EQ(converted.picture.height, 200u);
    // Rows past the cut are as the bitmap was made in both, and convert to themselves.
    EXPECT_TRUE(same_pictures(converted_by_lcms(raw.picture, fixture.icc), converted.picture, kLevel));
    EXPECT_GT(largest_difference(raw.picture, converted.picture), 8) << "nothing was converted";
}

TEST(ColorProfiles, EveryReaderConvertsFromItsEmbeddedProfile)
{
    Picture picture = colourful_picture();
    std::vector<uint8> p3 = display_p3_profile();
    std::vector<uint8> adobe = adobe_rgb_profile();

    PNGFixture png;
    png.icc = p3;
    TIFFFixture tiff;
    tiff.icc = adobe;
    PNGFixture interlaced = png;
    interlaced.interlaced = true;
    PNGFixture gray;
    gray.gray = true;
    gray.icc = gray_profile(1.0);
    struct Case {
        const char* name;
        std::vector<uint8> file;
        const std::vector<uint8>& profile;
    } cases[] = {
        {"PNG iCCP", png_file(picture, png), p3},
        {"interlaced PNG iCCP", png_file(picture, interlaced), p3},
        {"grey PNG with a grey profile", png_file(picture, gray), gray.icc},
        {"TIFF", tiff_file(picture, tiff), adobe},
        {"WebP", webp_file(picture, p3, 0), p3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_converted_by(c.file, c.profile);
    }
}

TEST(ColorProfiles, ToolFilesCarryTheirProfilesThrough)
{
    Picture picture = colourful_picture();
    std::vector<uint8> p3 = display_p3_profile();
    std::string icc = scratch_path("p3.icc");
    write_file(icc, p3);
    PNGFixture tagged;
    tagged.icc = p3;
    std::string png = scratch_path("p3.png");
    write_file(png, png_file(picture, tagged));
    std::string plain = write_png_file(picture, "plain-for-tools.png");

    struct Case {
        const char* name;
        std::string command;
        std::string output;
    } cases[] = {
        {"AVIF with an ICC profile", "avifenc -l --icc " + icc + " " + plain, scratch_path("icc.avif")},
        {"AVIF tagged Display P3", "avifenc -l --cicp 12/13/0 " + plain, scratch_path("cicp.avif")},
        {"HEIC from a PNG with a profile", "heif-enc -L -p chroma=444 -o", scratch_path("icc.heic")},
        {"lossless JPEG XL from a PNG with a profile", "cjxl -d 0 -e 2 " + png, scratch_path("icc.jxl")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string command = c.command;
        if (c.output.find(".heic") != std::string::npos)
            command += " " + c.output + " " + png;
        else
            command += " " + c.output;
        ASSERT_TRUE(run_tool(command));
        expect_converted_by(read_file(c.output), p3);
    }
}

// XYB pictures come from libjpeg XL in sRGB already: near the source's conversion.
TEST(ColorProfiles, LossyJPEGXLIsAskedForSRGB)
{
    Picture picture = colourful_picture();
    std::vector<uint8> p3 = display_p3_profile();
    PNGFixture tagged;
    tagged.icc = p3;
    std::string png = scratch_path("p3-lossy.png");
    write_file(png, png_file(picture, tagged));
    std::string jxl = scratch_path("p3-lossy.jxl");
    ASSERT_TRUE(run_tool("cjxl -d 0.5 -e 3 " + png + " " + jxl));
    Decoded decoded = decode_file(jxl);
    ASSERT_EQ(decoded.status, B_OK);
    EXPECT_LT(mean_difference(converted_by_lcms(picture, p3), decoded.picture), 3.0);
    EXPECT_GT(mean_difference(picture, decoded.picture), 4.0) << "the colours were not converted";
}

TEST(ColorProfiles, PNGGammaAndChromaticityChunksAreHonoured)
{
    Picture picture = colourful_picture();
    static const double kWideGamut[8] = {0.3127, 0.3290, 0.7347, 0.2653, 0.1596, 0.8404, 0.0366, 0.0001};
    struct Case {
        const char* name;
        double gamma;
        const double* chromaticities;
    } cases[] = {
        {"gAMA of 2.2", 1 / 2.2, NULL},
        {"gAMA of 1.0", 1.0, NULL},
        {"cHRM and gAMA", 1 / 2.2, kWideGamut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PNGFixture fixture;
        fixture.gamma = c.gamma;
        fixture.chromaticities = c.chromaticities;
        expect_converted_by(png_file(picture, fixture), profile_of_chunks(c.chromaticities, c.gamma));
    }
}

// Colours that are sRGB already come through untouched.
TEST(ColorProfiles, SRGBPicturesAreLeftAsTheyAre)
{
    Picture picture = colourful_picture();
    PNGFixture srgbChunk;
    srgbChunk.srgb = true;
    srgbChunk.gamma = 0.45455;
    PNGFixture srgbProfile;
    srgbProfile.icc = srgb_profile();
    for (const PNGFixture& fixture : {srgbChunk, srgbProfile}) {
        Decoded decoded = decode_bytes(png_file(picture, fixture));
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_TRUE(same_pictures(picture, decoded.picture));
    }
}

TEST(ColorProfiles, PalettesAreConvertedForEveryColourSpaceAsked)
{
    Picture picture = detailed_picture(16, 16);
    PNGFixture fixture;
    fixture.palette = true;
    fixture.icc = display_p3_profile();
    std::vector<uint8> file = png_file(picture, fixture);
    Decoded converted = decode_bytes(file);
    ASSERT_EQ(converted.status, B_OK);
    BMessage stored = as_stored();
    Decoded raw = decode_bytes(file, &stored);
    EXPECT_TRUE(same_pictures(converted_by_lcms(raw.picture, fixture.icc), converted.picture, kLevel));

    BMessage cmap8;
    cmap8.AddInt32(B_TRANSLATOR_EXT_BITMAP_COLOR_SPACE, B_CMAP8);
    Decoded indexed = decode_bytes(file, &cmap8);
    ASSERT_EQ(indexed.status, B_OK);
    EXPECT_EQ(indexed.space, B_CMAP8);
    EXPECT_TRUE(same_pictures(expected_in(B_CMAP8, converted.picture), indexed.picture));
}

// The inks as libjpeg gives them, for Little CMS to convert on its own.
std::vector<uint8> inks_of(const std::vector<uint8>& file, uint32* width, uint32* height)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&info);
    *width = info.output_width;
    *height = info.output_height;
    std::vector<uint8> inks((size_t)*width * *height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = inks.data() + (size_t)info.output_scanline * *width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return inks;
}

TEST(ColorProfiles, ACMYKProfileTurnsTheInksIntoColours)
{
    JPEGFixture fixture;
    fixture.cmyk = true;
    fixture.icc = cmyk_profile();
    std::vector<uint8> file = jpeg_file(colourful_picture(), fixture);
    uint32 width = 0, height = 0;
    std::vector<uint8> inks = inks_of(file, &width, &height);
    Decoded decoded = decode_bytes(file);
    ASSERT_EQ(decoded.status, B_OK);
    EXPECT_TRUE(same_pictures(cmyk_converted_by_lcms(inks, width, height, fixture.icc, true), decoded.picture));
    BMessage stored = as_stored();
    EXPECT_GT(largest_difference(decode_bytes(file, &stored).picture, decoded.picture), 8)
        << "the profile was not applied";
}

TEST(ColorProfiles, BrokenProfilesLeaveTheColoursAsStored)
{
    Picture picture = colourful_picture();
    std::vector<uint8> broken = adobe_rgb_profile();
    for (size_t i = 128; i < broken.size(); i++)
        broken[i] = (uint8)(i * 31);
    JPEGFixture fixture;
    fixture.icc = broken;
    std::vector<uint8> file = jpeg_file(picture, fixture);
    BMessage stored = as_stored();
    Decoded raw = decode_bytes(file, &stored);
    Decoded decoded = decode_bytes(file);
    ASSERT_EQ(decoded.status, B_OK);
    EXPECT_TRUE(same_pictures(raw.picture, decoded.picture));
}

}  // namespace
