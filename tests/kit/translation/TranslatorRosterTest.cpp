// BTranslatorRoster over the built translators: loading folders (and skipping what
// is not a translator), choosing among translators, the records it hands out, and
// translating sources that stand anywhere.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BitmapStream.h"
#include "Bitmap.h"
#include "DataIO.h"
#include "Entry.h"
#include "Message.h"
#include "Path.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"

namespace {

const std::string kTranslators = std::string(VISTREL_BUILD_DIR) + "/translators";
// The writer count follows from this, 12 - 1 = 11, so a translator added to the build needs a
// change here only if it also writes.
const int32 kTranslatorCount = 12;
// The camera raw translator writes nothing, so it reads no bitmap stream either.
const int32 kWriterCount = kTranslatorCount - 1;

std::string temporary_folder()
{
    // Has to be an array, as mkdtemp replaces the X's in place; each call gives a new empty
    // folder.
    char pattern[] = "/tmp/vistrel-roster-test-XXXXXX";
    return mkdtemp(pattern);
}

void copy_file(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// A 4 x 2 bitmap stream of opaque grey.
std::vector<uint8> bits_stream()
{
    // Bounds include their last column and row, so 0 to 3 by 0 to 1 is 4 x 2 pixels: 32 bytes of
    // pixels after the 32-byte header, 64 in all.
    BBitmap bitmap(BRect(0, 0, 3, 1), B_RGB32);
    memset(bitmap.Bits(), 0x80, bitmap.BitsLength());
    BBitmapStream stream(&bitmap);
    std::vector<uint8> bytes((size_t)stream.Size());
    stream.ReadAt(0, bytes.data(), bytes.size());
    return bytes;
}

// Each test gets a new fixture and so a roster of its own, loaded with all the built translators.
class RosterTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so tests can take a loaded
    // roster for granted.
    void SetUp() override { ASSERT_EQ(fRoster.AddTranslators(kTranslators.c_str()), B_OK); }

    // Finds an id by the exact name a translator reports, so tests do not depend on the loading
    // order. An absent name gives 0, which no translator has because ids start at 1; the roster
    // then answers B_NO_TRANSLATOR.
    translator_id Named(const char* name)
    {
        translator_id* ids;
        int32 count;
        translator_id found = 0;
        fRoster.GetAllTranslators(&ids, &count);
        for (int32 i = 0; i < count; i++) {
            const char* translatorName;
            fRoster.GetTranslatorInfo(ids[i], &translatorName, nullptr, nullptr);
            if (strcmp(translatorName, name) == 0)
                found = ids[i];
        }
        delete[] ids;
        return found;
    }

    BTranslatorRoster fRoster;
};

TEST(RosterLoading, FilesThatAreNotTranslatorsAreSkipped)
{
    std::string folder = temporary_folder();
    copy_file(kTranslators + "/PNGTranslator.so", folder + "/PNGTranslator.so");
    // This file has the right suffix but cannot be loaded, the library copied next loads but holds
    // no translator, and the text file has another suffix. None of them may make the folder fail.
    std::ofstream(folder + "/broken.so") << "not a shared object";
    copy_file(std::string(VISTREL_BUILD_DIR) + "/lib/libvistrel-support.so", folder + "/library.so");
    std::ofstream(folder + "/notes.txt") << "ignored";

    BTranslatorRoster roster;
    EXPECT_EQ(roster.AddTranslators(folder.c_str()), B_OK);
    translator_id* ids;
    int32 count;
    ASSERT_EQ(roster.GetAllTranslators(&ids, &count), B_OK);
    ASSERT_EQ(count, 1);
    const char* name;
    ASSERT_EQ(roster.GetTranslatorInfo(ids[0], &name, nullptr, nullptr), B_OK);
    EXPECT_STREQ(name, "PNG images");
    delete[] ids;

    // A missing folder is an error, unlike a bad file inside a folder that exists.
    EXPECT_EQ(roster.AddTranslators((folder + "/missing").c_str()), B_ENTRY_NOT_FOUND);
}

TEST(RosterLoading, AFolderNamedEarlierShadowsALaterOne)
{
    std::string first = temporary_folder();
    copy_file(kTranslators + "/PNGTranslator.so", first + "/PNGTranslator.so");
    BTranslatorRoster roster;
    // Both folders hold a PNGTranslator.so. The later one is dropped, so the count stays 12
    // instead of becoming 13.
    ASSERT_EQ(roster.AddTranslators((first + ":" + kTranslators).c_str()), B_OK);
    translator_id* ids;
    int32 count;
    ASSERT_EQ(roster.GetAllTranslators(&ids, &count), B_OK);
    EXPECT_EQ(count, kTranslatorCount);
    entry_ref ref;
    // The first folder is read first, so its only translator has the first id; the path shows
    // which of the two copies was kept.
    ASSERT_EQ(roster.GetRefFor(ids[0], &ref), B_OK);
    BPath path(&ref);
    EXPECT_EQ(std::string(path.Path()), first + "/PNGTranslator.so");
    delete[] ids;
}

TEST_F(RosterTest, EveryTranslatorHasItsRecords)
{
    translator_id* ids;
    int32 count;
    ASSERT_EQ(fRoster.GetAllTranslators(&ids, &count), B_OK);
    ASSERT_EQ(count, kTranslatorCount);
    for (int32 i = 0; i < count; i++) {
        // Ids run from 1 without gaps, in the order of the list.
        EXPECT_EQ(ids[i], (translator_id)i + 1);
        const char* name;
        const char* info;
        int32 version;
        ASSERT_EQ(fRoster.GetTranslatorInfo(ids[i], &name, &info, &version), B_OK);
        EXPECT_GT(strlen(name), 0u);
        EXPECT_GT(strlen(info), 0u);
        EXPECT_GT(version, 0);
        // Every translator reads and gives the bitmap stream, in the bitmap group.
        const translation_format* formats;
        // The format records are read in place and not freed, whereas the id list belongs to the
        // caller.
        int32 formatCount;
        ASSERT_EQ(fRoster.GetOutputFormats(ids[i], &formats, &formatCount), B_OK);
        bool givesBits = false;
        for (int32 f = 0; f < formatCount; f++) {
            EXPECT_EQ(formats[f].group, (uint32)B_TRANSLATOR_BITMAP);
            givesBits |= formats[f].type == B_TRANSLATOR_BITMAP;
        }
        EXPECT_TRUE(givesBits) << name;
        ASSERT_EQ(fRoster.GetInputFormats(ids[i], &formats, &formatCount), B_OK);
        EXPECT_GT(formatCount, 0);
    }
    delete[] ids;

    const char* name;
    // 99 lies above the last id and 0, used below, under the first.
    EXPECT_EQ(fRoster.GetTranslatorInfo(99, &name, nullptr, nullptr), B_NO_TRANSLATOR);
    const translation_format* formats;
    int32 formatCount;
    EXPECT_EQ(fRoster.GetOutputFormats(0, &formats, &formatCount), B_NO_TRANSLATOR);
}

TEST_F(RosterTest, EveryWriterIdentifiesABitmapStream)
{
    std::vector<uint8> bytes = bits_stream();
    BMemoryIO source(bytes.data(), bytes.size());
    translator_info* infos;
    int32 count;
    ASSERT_EQ(fRoster.GetTranslators(&source, nullptr, &infos, &count), B_OK);
    // One info for each translator that accepts the source. The array is the caller's to delete.
    EXPECT_EQ(count, kWriterCount);
    for (int32 i = 0; i < count; i++) {
        EXPECT_EQ(infos[i].type, (uint32)B_TRANSLATOR_BITMAP);
        EXPECT_EQ(infos[i].group, (uint32)B_TRANSLATOR_BITMAP);
        // Strictly rising ids also rule out the same translator being listed twice.
        if (i > 0) {
            EXPECT_GT(infos[i].translator, infos[i - 1].translator);
        }
    }
    delete[] infos;
    // The source is left at its start after all the translators have looked at it, ready for the
    // next reader.
    EXPECT_EQ(source.Position(), 0);
}

TEST_F(RosterTest, IdentifyChoosesTheBestTranslatorThatGivesTheWantedType)
{
    std::vector<uint8> bytes = bits_stream();
    BMemoryIO source(bytes.data(), bytes.size());
    translator_info info;
    // Quality x capability: the raw bitmap translator's 0.25 beats the writers' 0.24.
    ASSERT_EQ(fRoster.Identify(&source, nullptr, &info), B_OK);
    EXPECT_EQ(info.translator, Named("Raw bitmaps"));
    // The wanted type comes before the score: the raw bitmap translator rates higher but does not
    // give JPEG, so it drops out.
    ASSERT_EQ(fRoster.Identify(&source, nullptr, &info, 0, nullptr, 'JPEG'), B_OK);
    EXPECT_EQ(info.translator, Named("JPEG images"));
    EXPECT_EQ(fRoster.Identify(&source, nullptr, &info, 0, nullptr, 'XXXX'), B_NO_TRANSLATOR);
}

TEST_F(RosterTest, TranslateRewindsASourceThatStandsAnywhere)
{
    std::vector<uint8> bytes = bits_stream();
    BMemoryIO source(bytes.data(), bytes.size());
    BMallocIO png;
    // Position 17 is in the middle of the 32-byte header; a translator reading from there would
    // not find the magic number at the start.
    source.Seek(17, SEEK_SET);
    ASSERT_EQ(fRoster.Translate(Named("PNG images"), &source, nullptr, &png, 'PNG '), B_OK);

    // 5 is inside the 8-byte PNG signature and the 9 used below is just past it, so neither
    // position shows a recognisable beginning.
    png.Seek(5, SEEK_SET);
    translator_info info;
    ASSERT_EQ(fRoster.Identify(&png, nullptr, &info), B_OK);
    EXPECT_STREQ(info.MIME, "image/png");
    EXPECT_EQ(png.Position(), 0);

    png.Seek(9, SEEK_SET);
    BBitmapStream stream;
    // With no translator id and no info, the roster has to identify the source itself before it
    // translates.
    ASSERT_EQ(fRoster.Translate(&png, nullptr, nullptr, &stream, B_TRANSLATOR_BITMAP), B_OK);
    BBitmap* bitmap;
    ASSERT_EQ(stream.DetachBitmap(&bitmap), B_OK);
    EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 3, 1));
    // PNG is lossless, so the grey value comes back exactly. The detached bitmap now belongs to
    // the test, which deletes it.
    EXPECT_EQ(((uint8*)bitmap->Bits())[0], 0x80);
    delete bitmap;
}

