// Decoding the public test suites: every PngSuite and libpng test picture and every
// good BMP Suite picture must equal its reference, and every broken file must be
// refused or decoded in part without harm (run these under the sanitizers too).

#include <fstream>
#include <sstream>

#include "TranslatorRoster.h"
#include "TranslatorTestSupport.h"

using namespace test;

namespace {

std::vector<std::string> png_suite_files()
{
    std::vector<std::string> files;
    for (const char* folder : {"pngsuite", "pngsuite/interlaced", "pngtests", "pngtests/png-3"}) {
        for (const std::string& file : files_in(testdata_path(folder), ".png"))
            files.push_back(file);
    }
    return files;
}

// The pixels as stored: the colour conversion (gAMA, cHRM, iCCP to sRGB) is the
// colour tests' business, so it is switched off here.
BMessage stored_colours()
{
    BMessage ioExtension;
    ioExtension.AddBool("convert_profiles", false);
    return ioExtension;
}

TEST(PNGConformance, EveryPictureEqualsLibpngsOwnDecoding)
{
    std::vector<std::string> files = png_suite_files();
    ASSERT_GT(files.size(), 150u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Picture reference = read_png_reference(file);
        ASSERT_GT(reference.width, 0u);
        BMessage ioExtension = stored_colours();
        Decoded decoded = decode_file(file, &ioExtension);
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_EQ(decoded.mime, "image/png");
        EXPECT_TRUE(same_pictures(reference, decoded.picture));
    }
}

// The twins were made from the same pixels, not always with the same colour chunks.
TEST(PNGConformance, InterlacedTwinsDecodeToTheSamePixels)
{
    for (const std::string& file : files_in(testdata_path("pngsuite"), ".png")) {
        std::string leaf = leaf_of(file);
        if (leaf[0] != 'i')
            continue;
        SCOPED_TRACE(leaf);
        BMessage ioExtension = stored_colours();
        Decoded interlaced = decode_file(file, &ioExtension);
        Decoded plain = decode_file(testdata_path("pngsuite/" + leaf.substr(1)), &ioExtension);
        ASSERT_EQ(interlaced.status, B_OK);
        ASSERT_EQ(plain.status, B_OK);
        EXPECT_TRUE(same_pictures(plain.picture, interlaced.picture));
    }
}

// A destination that cannot give back what was written to it.
class WriteOnlyStream : public BMallocIO {
public:
    virtual ssize_t ReadAt(off_t, void*, size_t) { return B_NOT_ALLOWED; }
};

std::vector<uint8> translated(const std::string& file, BMallocIO* destination, BMessage* ioExtension)
{
    std::vector<uint8> bytes = read_file(file);
    BMemoryIO source(bytes.data(), bytes.size());
    if (roster()->Translate(&source, nullptr, ioExtension, destination, B_TRANSLATOR_BITMAP) != B_OK)
        return {};
    return bytes_of(*destination);
}

// The passes combine in the destination's rows when it gives them back, else in a
// copy of the picture: the stream's bytes are the plain twin's either way, for
// every colour space asked.
TEST(PNGConformance, InterlacedPassesCombineAlikeWhereverTheyGo)
{
    for (bool cmap8 : {false, true}) {
        for (const std::string& file : files_in(testdata_path("pngsuite"), ".png")) {
            std::string leaf = leaf_of(file);
            if (leaf[0] != 'i')
                continue;
            SCOPED_TRACE(leaf + (cmap8 ? " as B_CMAP8" : ""));
            BMessage ioExtension = stored_colours();
            if (cmap8)
                ioExtension.AddInt32(B_TRANSLATOR_EXT_BITMAP_COLOR_SPACE, B_CMAP8);
            BMallocIO plainDestination, readable;
            WriteOnlyStream writeOnly;
            std::vector<uint8> plain =
                translated(testdata_path("pngsuite/" + leaf.substr(1)), &plainDestination, &ioExtension);
            ASSERT_FALSE(plain.empty());
            EXPECT_EQ(translated(file, &readable, &ioExtension), plain);
            EXPECT_EQ(translated(file, &writeOnly, &ioExtension), plain);
        }
    }
}

// Only the copy of a destination that cannot give its rows back counts against the
// limit beside the bitmap.
TEST(PNGConformance, OnlyACopyOfTheInterlacedPictureCountsAgainstTheLimit)
{
    std::string file = testdata_path("pngsuite/ibasn6a08.png");  // 32 x 32 RGBA
    BMessage exact = stored_colours();
    exact.AddInt64("max_picture_bytes", 32 * 32 * 4);
    BMallocIO readable;
    WriteOnlyStream writeOnly;
    std::vector<uint8> bytes = read_file(file);
    BMemoryIO first(bytes.data(), bytes.size()), second(bytes.data(), bytes.size());
    EXPECT_EQ(roster()->Translate(&first, nullptr, &exact, &readable, B_TRANSLATOR_BITMAP), B_OK);
    EXPECT_EQ(roster()->Translate(&second, nullptr, &exact, &writeOnly, B_TRANSLATOR_BITMAP), B_NO_MEMORY);
    BMessage twice = stored_colours();
    twice.AddInt64("max_picture_bytes", 2 * 32 * 32 * 4);
    BMemoryIO third(bytes.data(), bytes.size());
    WriteOnlyStream another;
    EXPECT_EQ(roster()->Translate(&third, nullptr, &twice, &another, B_TRANSLATOR_BITMAP), B_OK);
}

TEST(PNGConformance, TransparencyGivesAnAlphaBitmapAndOpaqueFilesDoNot)
{
    struct Case {
        const char* file;
        color_space space;
    } cases[] = {
        {"pngsuite/basn6a08.png", B_RGBA32},   // RGBA
        {"pngsuite/basn4a08.png", B_RGBA32},   // grey and alpha
        {"pngsuite/ftbbn3p08.png", B_RGBA32},  // palette with tRNS
        {"pngsuite/basn2c08.png", B_RGB32},   {"pngsuite/basn0g16.png", B_RGB32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Decoded decoded = decode_file(testdata_path(c.file));
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_EQ(decoded.space, c.space);
    }
}

struct SuiteEntry {
    std::string file;
    std::string reference;
    std::string verdict;
};

std::vector<SuiteEntry> bmp_suite_index()
{
    std::vector<SuiteEntry> entries;
    std::ifstream index(testdata_path("bmpsuite/index.tsv"));
    std::string line;
    std::getline(index, line);  // the column names
    while (std::getline(index, line)) {
        std::istringstream fields(line);
        SuiteEntry entry;
        std::getline(fields, entry.file, '\t');
        std::getline(fields, entry.reference, '\t');
        std::getline(fields, entry.verdict, '\t');
        entries.push_back(entry);
    }
    return entries;
}

// The index's reference for the picture with non-square pixels is stretched to
// square ones with a smoothing filter; the decoder delivers the pixels as stored,
// which the suite's "-e" rendering shows.
std::string reference_for(const SuiteEntry& entry)
{
    if (entry.file == "g/pal8nonsquare.bmp")
        return "html/pal8nonsquare-e.png";
    return entry.reference;
}

TEST(BMPConformance, EveryGoodPictureEqualsItsReference)
{
    int checked = 0;
    for (const SuiteEntry& entry : bmp_suite_index()) {
        if (entry.verdict != "g")
            continue;
        SCOPED_TRACE(entry.file);
        Picture reference = read_png_reference(testdata_path("bmpsuite/" + reference_for(entry)));
        ASSERT_GT(reference.width, 0u);
        Decoded decoded = decode_file(testdata_path("bmpsuite/" + entry.file));
        ASSERT_EQ(decoded.status, B_OK);
        EXPECT_EQ(decoded.mime, "image/bmp");
        EXPECT_TRUE(same_pictures(reference, decoded.picture));
        checked++;
    }
    EXPECT_EQ(checked, (int)files_in(testdata_path("bmpsuite/g"), ".bmp").size());
}

// Broken, questionable and extreme files: any outcome but harm. A decoder that
// claims success must have delivered a whole picture.
TEST(Robustness, BrokenFilesAreRefusedOrDecodedInPart)
{
    std::vector<std::string> files;
    for (const char* folder : {"bmpsuite/b", "bmpsuite/q", "bmpsuite/x"})
        for (const std::string& file : files_in(testdata_path(folder), ".bmp"))
            files.push_back(file);
    for (const char* folder : {"pngtests/crashers", "pngtests/badpal"})
        for (const std::string& file : files_in(testdata_path(folder), ".png"))
            files.push_back(file);
    ASSERT_GT(files.size(), 90u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Decoded decoded = decode_file(file);
        if (decoded.status == B_OK) {
            EXPECT_NE(decoded.space, B_NO_COLOR_SPACE);
            EXPECT_GT(decoded.picture.width, 0u);
        }
    }
}

}  // namespace
