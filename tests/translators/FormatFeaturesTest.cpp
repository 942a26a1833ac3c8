// What each format's translator does beyond plain pixels: identifying data by its
// content, palette indexes on request, comments, settings, JPEG orientation and
// CMYK, TIFF's layouts and photometrics, GIF frames, and the Netpbm variants.

#include <stdio.h>

#include <gif_lib.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <cstring>
#include <fstream>

#include "BitmapStream.h"
#include "Bitmap.h"
#include "PictureFiles.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"
#include "TranslatorTestSupport.h"

using namespace test;

namespace {

// Eight-pixel squares of eight flat colours, each row of squares starting three colours further on
// than the row above. With transparency, the yellow squares get alpha 0 and the rest stay opaque.
// A picture of 16 x 16 only reaches colours 0, 1, 3 and 4, so the tests that need transparent
// pixels ask for 24 x 24 or more.
Picture patches(uint32 width, uint32 height, bool transparency)
{
    static const Pixel colors[] = {{255, 0, 0, 255}, {0, 255, 0, 255},   {0, 0, 255, 255},   {255, 255, 255, 255},
                                   {0, 0, 0, 255},   {255, 255, 0, 255}, {0, 255, 255, 255}, {128, 64, 32, 255}};
    Picture picture(width, height);
    for (uint32 y = 0; y < height; y++) {
        for (uint32 x = 0; x < width; x++) {
            // At (17, 9) this is (2 + 1 * 3) % 8 = 5, the yellow square that transparency applies
            // to.
            uint32 patch = (x / 8 + (y / 8) * 3) % 8;
            picture.At(x, y) = colors[patch];
            // Only alpha is cleared; red, green and blue keep the yellow underneath.
            if (transparency && patch == 5)
                picture.At(x, y).a = 0;
        }
    }
    return picture;
}

// True when the needle's bytes stand together anywhere in the file. The length comes from the
// string object, so a needle may hold zero bytes. An empty needle is found in any file.
bool contains(const std::vector<uint8>& haystack, const std::string& needle)
{
    // The copy to uint8 matters where char is signed: there a '\xff' of the needle would be -1 and
    // never equal the file's 255.
    std::vector<uint8> bytes(needle.begin(), needle.end());
    return std::search(haystack.begin(), haystack.end(), bytes.begin(), bytes.end()) != haystack.end();
}

// Files are offered to the roster with no name or type hint, so the bytes alone must decide. PPM
// and PAM come from the same translator and must still get different MIME types.
TEST(Identify, FormatsAreKnownByTheirContent)
{
    Picture picture = patches(16, 16, false);
    BMessage lossless;
    lossless.AddBool("lossless", true);
    struct Case {
        std::vector<uint8> file;
        const char* mime;
    } cases[] = {
        {encoded("PNG images", 'PNG ', picture), "image/png"},
        {encoded("JPEG images", 'JPEG', picture), "image/jpeg"},
        {encoded("GIF images", 'GIF ', picture), "image/gif"},
        {encoded("BMP images", 'BMP ', picture), "image/bmp"},
        {encoded("TIFF images", 'TIFF', picture), "image/tiff"},
        {encoded("WebP images", 'WEBP', picture, &lossless), "image/webp"},
        {encoded("PNM images", 'PPM ', picture), "image/x-portable-pixmap"},
        {encoded("PNM images", 'PAM ', picture), "image/x-portable-arbitrarymap"},
        {read_file(testdata_path("bmpsuite/g/pal8os2.bmp")), "image/bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime);
        BMemoryIO source(c.file.data(), c.file.size());
        translator_info info;
        ASSERT_EQ(roster()->Identify(&source, nullptr, &info), B_OK);
        EXPECT_STREQ(info.MIME, c.mime);
        EXPECT_EQ(info.group, (uint32)B_TRANSLATOR_BITMAP);
        // Identifying has to put the stream back at its start, or a caller that translates the
        // same stream next would begin in the middle of it.
        EXPECT_EQ(source.Position(), 0);
    }
    // The opposite case: data that belongs to no format must be claimed by no translator.
    const char* text = "This is a letter, not a picture.";
    BMemoryIO letter(text, strlen(text));
    translator_info info;
    EXPECT_EQ(roster()->Identify(&letter, nullptr, &info), B_NO_TRANSLATOR);
}

// The system palette index every pixel should get: the nearest colour, or the
// transparent index under half opacity.
Picture in_system_palette(const Picture& picture)
{
    Picture out = picture;
    for (Pixel& p : out.pixels) {
        // Alpha 127 gives the transparent entry whatever the colour is; alpha 128 gives the entry
        // nearest to red, green and blue, with the alpha itself left out of the search.
        rgb_color c = system_colors()->color_list[p.a < 128 ? B_TRANSPARENT_8_BIT : index_for_color(p.r, p.g, p.b)];
        // The entry's own colour and alpha replace the pixel, so the result is compared as colours
        // and not as index numbers.
        p = {c.red, c.green, c.blue, c.alpha};
    }
    return out;
}

// Each file is decoded twice, once plainly and once with B_CMAP8 requested. The expected picture
// is made from the plain decoding and not from the source, so JPEG's losses and the ready-made
// test files, whose pixels are not known here, need no special treatment.
TEST(PaletteRequest, EveryReaderDeliversSystemPaletteIndexesWhenAsked)
{
    Picture picture = patches(24, 24, true);
    BMessage lossless;
    lossless.AddBool("lossless", true);
    BMallocIO bits;
    // The bitmap stream is the one input that is no image file: raw B_RGBA32 rows, which must obey
    // the same request.
    write_bits_stream(picture, B_RGBA32, &bits);
    struct Case {
        const char* label;
        std::vector<uint8> file;
    } cases[] = {
        {"PNG palette", read_file(testdata_path("pngsuite/ftbbn3p08.png"))},
        {"PNG RGBA", encoded("PNG images", 'PNG ', picture)},
        {"JPEG", encoded("JPEG images", 'JPEG', picture)},
        {"GIF", encoded("GIF images", 'GIF ', picture)},
        {"BMP palette", read_file(testdata_path("bmpsuite/g/pal4.bmp"))},
        {"BMP run-length", read_file(testdata_path("bmpsuite/g/pal8rle.bmp"))},
        {"TIFF", encoded("TIFF images", 'TIFF', picture)},
        {"WebP", encoded("WebP images", 'WEBP', picture, &lossless)},
        {"PAM", encoded("PNM images", 'PAM ', picture)},
        {"bitmap stream", bytes_of(bits)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Decoded plain = decode_bytes(c.file);
        ASSERT_EQ(plain.status, B_OK);
        BMessage request;
        request.AddInt32(B_TRANSLATOR_EXT_BITMAP_COLOR_SPACE, B_CMAP8);
        Decoded indexed = decode_bytes(c.file, &request);
        ASSERT_EQ(indexed.status, B_OK);
        EXPECT_EQ(indexed.space, B_CMAP8);
        // No tolerance is given, so the reader must choose the same palette entry as
        // index_for_color() for every pixel, JPEG included.
        EXPECT_TRUE(same_pictures(in_system_palette(plain.picture), indexed.picture));
    }
}

// The comment travels in the ioExtension, and the finished file is searched for the exact bytes
// that should hold it.
TEST(Comments, WritersStoreTheCommentWhereTheFormatKeepsOne)
{
    Picture picture = patches(16, 8, false);
    struct Case {
        const char* label;
        const char* translator;
        uint32 type;
        const char* comment;
        // Strings with a zero byte inside need their length spelled out, as a plain literal would
        // end at the first zero. JPEG's 00 0d is 13: two bytes for the length itself and 11 for
        // "holiday.jpg". GIF's 0b counts the 11 characters alone. In PPM the line break must
        // become a space, or "lines" would fall outside the # comment and be read as part of the
        // header.
        std::string stored;  // as the file holds it
    } cases[] = {
        {"PNG text", "PNG images", 'PNG ', "holiday.png", std::string("tEXtComment\0holiday.png", 23)},
        {"PNG international text", "PNG images", 'PNG ', "f\xc3\xa9te.png", std::string("iTXtComment\0", 12)},
        {"JPEG", "JPEG images", 'JPEG', "holiday.jpg", std::string("\xff\xfe\x00\x0dholiday.jpg", 15)},
        {"GIF", "GIF images", 'GIF ', "holiday.gif", "\x21\xfe\x0bholiday.gif"},
        {"TIFF", "TIFF images", 'TIFF', "holiday.tif", std::string("holiday.tif\0", 12)},
        {"PPM", "PNM images", 'PPM ', "two\nlines", "P6\n# two lines\n"},
        {"PAM", "PNM images", 'PAM ', "holiday.pam", "P7\n# holiday.pam\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BMessage ioExtension;
        ioExtension.AddString(B_TRANSLATOR_EXT_COMMENT, c.comment);
        std::vector<uint8> file = encoded(c.translator, c.type, picture, &ioExtension);
        EXPECT_TRUE(contains(file, c.stored));
        // A stored comment must not keep the file from being read back.
        EXPECT_EQ(decode_bytes(file).status, B_OK);
    }
}

// Saves a flattened message as the settings file of the translator named. ASSERT_EQ needs a
// function returning void, and on failure it leaves this helper only, not the test that called it.
void write_settings(const char* name, const BMessage& settings)
{
    std::string folder = settings_folder();
    // With -p, parent folders are made as needed and an existing folder is no error. The quotes
    // keep a path with spaces in one piece.
    std::string command = "mkdir -p '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    ssize_t size = settings.FlattenedSize();
    std::vector<char> flat((size_t)size);
    ASSERT_EQ(settings.Flatten(flat.data(), size), B_OK);
    // Truncating drops what an earlier, longer file held. The stream is closed when the function
    // returns, so the settings are on disk before the next translation.
    std::ofstream out(folder + "/" + name + ".settings", std::ios::binary | std::ios::trunc);
    out.write(flat.data(), size);
}

void remove_settings(const char* name)
{
    // The result is ignored because a file that was never there is as good as one removed.
    unlink((settings_folder() + "/" + name + ".settings").c_str());
}

// Eight bytes of signature, four of chunk length and four of chunk type make 16. Width and height
// take eight more, then come depth, colour type, compression and filter, which puts the interlace
// byte at 16 + 12 = 28. A shorter file counts as not interlaced.
bool png_is_interlaced(const std::vector<uint8>& file)
{
    // The IHDR data starts at byte 16; its last byte says interlaced.
    return file.size() > 28 && file[28] == 1;
}

// The steps build on each other through one settings file: no file, a good one, a good one
// overruled for a single translation, then two unusable ones. Their order matters, since each
// encoding sees what the step before left on disk.
TEST(Settings, SavedSettingsHoldForLaterTranslations)
{
    Picture picture = patches(16, 16, false);
    // Settings left by an earlier run would spoil the check of the defaults that follows.
    remove_settings("PNG");
    EXPECT_FALSE(png_is_interlaced(encoded("PNG images", 'PNG ', picture)));

    BMessage saved;
    saved.AddBool("interlace", true);
    saved.AddInt32("compression", 9);
    write_settings("PNG", saved);
    EXPECT_TRUE(png_is_interlaced(encoded("PNG images", 'PNG ', picture)));
    BMessage configuration;
    // The configuration message must report the saved values too, not only the files written.
    ASSERT_EQ(roster()->GetConfigurationMessage(translator_named("PNG images"), &configuration), B_OK);
    EXPECT_TRUE(configuration.FindBool("interlace"));
    EXPECT_EQ(configuration.FindInt32("compression"), 9);

    // The ioExtension of one translation wins over the saved settings.
    BMessage plain;
    // The saved file still says true here, so a plain PNG can only come from the ioExtension.
    plain.AddBool("interlace", false);
    EXPECT_FALSE(png_is_interlaced(encoded("PNG images", 'PNG ', picture, &plain)));

    // A file that is not a flattened message, or a setting of the wrong type, is ignored.
    BMessage wrongType;
    // An int32 of 1 is not a bool, so the default, not interlaced, must hold although the number
    // looks like "true".
    wrongType.AddInt32("interlace", 1);
    write_settings("PNG", wrongType);
    EXPECT_FALSE(png_is_interlaced(encoded("PNG images", 'PNG ', picture)));
    // The temporary stream is destroyed at the end of this statement, which writes and closes the
    // file before the next encoding reads it.
    std::ofstream(settings_folder() + "/PNG.settings", std::ios::trunc) << "garbage";
    EXPECT_FALSE(png_is_interlaced(encoded("PNG images", 'PNG ', picture)));
    // Later tests write PNG files as well and expect the defaults.
    remove_settings("PNG");
}

// Runs through all eight EXIF orientations. The picture decoded as stored is turned by the test's
// own oriented() and must equal what the reader shows by default. As both sides come from the same
// JPEG data, no tolerance is needed.
TEST(JPEG, TheEXIFOrientationIsAppliedUnlessSwitchedOff)
{
    Picture picture = patches(40, 24, false);
    for (int orientation = 1; orientation <= 8; orientation++) {
        SCOPED_TRACE(orientation);
        JPEGFixture fixture;
        fixture.orientation = orientation;
        fixture.subsampled = true;
        std::vector<uint8> file = jpeg_file(picture, fixture);
        BMessage asStored;
        asStored.AddBool("apply_orientation", false);
        Decoded stored = decode_bytes(file, &asStored);
        Decoded shown = decode_bytes(file);
        ASSERT_EQ(stored.status, B_OK);
        ASSERT_EQ(shown.status, B_OK);
        // Orientations 5 to 8 swap the sides, so a picture turned in spite of the setting would be
        // 24 wide here.
        EXPECT_EQ(stored.picture.width, 40u);
        EXPECT_TRUE(same_pictures(oriented(stored.picture, orientation), shown.picture));
    }
}

TEST(JPEG, CMYKFilesAreShownInRGB)
{
    // Adobe's convention, which libjpeg's Adobe marker announces: 255 is no ink.
    const uint8 inks[][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 0}};
    // The RGB colour for each ink row, in the same order. The first has no cyan and full magenta
    // and yellow, which is red; the last has no coloured ink but full black.
    const Pixel shown[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}};
    const uint32 width = 5 * 16, height = 16;
    std::vector<uint8> samples(width * height * 4);
    // % and / are taken from left to right: pixel 100 is column 100 % 80 = 20, and 20 / 16 = 1
    // gives the second patch. Patches 16 pixels wide keep colour edges off the inside of JPEG's 8
    // x 8 blocks.
    for (uint32 i = 0; i < width * height; i++)
        memcpy(&samples[i * 4], inks[i % width / 16], 4);
    std::vector<uint8> file = jpeg_of_samples(samples, width, height, JCS_CMYK, 4);

    Decoded decoded = decode_bytes(file);
    ASSERT_EQ(decoded.status, B_OK);
    Picture expected(width, height);
    for (uint32 y = 0; y < height; y++)
        for (uint32 x = 0; x < width; x++)
            expected.At(x, y) = shown[x / 16];
    // JPEG is lossy, so a difference of up to 8 is allowed.
    EXPECT_TRUE(same_pictures(expected, decoded.picture, 8));
}

// A progressive JPEG of a grey-blue gradient with the scans given (or libjpeg's
// simple progression), all components at full resolution.
std::vector<uint8> progressive_jpeg(uint32 width, uint32 height, const std::vector<jpeg_scan_info>& scans)
{
    Picture gradient(width, height);
    // Red grows to the right and green downwards. At width 64 the last column is 63 * 255 / 64 =
    // 251, so no value leaves the range of a byte.
    for (uint32 y = 0; y < height; y++)
        for (uint32 x = 0; x < width; x++)
            gradient.At(x, y) = {(uint8)(x * 255 / width), (uint8)(y * 255 / height), 200, 255};
    JPEGFixture fixture;
    fixture.progressive = true;
    // An empty list selects libjpeg's own progression.
    fixture.scans = scans;
    fixture.quality = 75;
    return jpeg_file(gradient, fixture);
}

// A small file can make a decoder go over the whole picture again for each scan. The reader must
// give up on such a file with an error, yet still accept an ordinary progressive one.
TEST(JPEG, AFileOfMoreThanAHundredScansIsStopped)
{
    // The DC of all three components, then each AC coefficient of each component
    // in a scan of its own: 190 scans, every one legal.
    std::vector<jpeg_scan_info> scans;
    // The fields are the number of components, their indexes, the first and last coefficient, and
    // the two bit positions of successive approximation. Coefficient 0 is the DC, and only a DC
    // scan may hold several components in a progressive file.
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    // Three components times the coefficients 1 to 63 give 189 scans; with the DC scan that makes
    // 190.
    for (int component = 0; component < 3; component++)
        for (int k = 1; k < 64; k++)
            scans.push_back({1, {component, 0, 0, 0}, k, k, 0, 0});
    std::vector<uint8> file = progressive_jpeg(64, 64, scans);
    Decoded decoded = decode_bytes(file);
    EXPECT_EQ(decoded.status, B_ILLEGAL_DATA);

    // The control: libjpeg's standard progression for three colour components has ten scans, well
    // under the limit.
    Decoded tenScans = decode_bytes(progressive_jpeg(64, 64, {}));
    EXPECT_EQ(tenScans.status, B_OK);
}

TEST(JPEG, LibjpegsOwnMemoryIsHeldToTheLimit)
{
    // A progressive file keeps every coefficient, 6 bytes a pixel here: more than
    // the 4 of the bitmap, so a limit between the two lets the bitmap through but
    // not the decoder.
    std::vector<uint8> file = progressive_jpeg(256, 256, {});
    BMessage limit;
    // For 65536 pixels the limit is 327680 bytes. The bitmap takes 262144 and fits; the
    // coefficients, three of two bytes for each pixel, take 393216 and do not.
    limit.AddInt64("max_picture_bytes", 256 * 256 * 5);
    EXPECT_EQ(decode_bytes(file, &limit).status, B_NO_MEMORY);
    BMessage enough;
    // 524288 bytes hold either the bitmap or the coefficients but not their sum of 655360, so this
    // also shows that the two are not added up against the limit.
    enough.AddInt64("max_picture_bytes", 256 * 256 * 8);
    EXPECT_EQ(decode_bytes(file, &enough).status, B_OK);
}

// One source picture is written in each layout and must come back the same. Before writing, it is
// reduced to what the layout can hold, and that reduced picture is also the expected one.
TEST(TIFF, StripsTilesAndPhotometricsAllRead)
{
    const struct {
        const char* label;
        TIFFLayout layout;
    } cases[] = {
        {"RGB strips", {PHOTOMETRIC_RGB, 8, 3, 0, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 0, false, 16}},
        {"RGB tiles", {PHOTOMETRIC_RGB, 8, 3, 0, PLANARCONFIG_CONTIG, COMPRESSION_LZW, 16, false, 16}},
        {"RGB 16-bit", {PHOTOMETRIC_RGB, 16, 3, 0, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE, 0, false, 16}},
        {"RGBA unassociated",
         {PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA, PLANARCONFIG_CONTIG, COMPRESSION_PACKBITS, 0, false, 16}},
        {"RGBA associated",
         {PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_ASSOCALPHA, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 0, false, 16}},
        {"RGB in planes", {PHOTOMETRIC_RGB, 8, 3, 0, PLANARCONFIG_SEPARATE, COMPRESSION_NONE, 0, false, 16}},
        {"grey", {PHOTOMETRIC_MINISBLACK, 8, 1, 0, PLANARCONFIG_CONTIG, COMPRESSION_LZW, 0, true, 16}},
        {"grey, white is zero", {PHOTOMETRIC_MINISWHITE, 8, 1, 0, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 32, true, 16}},
        {"grey and alpha",
         {PHOTOMETRIC_MINISBLACK, 16, 2, EXTRASAMPLE_UNASSALPHA, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 0, true, 16}},
        {"YCbCr JPEG", {PHOTOMETRIC_YCBCR, 8, 3, 0, PLANARCONFIG_CONTIG, COMPRESSION_JPEG, 0, false, 16}},
    };
    // 40 x 36 is no multiple of the tile side of 16: the last column of tiles holds 8 pixels of
    // picture and the last row of tiles 4 rows, so the padding has to be cut off.
    Picture colour = patches(40, 36, true);
    for (const auto& c : cases) {
        const TIFFLayout& layout = c.layout;
        SCOPED_TRACE(c.label);
        Picture picture = colour;
        for (Pixel& p : picture.pixels) {
            // The red value serves as the grey, so nothing depends on how colours would be
            // weighted: yellow becomes 255 and blue 0.
            if (layout.gray)
                p.g = p.b = p.r;
            // Without an extra sample the file has no place for alpha, and the reader must deliver
            // opaque pixels.
            if (layout.extra == 0)
                p.a = 255;
        }
        TIFFFixture fixture;
        fixture.layout = layout;
        Decoded decoded = decode_bytes(tiff_file(picture, fixture));
        ASSERT_EQ(decoded.status, B_OK);
        // Only the JPEG-compressed case loses anything; all other layouts must match exactly.
        int tolerance = layout.compression == COMPRESSION_JPEG ? 12 : 0;
        EXPECT_TRUE(same_pictures(picture, decoded.picture, tolerance));
    }
}

// The file is written with libtiff directly: 4-bit indexes, two to a byte, and a colour map of 16
// entries.
TEST(TIFF, PaletteFilesRead)
{
    std::string path = scratch_path("palette.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 6);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 4);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    uint16 red[16] = {}, green[16] = {}, blue[16] = {};
    for (int i = 0; i < 16; i++) {
        // TIFF colour maps hold 16-bit values. Times 17 spreads 0 to 15 over 0 to 255, and times
        // 257 repeats that byte: 5 becomes 85, then 0x5555. The reader must get back to 85.
        red[i] = (uint16)(i * 17 * 257);
        green[i] = (uint16)((15 - i) * 17 * 257);
        blue[i] = 0x8080;
    }
    TIFFSetField(tiff, TIFFTAG_COLORMAP, red, green, blue);
    // The left pixel is the high half of a byte. The first row holds the indexes 0 to 5, the
    // second 15 down to 10.
    uint8 rows[2][3] = {{0x01, 0x23, 0x45}, {0xfe, 0xdc, 0xba}};
    TIFFWriteScanline(tiff, rows[0], 0, 0);
    TIFFWriteScanline(tiff, rows[1], 1, 0);
    // Closing writes the directory, without which the file could not be read back.
    TIFFClose(tiff);
    Decoded decoded = decode_bytes(read_file(path));
    // Removed before the first ASSERT, so a failed decoding leaves no scratch file behind.
    unlink(path.c_str());
    ASSERT_EQ(decoded.status, B_OK);
    Picture expected(6, 2);
    for (uint32 y = 0; y < 2; y++)
        for (uint32 x = 0; x < 6; x++) {
            // Pixel 3 of the first row is in byte 1, 0x23; an odd column takes the low half, so
            // the index is 3 and the colour 51, 204, 128.
            uint8 index = (uint8)((rows[y][x / 2] >> (x % 2 ? 0 : 4)) & 0x0f);
            expected.At(x, y) = {(uint8)(index * 17), (uint8)((15 - index) * 17), 128, 255};
        }
    EXPECT_TRUE(same_pictures(expected, decoded.picture));
}

// The output function for giflib, which hands over the encoded file piece by piece. UserData is
// the vector given to EGifOpen(). The return value is the number of bytes taken; a smaller one
// would tell giflib that writing failed.
int write_to_vector(GifFileType* gif, const GifByteType* data, int length)
{
    std::vector<uint8>* out = (std::vector<uint8>*)gif->UserData;
    out->insert(out->end(), data, data + length);
    return length;
}

TEST(GIF, OnlyTheFirstFrameIsShownOnTheWholeScreen)
{
    // A 12 x 10 screen; the first frame covers 6 x 4 of it at (3, 2), the second all.
    std::vector<uint8> file;
    int error;
    GifFileType* gif = EGifOpen(&file, write_to_vector, &error);
    GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // giflib makes colour maps only in sizes that are powers of two.
    ColorMapObject* map = GifMakeMapObject(4, colors);
    // The version goes into the file's first bytes, so it has to be set before the screen
    // description is written.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 12, 10, 8, 0, map);
    EGifPutImageDesc(gif, 3, 2, 6, 4, false, nullptr);
    // All rows of a frame must be put before the next frame is described.
    for (int y = 0; y < 4; y++) {
        GifPixelType line[6] = {0, 1, 2, 0, 1, 2};
        EGifPutLine(gif, line, 6);
    }
    EGifPutImageDesc(gif, 0, 0, 12, 10, false, nullptr);
    for (int y = 0; y < 10; y++) {
        // Index 3, white, is not used in the first frame, so any white in the decoded picture
        // would come from the second.
        GifPixelType line[12] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
        EGifPutLine(gif, line, 12);
    }
    // Closing writes the end of the file into the vector and frees gif. The colour map made above
    // still belongs to the test and is freed separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);

    Decoded decoded = decode_bytes(file);
    ASSERT_EQ(decoded.status, B_OK);
    Picture expected(12, 10);
    // What the first frame leaves uncovered must be transparent, not the background colour, which
    // is index 0 and red here.
    for (Pixel& p : expected.pixels)
        p = {0, 0, 0, 0};
    const Pixel frame[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    // The frame's six columns are 3 to 8 and its four rows 2 to 5. Column 4 gives (4 - 3) % 3 = 1,
    // green.
    for (uint32 y = 2; y < 6; y++)
        for (uint32 x = 3; x < 9; x++)
            expected.At(x, y) = frame[(x - 3) % 3];
    EXPECT_TRUE(same_pictures(expected, decoded.picture));
}

// libwebp's own decoding of a whole file, as RGBA.
Picture webp_reference(const std::vector<uint8>& file)
{
    // If libwebp fails, both sides stay 0 and the reference is an empty picture, which cannot
    // match a decoded one.
    int width = 0, height = 0;
    uint8* pixels = WebPDecodeRGBA(file.data(), file.size(), &width, &height);
    Picture picture((uint32)width, (uint32)height);
    if (pixels != nullptr)
        memcpy(picture.pixels.data(), pixels, picture.pixels.size() * 4);
    // The pixels were allocated by libwebp and must go back through its own function, which
    // accepts null.
    WebPFree(pixels);
    return picture;
}

// A flat picture is tiny as WebP: one piece of the file brings thousands of rows,
// more than the decoder's ring of rows holds.
TEST(WebP, VeryCompressiblePicturesDecodeWhole)
{
    // Two flat halves of 1200 rows. The change of colour halfway down shows whether rows were lost
    // or put in the wrong place.
    Picture picture(2000, 2400);
    for (uint32 y = 0; y < picture.height; y++)
        for (uint32 x = 0; x < picture.width; x++)
            picture.At(x, y) = y < 1200 ? Pixel{200, 40, 40, 255} : Pixel{40, 40, 200, 255};
    for (bool lossless : {true, false}) {
        SCOPED_TRACE(lossless ? "lossless" : "lossy");
        BMessage settings;
        settings.AddBool("lossless", lossless);
        std::vector<uint8> file = encoded("WebP images", 'WEBP', picture, &settings, B_RGB32);
        Decoded decoded = decode_bytes(file);
        ASSERT_EQ(decoded.status, B_OK);
        // The lossy file does not hold the exact source colours, so both files are compared with
        // libwebp's own decoding instead of the source.
        EXPECT_TRUE(same_pictures(webp_reference(file), decoded.picture));
    }
}

TEST(PNM, EveryVariantReads)
{
    // A 3 x 2 picture: top row black, white, grey; bottom row red, green, blue.
    const Pixel colour[6] = {{0, 0, 0, 255},   {255, 255, 255, 255}, {128, 128, 128, 255},
                             {255, 0, 0, 255}, {0, 255, 0, 255},     {0, 0, 255, 255}};
    struct Case {
        const char* label;
        // Binary samples contain zero bytes, so those files are built with explicit lengths: the
        // P5 case is 11 bytes of header and 6 of samples, 17 in all.
        std::string file;
        // Grey files repeat the top row, so their pixel 4 is expected as colour[4 % 3], white;
        // colour files use all six.
        bool gray;
    } cases[] = {
        {"P3 plain", "P3 # a comment\n3 2\n255\n0 0 0  255 255 255  128 128 128\n255 0 0 0 255 0 0 0 255\n", false},
        {"P6 16-bit",
         std::string("P6\n3 2\n65535\n")
             + std::string("\0\0\0\0\0\0\xff\xff\xff\xff\xff\xff\x80\x80\x80\x80\x80\x80"
                           "\xff\xff\0\0\0\0\0\0\xff\xff\0\0\0\0\0\0\xff\xff",
                           36),
         false},
        {"P2 maxval 4", "P2\n3 2\n4\n0 4 2\n0 4 2\n", true},
        {"P5", std::string("P5 3 2 255\n\0\xff\x80\0\xff\x80", 17), true},
        {"P1 without spaces", "P1\n3 2\n100\n100\n", true},
        {"P4", std::string("P4\n3 2\n\x80\x80", 9), true},
        {"P7 grey",
         std::string("P7\nWIDTH 3\nHEIGHT 2\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n")
             + std::string("\0\xff\x80\0\xff\x80", 6),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Decoded decoded = decode_bytes(std::vector<uint8>(c.file.begin(), c.file.end()));
        ASSERT_EQ(decoded.status, B_OK);
        Picture expected(3, 2);
        for (uint32 i = 0; i < 6; i++)
            expected.pixels[i] = c.gray ? colour[i % 3] : colour[i];
        // P2's grey is 2 of 4, which is 128 after rounding; P1 and P4 have no grey.
        if (c.label[1] == '1' || c.label[1] == '4') {
            // The label starts with the file's magic number, so its second character is the
            // variant. In bitmaps 1 is black and 0 white: "100" is black, white, white, and so is
            // 0x80, whose five lowest bits only pad the row to a full byte.
            expected.pixels[2] = expected.pixels[5] = {255, 255, 255, 255};
        }
        EXPECT_TRUE(same_pictures(expected, decoded.picture));
    }
}

TEST(PNM, PAMKeepsAlpha)
{
    std::string file = std::string("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n")
                       + std::string("\x10\x00\xf0\xff", 4);
    Decoded decoded = decode_bytes(std::vector<uint8>(file.begin(), file.end()));
    ASSERT_EQ(decoded.status, B_OK);
    // A format without alpha would lose the very thing tested, so the colour space is checked as
    // well as the pixels.
    EXPECT_EQ(decoded.space, B_RGBA32);
    Picture expected(2, 1);
    expected.pixels[0] = {0x10, 0x10, 0x10, 0};
    expected.pixels[1] = {0xf0, 0xf0, 0xf0, 255};
    EXPECT_EQ(decoded.picture.pixels[1], expected.pixels[1]);
    // Only the alpha of the fully transparent pixel is checked; its colour is left open.
    EXPECT_EQ(decoded.picture.pixels[0].a, 0);
}

}  // namespace
