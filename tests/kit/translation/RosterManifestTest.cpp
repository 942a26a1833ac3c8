// The roster with a translator manifest: opening a picture loads only the
// translators whose signatures match it, the whole list is loaded when asked for, a
// changed or unreadable manifest falls back to loading, and every picture is given
// to the same translator as when all are loaded. Which add-ons are mapped is
// process-wide, so these tests have an executable of their own.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "File.h"
#include "ScratchFiles.h"
#include "TranslatorManifest.h"
#include "TranslatorRoster.h"

namespace {

// The build's own folder, so tests that overwrite an add-on or a manifest work on copies in a
// temporary folder instead.
const std::string kTranslators = std::string(VISTREL_BUILD_DIR) + "/translators";

// The translator add-ons this process has mapped, by file name.
std::set<std::string> mapped_translators()
{
    // A loaded library has several lines in the maps file, one for each mapped segment, and the
    // set folds them into one name.
    std::set<std::string> mapped;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // The search starts at the last slash, so a folder called something like "Translator.so"
        // does not count. Copies under other names, such as First.so below, are not seen either.
        size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.find("Translator.so", slash) != std::string::npos)
            mapped.insert(line.substr(slash + 1));
    }
    return mapped;
}

std::string temporary_folder()
{
    // mkdtemp writes the chosen letters over the X's, so the pattern has to be a writable array.
    // The pointer it returns points into that array and is copied into the string before the array
    // goes.
    char pattern[] = "/tmp/vistrel-manifest-test-XXXXXX";
    return mkdtemp(pattern);
}

void copy_file(const std::string& from, const std::string& to)
{
    // Overwrites a file that is already there, which the stale entry test relies on. Both streams
    // close on return, so the copy is complete on disk before the caller goes on.
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
}

std::string translator_name(BTranslatorRoster& roster, translator_id id)
{
    const char* name = nullptr;
    // An unknown id gives an empty name, so a comparison with the expected name fails with a
    // readable message.
    return roster.GetTranslatorInfo(id, &name, nullptr, nullptr) == B_OK ? name : "";
}

// Comes first: nothing else of this process has loaded a translator yet.
TEST(RosterManifest, OpeningAJPEGLoadsOnlyTheJPEGTranslator)
{
    // Without a manifest the roster would load every add-on at once and the checks below would
    // fail for another reason, so its presence is asserted first.
    ASSERT_TRUE(translation::read_manifest(kTranslators).size() >= 12u) << "the build writes the manifest";
    BTranslatorRoster roster;
    ASSERT_EQ(roster.AddTranslators(kTranslators.c_str()), B_OK);
    EXPECT_TRUE(mapped_translators().empty());

    BFile jpeg(test::testdata_path("bmpsuite/html/rgb24.jpg").c_str(), B_READ_ONLY);
    ASSERT_EQ(jpeg.InitCheck(), B_OK);
    translator_info info;
    ASSERT_EQ(roster.Identify(&jpeg, nullptr, &info), B_OK);
    EXPECT_STREQ(info.MIME, "image/jpeg");
    // Comparing whole sets catches an additional translator as well as a missing one.
    EXPECT_EQ(mapped_translators(), std::set<std::string>{"JPEGTranslator.so"});
    BBitmapStream decoded;
    // The info from Identify is passed on, so the choice of translator is already made; decoding
    // must not map another add-on.
    EXPECT_EQ(roster.Translate(&jpeg, &info, nullptr, &decoded, B_TRANSLATOR_BITMAP), B_OK);
    EXPECT_EQ(mapped_translators(), std::set<std::string>{"JPEGTranslator.so"});

    // The whole list loads them all.
    translator_id* ids;
    int32 count;
    ASSERT_EQ(roster.GetAllTranslators(&ids, &count), B_OK);
    delete[] ids;
    EXPECT_EQ(count, 12);
    EXPECT_EQ(mapped_translators().size(), 12u);
}

