// Orientation: one rule for every format with an orientation (EXIF in JPEG and
// WebP, TIFF's tag, HEIF's rotation and mirroring, AVIF's too, JPEG XL's own field):
// with the setting on (the default) the picture comes upright, turned exactly once;
// with it off, as stored.

#include "PictureFiles.h"
#include "FormatTestSupport.h"

using namespace test;

namespace {

// Wider than high and uneven, so every turn and mirror shows; lossless files only.
Picture stored_picture()
{
    return detailed_picture(23, 14);
}

BMessage as_stored()
{
    return settings_message({{"apply_orientation", false}});
}

void expect_upright(const std::vector<uint8>& file, const Picture& stored, int orientation)
{
    Decoded upright = decode_bytes(file);
    ASSERT_EQ(upright.status, B_OK);
    EXPECT_TRUE(same_pictures(oriented(stored, orientation), upright.picture));
    BMessage off = as_stored();
    Decoded asStored = decode_bytes(file, &off);
    ASSERT_EQ(asStored.status, B_OK);
    EXPECT_TRUE(same_pictures(stored, asStored.picture));
}

TEST(Orientation, EveryOrientationOfEveryFormatComesUpright)
{
    Picture picture = stored_picture();
    for (int orientation = 1; orientation <= 8; orientation++) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        TIFFFixture tiff;
        tiff.orientation = orientation;
        TIFFFixture cmykTiff = tiff;
        cmykTiff.cmyk = true;
        struct Case {
            const char* format;
            std::vector<uint8> file;
        } cases[] = {
            {"TIFF", tiff_file(picture, tiff)},
            {"TIFF read through libtiff's RGBA reader", tiff_file(picture, cmykTiff)},
            {"WebP", webp_file(picture, {}, orientation)},
            {"HEIF", heif_file(picture, orientation)},
            {"JPEG XL", jxl_file(picture, orientation)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.format);
            expect_upright(c.file, picture, orientation);
        }
    }
}

// A JPEG decodes through the lossy codec: the stored picture is its own decoding.
TEST(Orientation, AJPEGWithEachOfTheEightEXIFOrientationsDecodesUpright)
{
    JPEGFixture plain;
    BMessage off = as_stored();
    for (int orientation = 1; orientation <= 8; orientation++) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        JPEGFixture fixture;
        fixture.orientation = orientation;
        std::vector<uint8> file = jpeg_file(stored_picture(), fixture);
        Decoded stored = decode_bytes(file, &off);
        ASSERT_EQ(stored.status, B_OK);
        expect_upright(file, stored.picture, orientation);
    }
}

// Only an APP1 marker that begins with EXIF's name is EXIF: other APP1 data (XMP)
// is never read for an orientation, even where it looks like TIFF's.
TEST(Orientation, AJPEGReadsAnOrientationOnlyFromAnAPP1MarkerNamedEXIF)
{
    JPEGFixture fixture;
    fixture.orientation = 6;
    fixture.exifName = false;
    std::vector<uint8> file = jpeg_file(stored_picture(), fixture);
    BMessage off = as_stored();
    Decoded stored = decode_bytes(file, &off);
    ASSERT_EQ(stored.status, B_OK);
    expect_upright(file, stored.picture, 1);
}

// avifenc's rotation (quarter turns anticlockwise) and mirror (0: top and bottom
// exchanged, 1: left and right), each the orientation it amounts to.
TEST(Orientation, AVIFRotationAndMirrorComeUpright)
{
    struct Case {
        const char* options;
        int orientation;
    } cases[] = {
        {"--irot 0", 1},          {"--imir 1", 2}, {"--irot 2", 3},          {"--imir 0", 4},
        {"--irot 1 --imir 0", 5}, {"--irot 3", 6}, {"--irot 1 --imir 1", 7}, {"--irot 1", 8},
    };
    Picture picture = stored_picture();
    std::string png = write_png_file(picture, "orientation-source.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::string avif = scratch_path("oriented.avif");
        ASSERT_TRUE(run_tool(std::string("avifenc -l ") + c.options + " " + png + " " + avif));
        expect_upright(read_file(avif), picture, c.orientation);
    }
}

}  // namespace