TEST_F(RosterTest, ATranslatorThatCannotReadTheSourceRefusesIt)
{
    std::vector<uint8> bytes = bits_stream();
    BMemoryIO source(bytes.data(), bytes.size());
    BMallocIO png;
    ASSERT_EQ(fRoster.Translate(Named("PNG images"), &source, nullptr, &png, 'PNG '), B_OK);
    BBitmapStream stream;
    EXPECT_EQ(fRoster.Translate(Named("JPEG images"), &png, nullptr, &stream, B_TRANSLATOR_BITMAP), B_NO_TRANSLATOR);
    // The PNG translator can read this source, but PNG to PNG is not a translation it offers, so
    // it refuses as the JPEG one did.
    EXPECT_EQ(fRoster.Translate(Named("PNG images"), &png, nullptr, &stream, 'PNG '), B_NO_TRANSLATOR);
}

TEST_F(RosterTest, ConfigurationMessagesHoldTheTranslatorsSettings)
{
    BMessage settings;
    ASSERT_EQ(fRoster.GetConfigurationMessage(Named("JPEG images"), &settings), B_OK);
    int32 quality;
    // Only the presence of the setting is checked, not its value.
    EXPECT_EQ(settings.FindInt32("quality", &quality), B_OK);
    EXPECT_EQ(fRoster.GetConfigurationMessage(99, &settings), B_NO_TRANSLATOR);
}

}  // namespace

// Translator settings of this process stay out of the user's folder.
static const bool kPrivateSettings = [] {
    // Runs while the program's globals are initialised, before main starts a test and so before a
    // roster loads a translator. setenv copies the folder name, so the local array may go, and the
    // 1 replaces a value set outside. The returned true only gives the constant something to hold.
    char pattern[] = "/tmp/vistrel-roster-settings-XXXXXX";
    setenv("XDG_CONFIG_HOME", mkdtemp(pattern), 1);
    return true;
}();