TEST(RosterManifest, AChangedTranslatorFileIsLoadedAgain)
{
    std::string folder = temporary_folder();
    copy_file(kTranslators + "/PNGTranslator.so", folder + "/First.so");
    copy_file(kTranslators + "/GIFTranslator.so", folder + "/Second.so");
    // Written after both copies, since the manifest describes the files as they are at this
    // moment.
    ASSERT_EQ(translation::write_manifest(folder), B_OK);
    {
        // The inner block ends this roster before its first add-on is overwritten in place.
        BTranslatorRoster roster;
        ASSERT_EQ(roster.AddTranslators(folder.c_str()), B_OK);
        EXPECT_EQ(translator_name(roster, 1), "PNG images");
        EXPECT_EQ(translator_name(roster, 2), "GIF images");
    }
    // Another translator in the first file's place: the manifest's entry is stale.
    copy_file(kTranslators + "/BMPTranslator.so", folder + "/First.so");
    // The manifest was not written again: its first entry still describes the PNG add-on while
    // First.so now holds the BMP one. Second.so is unchanged, so id 2 must keep its name.
    BTranslatorRoster roster;
    ASSERT_EQ(roster.AddTranslators(folder.c_str()), B_OK);
    EXPECT_EQ(translator_name(roster, 1), "BMP images");
    EXPECT_EQ(translator_name(roster, 2), "GIF images");
    BMallocIO bmp;
    bmp.Write("BM", 2);
    translator_info info;
    EXPECT_EQ(roster.Identify(&bmp, nullptr, &info), B_NO_TRANSLATOR);  // too short, but asked
}

TEST(RosterManifest, AnUnreadableManifestCountsAsMissing)
{
    std::string folder = temporary_folder();
    copy_file(kTranslators + "/PNGTranslator.so", folder + "/PNGTranslator.so");
    ASSERT_EQ(translation::write_manifest(folder), B_OK);
    std::string manifest = folder + "/" + translation::kManifestFileName;
    // Four kinds of damage: an empty file, an add-on line with two numbers instead of three and no
    // end line, a signature whose "zz" is not hexadecimal, and a foreign first line.
    for (const char* damage : {"", "vistrel-translator-manifest 1\nadd-on PNGTranslator.so 1 2\n",
                               "vistrel-translator-manifest 1\nadd-on PNGTranslator.so 1 2 3\nsignature zz 00\nend\n",
                               "some other file\n"}) {
        // The temporary stream closes at the end of this statement, so the damage is on disk
        // before the manifest is read.
        std::ofstream(manifest, std::ios::trunc) << damage;
        EXPECT_TRUE(translation::read_manifest(folder).empty()) << damage;
        BTranslatorRoster roster;
        ASSERT_EQ(roster.AddTranslators(folder.c_str()), B_OK);
        EXPECT_EQ(translator_name(roster, 1), "PNG images") << damage;
    }
}

// Pictures of every format the translators write, from one small picture.
std::vector<std::vector<uint8>> written_pictures(BTranslatorRoster& roster)
{
    BBitmap bitmap(BRect(0, 0, 15, 9), B_RGB32);
    // The product wraps at 256, so byte 36 is 252 and byte 37 is 3. Neighbouring bytes differ,
    // which gives the writers more than a flat colour.
    for (int32 i = 0; i < bitmap.BitsLength(); i++)
        static_cast<uint8*>(bitmap.Bits())[i] = uint8(i * 7);
    std::vector<std::vector<uint8>> pictures;
    translator_id* ids;
    int32 count;
    roster.GetAllTranslators(&ids, &count);
    for (int32 i = 0; i < count; i++) {
        const translation_format* formats;
        int32 formatCount;
        roster.GetOutputFormats(ids[i], &formats, &formatCount);
        for (int32 f = 0; f < formatCount; f++) {
            // A new source and a new output for each format, so no position or data carries over
            // from the previous translation.
            BBitmapStream source(&bitmap);
            BMallocIO written;
            // A failed translation only adds no picture; the caller checks that enough were
            // written.
            if (roster.Translate(ids[i], &source, nullptr, &written, formats[f].type) == B_OK) {
                const uint8* bytes = static_cast<const uint8*>(written.Buffer());
                pictures.emplace_back(bytes, bytes + written.BufferLength());
            }
            BBitmap* detached;
            // The stream hands the bitmap back, but it is not deleted: it is a local of this
            // function and serves the next stream too.
            source.DetachBitmap(&detached);
        }
    }
    delete[] ids;
    return pictures;
}

