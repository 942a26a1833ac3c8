// Colour profiles: every reader that finds a description of its file's colours (an
// ICC profile in JPEG, PNG, TIFF, WebP, AVIF, HEIF or JPEG XL; PNG's gAMA and
// cHRM; AV1's colour code points) delivers the sRGB colours Little CMS computes
// from the colours as stored, within a level; with the setting off, the colours
// as stored.

#include <stdio.h>

#include <algorithm>

#include <jpeglib.h>

#include "PictureFiles.h"
#include "FormatTestSupport.h"
#include "TranslatorRoster.h"

using namespace test;

namespace {

// The conversion's tables and Little CMS's own transform round a level apart at most.
const int kLevel = 1;

// In cHRM's order of white, red, green and blue, x before y: white is at 0.3127, 0.3290 and red at
// 0.7347, 0.2653. The white point equals that of kSRGBChromaticities, so only the primaries
// differ.
const double kWideGamutChromaticities[8] = {0.3127, 0.3290, 0.7347, 0.2653, 0.1596, 0.8404, 0.0366, 0.0001};

// Turns off profile conversion alone; orientation is still applied, so a picture decoded with this
// lines up pixel for pixel with the one decoded by default.
BMessage as_stored()
{
    return settings_message({{"convert_profiles", false}});
}

// Saturated colours, where profiles differ most, and the detailed picture's.
Picture colourful_picture()
{
    Picture picture = detailed_picture(64, 48);
    // Four colours for four stripes of 16 pixels: x runs to 63 and 63 / 16 = 3, the last index. A
    // picture wider than 64 would read past the array.
    const Pixel strong[] = {{0, 255, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    // Only the top 8 rows are overwritten; the 40 below keep the detailed picture.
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
    // Guards the check above: with a profile that hardly moves any colour, a reader that ignored
    // it would also match Little CMS within a level.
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
    // At 200 rows the picture fills more than twelve batches of 16, so buffers that are used in
    // turn come round again.
    Picture picture = detailed_picture(300, 200);
    JPEGFixture progressive;
    progressive.icc = adobe_rgb_profile();
    progressive.progressive = true;
    expect_converted_by(jpeg_file(picture, progressive), progressive.icc);

    // Only the turning is switched off here; the profile is still applied. Both decodings below
    // are therefore converted, and their comparison checks the placing of rows apart from the
    // colours.
    BMessage storedOrientation = settings_message({{"apply_orientation", false}});
    // EXIF's values: 2 is mirrored left to right, 3 turned by 180 degrees, 4 upside down and 6
    // turned by a quarter, which also swaps width and height.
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
    // The bitmap stream starts with a 32 byte header, and each row takes 300 * 4 = 1200 bytes with
    // no padding.
    const off_t headerSize = 32, rowBytes = width * 4;
    JPEGFixture fixture;
    fixture.icc = adobe_rgb_profile();
    std::vector<uint8> file = jpeg_file(detailed_picture(width, height), fixture);
    BMemoryIO source(file.data(), file.size());
    RecordingStream stream;
    ASSERT_EQ(roster()->Translate(&source, nullptr, nullptr, &stream, B_TRANSLATOR_BITMAP), B_OK);
    // The first write is taken to be the header. 200 / 16 gives 12 in whole numbers, so at least
    // 13 writes are needed; a translator that gathered the picture into one write would fail here.
    ASSERT_GE(stream.writes.size(), 1u + height / 16);
    off_t next = headerSize;
    // Each write must begin where the one before ended, which rules out gaps, overlaps and rows
    // out of order, and may hold at most 16 rows, or 19200 bytes. The last must end at 32 + 1200 *
    // 200 = 240032.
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
    // Keeps the first two thirds of the bytes, so the data ends while rows are still being
    // decoded.
    file.resize(file.size() * 2 / 3);
    BMessage stored = as_stored();
    Decoded raw = decode_bytes(file, &stored);
    Decoded converted = decode_bytes(file);
    // Both decodings must report the damage and still leave a picture to compare; that is why the
    // status is expected to be B_ILLEGAL_DATA here and the shared helper, which asserts B_OK, is
    // not used.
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
    // Copied after the profile is set, so the interlaced file carries the same one.
    PNGFixture interlaced = png;
    interlaced.interlaced = true;
    PNGFixture gray;
    gray.gray = true;
    gray.icc = gray_profile(1.0);
    // `profile` is a reference, so the vectors and the fixture it refers to must outlive the
    // cases. The files are held by value.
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

// The profile reaches the files in two ways: the AVIF cases start from the plain PNG and describe
// the colours by option, while the HEIC and JPEG XL cases take them from the tagged PNG. In
// `--cicp 12/13/0`, 12 stands for Display P3's primaries, 13 for sRGB's curve and 0 for the
// identity matrix, so all four cases are held against the same P3 profile.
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
        // heif-enc wants its output right after `-o` and the input last, so its command is
        // completed with both paths; the other commands already hold their input and need only the
        // output at the end.
        std::string command = c.command;
        if (c.output.find(".heic") != std::string::npos)
            command += " " + c.output + " " + png;
        else
            command += " " + c.output;
        // Asserted, as the next line would otherwise read a file that was not made.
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
    // The stored decoding can't serve as reference here, so the source picture is converted by
    // Little CMS instead and the mean is compared, which leaves room for lossy coding. The second
    // bound shows that the result has moved away from the unconverted source: a mean under 3 from
    // one and over 4 from the other can't both hold if the colours were passed through.
    EXPECT_LT(mean_difference(converted_by_lcms(picture, p3), decoded.picture), 3.0);
    EXPECT_GT(mean_difference(picture, decoded.picture), 4.0) << "the colours were not converted";
}

// gAMA holds the exponent the file was encoded with, so a display gamma of 2.2 is written as 1 /
// 2.2, about 0.45455, and 1.0 means linear samples. The reference profile is built from the same
// numbers as the chunks; null chromaticities leave cHRM out of the file.
TEST(ColorProfiles, PNGGammaAndChromaticityChunksAreHonoured)
{
    Picture picture = colourful_picture();
    struct Case {
        const char* name;
        double gamma;
        const double* chromaticities;
    } cases[] = {
        {"gAMA of 2.2", 1 / 2.2, nullptr},
        {"gAMA of 1.0", 1.0, nullptr},
        {"cHRM and gAMA", 1 / 2.2, kWideGamutChromaticities},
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
    // The reference is the source picture itself, not a stored decoding, so a change made by both
    // ways of decoding would show as well.
    for (const PNGFixture& fixture : {srgbChunk, srgbProfile}) {
        Decoded decoded = decode_bytes(png_file(picture, fixture));
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_TRUE(same_pictures(picture, decoded.picture));
    }
}

// The chunks of a PNG file, each whole (length, type, data and CRC).
std::vector<std::vector<uint8>> chunks_of(const std::vector<uint8>& file)
{
    std::vector<std::vector<uint8>> chunks;
    // Chunks start after the 8 byte signature. Each has 12 bytes around its data: length, type and
    // CRC, 4 each. An IHDR with 13 bytes of data thus runs from 8 to 8 + 12 + 13 = 33, where the
    // next chunk begins.
    for (size_t at = 8; at + 12 <= file.size();) {
        // The length is big endian and counts the data alone.
        size_t length = (size_t)file[at] << 24 | (size_t)file[at + 1] << 16 | (size_t)file[at + 2] << 8 | file[at + 3];
        // A length that points past the end of the file is clamped to it, so the last chunk may be
        // short but the copy never leaves the buffer.
        size_t end = std::min(file.size(), at + 12 + length);
        chunks.emplace_back(file.begin() + at, file.begin() + end);
        at = end;
    }
    return chunks;
}

std::string type_of(const std::vector<uint8>& chunk)
{
    // The type is in bytes 4 to 7. A chunk too short to have one gives an empty string, which
    // matches no name asked for.
    return chunk.size() < 8 ? std::string() : std::string(chunk.begin() + 4, chunk.begin() + 8);
}

// Gives the first chunk of that type as a reference into `chunks`, so a caller that passes a
// temporary must copy the result within the same statement, as the tests below do by storing a
// vector.
const std::vector<uint8>& chunk_named(const std::vector<std::vector<uint8>>& chunks, const std::string& type)
{
    for (const std::vector<uint8>& chunk : chunks) {
        if (type_of(chunk) == type)
            return chunk;
    }
    // Static, so that the reference stays valid after the return. The failure is recorded and the
    // caller goes on with an empty chunk.
    static const std::vector<uint8> kNone;
    ADD_FAILURE() << "no " << type << " chunk";
    return kNone;
}

// The file with its colour chunks replaced by `colour`, in that order, right after IHDR.
std::vector<uint8> with_colour_chunks(const std::vector<uint8>& file, const std::vector<std::vector<uint8>>& colour)
{
    // The signature is not a chunk and is copied by itself. Chunks are moved whole with their CRC,
    // which covers only their own type and data, so none has to be computed again.
    std::vector<uint8> out(file.begin(), file.begin() + 8);
    for (const std::vector<uint8>& chunk : chunks_of(file)) {
        std::string type = type_of(chunk);
        if (type == "gAMA" || type == "cHRM" || type == "sRGB" || type == "iCCP")
            continue;
        out.insert(out.end(), chunk.begin(), chunk.end());
        // PNG wants colour chunks before PLTE and IDAT, and IHDR must come first, so this is the
        // earliest place where they are valid.
        if (type == "IHDR") {
            for (const std::vector<uint8>& c : colour)
                out.insert(out.end(), c.begin(), c.end());
        }
    }
    return out;
}

// Dark colours, where a gamma of 2.2 and sRGB's curve differ most (7 would become 1).
Picture dark_picture()
{
    Picture picture = colourful_picture();
    // Fills the 8 rows below the bright stripes. Over a width of 64, green runs through 0 to 11
    // again and again while blue climbs from 0 to 15, which pairs many dark levels.
    for (uint32 y = 8; y < 16; y++)
        for (uint32 x = 0; x < picture.width; x++)
            picture.At(x, y) = {0, (uint8)(x % 12), (uint8)(x / 4), 255};
    return picture;
}

std::vector<uint8> ppm_of(const Picture& picture)
{
    // Binary PPM: a text header with 255 as the highest value, then three bytes a pixel. Alpha is
    // dropped.
    std::string head = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    std::vector<uint8> bytes(head.begin(), head.end());
    for (const Pixel& p : picture.pixels)
        bytes.insert(bytes.end(), {p.r, p.g, p.b});
    return bytes;
}

const double kSRGBChromaticities[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};

// sRGB, told by an sRGB or iCCP chunk (which win over gAMA and cHRM whatever their
// values and order) or by gAMA 1/2.2 with sRGB's primaries (within libpng's
// tolerance), is shown with the stored values exactly: as ImageMagick writes it,
// and as libpng does in every order of the chunks.
TEST(ColorProfiles, PNGsThatDescribeSRGBShowTheStoredValues)
{
    Picture picture = dark_picture();
    std::string ppm = scratch_path("dark.ppm");
    write_file(ppm, ppm_of(picture));
    std::string magick = scratch_path("dark-magick.png");
    ASSERT_TRUE(run_tool("convert " + ppm + " " + magick));
    std::vector<uint8> magickFile = read_file(magick);
    auto magickChunks = chunks_of(magickFile);
    // ImageMagick must really have written both chunks, or the cases built on its file would test
    // nothing.
    ASSERT_FALSE(chunk_named(magickChunks, "gAMA").empty() || chunk_named(magickChunks, "cHRM").empty());

    // The fixtures below serve only as sources of single chunks with valid CRCs; the cases then
    // put these into one plain file in the order each name tells.
    PNGFixture described;
    described.gamma = 1 / 2.2;
    described.chromaticities = kSRGBChromaticities;
    described.srgb = true;
    auto chunks = chunks_of(png_file(picture, described));
    std::vector<uint8> gamma = chunk_named(chunks, "gAMA"), primaries = chunk_named(chunks, "cHRM");
    std::vector<uint8> srgb = chunk_named(chunks, "sRGB");
    PNGFixture nearly;
    nearly.gamma = 0.4510;  // 0.8 % off, as some writers round it
    nearly.chromaticities = kSRGBChromaticities;
    std::vector<uint8> nearGamma = chunk_named(chunks_of(png_file(picture, nearly)), "gAMA");
    // Linear samples with wide primaries are far from sRGB, so a reader that let these chunks win
    // over an sRGB chunk or profile would visibly change the dark colours.
    PNGFixture linear;
    linear.gamma = 1.0;
    linear.chromaticities = kWideGamutChromaticities;
    auto linearChunks = chunks_of(png_file(picture, linear));
    std::vector<uint8> linearGamma = chunk_named(linearChunks, "gAMA"), wide = chunk_named(linearChunks, "cHRM");
    PNGFixture profiled;
    profiled.icc = srgb_profile();
    std::vector<uint8> srgbProfile = chunk_named(chunks_of(png_file(picture, profiled)), "iCCP");

    std::vector<uint8> plain = png_file(picture, PNGFixture());
    struct Case {
        const char* name;
        std::vector<uint8> file;
    } cases[] = {
        {"ImageMagick's gAMA and cHRM", magickFile},
        {"ImageMagick's chunks after an sRGB chunk", with_colour_chunks(magickFile, {srgb, gamma, primaries})},
        {"ImageMagick's chunks before an sRGB chunk", with_colour_chunks(magickFile, {gamma, primaries, srgb})},
        {"gAMA and cHRM", with_colour_chunks(plain, {gamma, primaries})},
        {"cHRM and gAMA", with_colour_chunks(plain, {primaries, gamma})},
        {"gAMA a little off 1/2.2", with_colour_chunks(plain, {nearGamma, primaries})},
        {"gAMA, sRGB, cHRM", with_colour_chunks(plain, {gamma, srgb, primaries})},
        {"an sRGB chunk beside a linear gAMA and wide cHRM", with_colour_chunks(plain, {linearGamma, wide, srgb})},
        {"the same after the sRGB chunk", with_colour_chunks(plain, {srgb, linearGamma, wide})},
        {"an sRGB chunk before an sRGB profile", with_colour_chunks(plain, {srgb, srgbProfile})},
        {"an sRGB profile beside a linear gAMA", with_colour_chunks(plain, {linearGamma, srgbProfile})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded decoded = decode_bytes(c.file);
        ASSERT_EQ(decoded.status, B_OK);
        // No tolerance at all, unlike the checks against Little CMS: even a conversion that rounds
        // one value by a level fails.
        EXPECT_EQ(largest_difference(picture, decoded.picture), 0);
    }
}

// Only sRGB is left alone: other gammas and primaries, or a profile beside sRGB's
// gAMA and cHRM, are still converted.
TEST(ColorProfiles, PNGsDescribingOtherColoursAreStillConverted)
{
    Picture picture = dark_picture();
    std::vector<uint8> plain = png_file(picture, PNGFixture());
    PNGFixture described;
    described.gamma = 1 / 2.2;
    described.chromaticities = kSRGBChromaticities;
    auto chunks = chunks_of(png_file(picture, described));
    std::vector<uint8> gamma = chunk_named(chunks, "gAMA"), primaries = chunk_named(chunks, "cHRM");
    PNGFixture mac;
    mac.gamma = 1 / 1.8;
    mac.chromaticities = kSRGBChromaticities;
    PNGFixture wide;
    wide.gamma = 1 / 2.2;
    wide.chromaticities = kWideGamutChromaticities;
    PNGFixture p3;
    p3.icc = display_p3_profile();
    std::vector<uint8> p3Profile = chunk_named(chunks_of(png_file(picture, p3)), "iCCP");
    expect_converted_by(png_file(picture, mac), profile_of_chunks(kSRGBChromaticities, 1 / 1.8));
    expect_converted_by(png_file(picture, wide), profile_of_chunks(kWideGamutChromaticities, 1 / 2.2));
    // The chunks claim sRGB while the profile says Display P3. The profile must win both when it
    // follows them and when it precedes them.
    expect_converted_by(with_colour_chunks(plain, {gamma, primaries, p3Profile}), p3.icc);
    expect_converted_by(with_colour_chunks(plain, {p3Profile, gamma, primaries}), p3.icc);
}

TEST(ColorProfiles, PalettesAreConvertedForEveryColourSpaceAsked)
{
    // 16 * 16 is 256 pixels, so the picture can't have more colours than a PNG palette holds.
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

    // Asks for an indexed bitmap. The expected one is made from the converted picture, so colours
    // must be converted before they are matched to the system palette, not after.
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
    // libjpeg's standard error handler ends the process on a fatal error, so this is only for
    // files that are known to be readable.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    // Must be set between reading the header, which picks a default, and starting the
    // decompressor, which fixes the output size and format read just below.
    info.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&info);
    *width = info.output_width;
    *height = info.output_height;
    std::vector<uint8> inks((size_t)*width * *height * 4);
    // One row a turn: libjpeg advances output_scanline with each row it delivers, and that also
    // gives the place of the next row in the buffer, at 4 bytes a pixel.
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
    // Little CMS gets the inks straight from libjpeg, since a decoded bitmap holds RGB and the
    // inks can't be had back from it.
    EXPECT_TRUE(same_pictures(cmyk_converted_by_lcms(inks, width, height, fixture.icc, true), decoded.picture));
    BMessage stored = as_stored();
    EXPECT_GT(largest_difference(decode_bytes(file, &stored).picture, decoded.picture), 8)
        << "the profile was not applied";
}

TEST(ColorProfiles, BrokenProfilesLeaveTheColoursAsStored)
{
    Picture picture = colourful_picture();
    std::vector<uint8> broken = adobe_rgb_profile();
    // The first 128 bytes, an ICC profile's header, stay intact, so the profile still looks like
    // one from the outside. Its tag table and data become a fixed pattern: byte 128 gets 128 * 31
    // = 3968, which is 128 in eight bits.
    for (size_t i = 128; i < broken.size(); i++)
        broken[i] = (uint8)(i * 31);
    JPEGFixture fixture;
    fixture.icc = broken;
    std::vector<uint8> file = jpeg_file(picture, fixture);
    BMessage stored = as_stored();
    Decoded raw = decode_bytes(file, &stored);
    Decoded decoded = decode_bytes(file);
    // A profile that can't be used must not fail the picture: it still decodes with B_OK, and to
    // the same pixels as with conversion off.
    ASSERT_EQ(decoded.status, B_OK);
    EXPECT_TRUE(same_pictures(raw.picture, decoded.picture));
}

}  // namespace
