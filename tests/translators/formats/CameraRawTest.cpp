// Camera raw files through the roster, on DNG files the tests write: the full
// picture equals libraw's own processing of the file, the preview setting gives the
// camera's preview, both turn upright as the camera recorded, plain TIFF files stay
// with the TIFF translator, and the limits and broken files.

#include <libraw.h>

#include "DNGBuilder.h"
#include "FormatTestSupport.h"

using namespace test;

namespace {

// Four patches of colour and grey under a white band (libraw brightens a picture
// until its brightest hundredth is white), sides even for the mosaic.
Picture scene(uint32 width, uint32 height)
{
    Picture picture(width, height);
    const Pixel patches[4] = {{160, 20, 20, 255}, {20, 160, 20, 255}, {20, 20, 160, 255}, {90, 90, 90, 255}};
    for (uint32 y = 0; y < height; y++)
        for (uint32 x = 0; x < width; x++)
            picture.At(x, y) =
                y < height / 8 ? Pixel{255, 255, 255, 255} : patches[(x * 2 / width) + 2 * (y * 2 / height)];
    return picture;
}

// libraw on its own, with the settings the translator uses.
Picture processed_by_libraw(const std::vector<uint8>& dng, int flip)
{
    LibRaw raw;
    raw.imgdata.params.output_bps = 8;
    raw.imgdata.params.output_color = 1;
    raw.imgdata.params.gamm[0] = 1 / 2.4;
    raw.imgdata.params.gamm[1] = 12.92;
    raw.imgdata.params.use_camera_wb = 1;
    raw.imgdata.params.user_flip = flip;
    Picture picture;
    if (raw.open_buffer((void*)dng.data(), dng.size()) != LIBRAW_SUCCESS || raw.unpack() != LIBRAW_SUCCESS
        || raw.dcraw_process() != LIBRAW_SUCCESS)
        return picture;
    int error = 0;
    libraw_processed_image_t* image = raw.dcraw_make_mem_image(&error);
    if (image == nullptr)
        return picture;
    picture = Picture(image->width, image->height);
    for (uint32 i = 0; i < picture.pixels.size(); i++)
        picture.pixels[i] = {image->data[i * 3], image->data[i * 3 + 1], image->data[i * 3 + 2], 255};
    LibRaw::dcraw_clear_mem(image);
    return picture;
}

TEST(CameraRaw, FullPictureEqualsLibrawsOwnProcessing)
{
    std::vector<uint8> dng = build_dng(scene(96, 64));
    Decoded decoded = decode_bytes(dng);
    ASSERT_EQ(decoded.status, B_OK);
    EXPECT_EQ(decoded.mime, "image/x-adobe-dng");
    EXPECT_EQ(decoded.space, B_RGB32);
    Picture reference = processed_by_libraw(dng, -1);
    ASSERT_GT(reference.width, 0u);
    EXPECT_TRUE(same_pictures(reference, decoded.picture));

    // The camera's colours come through: each patch shows its own colour.
    const Picture& shown = decoded.picture;
    Pixel red = shown.At(24, 20), green = shown.At(72, 20), blue = shown.At(24, 48), grey = shown.At(72, 48);
    EXPECT_GT(red.r, 2 * red.g);
    EXPECT_GT(red.r, 2 * red.b);
    EXPECT_GT(green.g, 2 * green.r);
    EXPECT_GT(blue.b, 2 * blue.g);
    EXPECT_NEAR(grey.r, grey.g, 8);
    EXPECT_NEAR(grey.b, grey.g, 8);
}

TEST(CameraRaw, PreviewSettingReadsTheCamerasPreview)
{
    Picture picture = detailed_picture(40, 30);
    DNGOptions withPreview;
    withPreview.preview = true;
    BMessage preview;
    preview.AddBool("embedded_preview", true);

    Decoded decoded = decode_bytes(build_dng(picture, withPreview), &preview);
    ASSERT_EQ(decoded.status, B_OK);
    EXPECT_TRUE(same_pictures(picture, decoded.picture));

    // A file without a preview gives the full picture.
    std::vector<uint8> bare = build_dng(picture);
    Decoded full = decode_bytes(bare, &preview);
    ASSERT_EQ(full.status, B_OK);
    EXPECT_TRUE(same_pictures(processed_by_libraw(bare, -1), full.picture));
}

TEST(CameraRaw, PicturesTurnUprightAsTheCameraRecorded)
{
    Picture picture = detailed_picture(40, 30);
    DNGOptions turned;
    turned.orientation = 6;
    turned.preview = true;
    std::vector<uint8> dng = build_dng(picture, turned);
    Picture stored = processed_by_libraw(dng, 0);

    struct Case {
        const char* name;
        bool preview;
        bool apply;
        Picture expected;
    } cases[] = {
        {"full", false, true, oriented(stored, 6)},
        {"full as stored", false, false, stored},
        {"preview", true, true, oriented(picture, 6)},
        {"preview as stored", true, false, picture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BMessage settings;
        settings.AddBool("embedded_preview", c.preview);
        settings.AddBool("apply_orientation", c.apply);
        Decoded decoded = decode_bytes(dng, &settings);
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_TRUE(same_pictures(c.expected, decoded.picture));
    }
}

TEST(CameraRaw, PlainTIFFFilesStayWithTheTIFFTranslator)
{
    BMallocIO bits;
    write_bits_stream(detailed_picture(20, 10), B_RGB32, &bits);
    BMallocIO tiff;
    ASSERT_EQ(encode_with("TIFF images", &bits, 'TIFF', &tiff), B_OK);
    Decoded decoded = decode_bytes(bytes_of(tiff));
    ASSERT_EQ(decoded.status, B_OK);
    EXPECT_EQ(decoded.mime, "image/tiff");
}

TEST(CameraRaw, PicturesOverTheLimitAreRefusedAndBrokenFilesFail)
{
    std::vector<uint8> dng = build_dng(scene(96, 64));
    BMessage small;
    small.AddInt64("max_picture_bytes", 96 * 64 * 4 - 1);
    Decoded refused = decode_bytes(dng, &small);
    EXPECT_EQ(refused.status, B_NO_MEMORY);
    EXPECT_EQ(refused.space, B_NO_COLOR_SPACE);

    // The raw samples end half way: libraw gives the picture up, and so does the
    // translator, with the status of data that ended early.
    EXPECT_EQ(decode_bytes(cut(dng, dng.size() - 96 * 64)).status, B_ILLEGAL_DATA);
    EXPECT_NE(decode_bytes(cut(dng, 30)).status, B_OK);
}

}  // namespace