TEST(RosterManifest, EveryPictureGoesToTheTranslatorItWentToWithoutTheManifest)
{
    // Only the .so files are copied, so this folder has no manifest and its roster has to load the
    // add-ons. The file names are kept, because the test compares translator ids and these depend
    // on the order of the files.
    std::string eagerFolder = temporary_folder();
    for (const std::string& file : test::files_in(kTranslators, ".so"))
        copy_file(file, eagerFolder + "/" + test::leaf_of(file));
    BTranslatorRoster eager;
    ASSERT_EQ(eager.AddTranslators(eagerFolder.c_str()), B_OK);
    BTranslatorRoster lazy;
    ASSERT_EQ(lazy.AddTranslators(kTranslators.c_str()), B_OK);

    // The eager roster does the writing, so the lazy one has not been asked anything when the
    // comparison starts.
    std::vector<std::vector<uint8>> pictures = written_pictures(eager);
    ASSERT_GE(pictures.size(), 12u);
    for (const char* folder :
         {"pngsuite", "pngsuite/interlaced", "pngtests", "pngtests/badpal", "pngtests/crashers", "pngtests/png-3",
          "bmpsuite/b", "bmpsuite/g", "bmpsuite/html", "bmpsuite/q", "bmpsuite/x"}) {
        for (const char* suffix : {".png", ".bmp", ".jpg"}) {
            for (const std::string& file : test::files_in(test::testdata_path(folder), suffix))
                pictures.push_back(test::read_file(file));
        }
    }
    // Fails if the test data was not found, which would leave only the few written pictures to
    // compare.
    ASSERT_GT(pictures.size(), 300u);
    // Sources too short to decode: nothing at all, the first two bytes of a JPEG, and 8 of the 32
    // bytes of a bitmap stream header.
    pictures.push_back({});
    pictures.push_back({0xFF, 0xD8});
    pictures.push_back({'b', 'i', 't', 's', 0, 0, 0, 0});
    for (size_t p = 0; p < pictures.size(); p++) {
        for (uint32 wantType : {uint32(0), uint32(B_TRANSLATOR_BITMAP), uint32('PNG ')}) {
            // Each roster reads through its own source, so one cannot move the position the other
            // starts from.
            BMemoryIO eagerSource(pictures[p].data(), pictures[p].size());
            BMemoryIO lazySource(pictures[p].data(), pictures[p].size());
            translator_info eagerInfo{}, lazyInfo{};
            status_t eagerStatus = eager.Identify(&eagerSource, nullptr, &eagerInfo, 0, nullptr, wantType);
            status_t lazyStatus = lazy.Identify(&lazySource, nullptr, &lazyInfo, 0, nullptr, wantType);
            ASSERT_EQ(lazyStatus, eagerStatus) << "picture " << p;
            // A failed Identify leaves nothing in the infos to compare; equal status is enough.
            if (eagerStatus != B_OK)
                continue;
            EXPECT_EQ(lazyInfo.translator, eagerInfo.translator) << "picture " << p;
            EXPECT_EQ(lazyInfo.type, eagerInfo.type) << "picture " << p;
            EXPECT_STREQ(lazyInfo.name, eagerInfo.name) << "picture " << p;
            EXPECT_EQ(lazySource.Position(), 0);
        }
    }
}

}  // namespace
