// Replays every past fuzzer crasher and every fixture through the fuzz targets'
// own bodies, under AddressSanitizer and UBSan (or valgrind, for the build without
// them): a case that once crashed runs the same way in every test run.
//
// Crashers live in tests/hardening/crashers/<target>/, named after their case. The
// readers also get every test picture and every reader's crasher, since what broke
// one decoder is a hostile file for all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzEntries.h"
#include "TranslatorAddOn.h"
#include "image.h"

namespace fs = std::filesystem;

namespace {

const std::string kSource = VISTREL_SOURCE_DIR;
const std::string kHardening = kSource + "/tests/hardening";

typedef int (*FuzzBody)(const uint8_t*, size_t);
typedef int (*TranslatorBody)(const translator_descriptor*, const uint8_t*, size_t);

struct ReplayTarget {
    const char* name;
    FuzzBody body;               // or NULL for a translator's target
    const char* translator;      // the add-on's file name, without ".so"
    TranslatorBody translatorBody;
};

const ReplayTarget kTargets[] = {
    {"message_unflatten", FuzzMessageUnflatten, NULL, NULL},
    {"stream_writes", FuzzStreamWrites, NULL, NULL},
    {"stream_dither", FuzzStreamDither, NULL, NULL},
    {"png_read", NULL, "PNGTranslator", FuzzTranslatorRead},
    {"png_write", NULL, "PNGTranslator", FuzzTranslatorWrite},
    {"jpeg_read", NULL, "JPEGTranslator", FuzzTranslatorRead},
    {"jpeg_write", NULL, "JPEGTranslator", FuzzTranslatorWrite},
    {"gif_read", NULL, "GIFTranslator", FuzzTranslatorRead},
    {"gif_write", NULL, "GIFTranslator", FuzzTranslatorWrite},
    {"bmp_read", NULL, "BMPTranslator", FuzzTranslatorRead},
    {"bmp_write", NULL, "BMPTranslator", FuzzTranslatorWrite},
    {"tiff_read", NULL, "TIFFTranslator", FuzzTranslatorRead},
    {"tiff_write", NULL, "TIFFTranslator", FuzzTranslatorWrite},
    {"webp_read", NULL, "WebPTranslator", FuzzTranslatorRead},
    {"webp_write", NULL, "WebPTranslator", FuzzTranslatorWrite},
    {"pnm_read", NULL, "PNMTranslator", FuzzTranslatorRead},
    {"pnm_write", NULL, "PNMTranslator", FuzzTranslatorWrite},
    {"raw_read", NULL, "RawTranslator", FuzzTranslatorRead},
};

bool IsReader(const ReplayTarget& target)
{
    return target.translatorBody == FuzzTranslatorRead;
}

// Every file below `folder`, sorted; nothing when it does not exist.
void AddFilesBelow(const fs::path& folder, std::vector<fs::path>* files)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file())
            files->push_back(entry.path());
    }
}

std::vector<fs::path> InputsOf(const ReplayTarget& target)
{
    std::vector<fs::path> files;
    AddFilesBelow(kHardening + "/seeds/" + target.name, &files);
    AddFilesBelow(kHardening + "/crashers/" + target.name, &files);
    if (IsReader(target)) {
        AddFilesBelow(kSource + "/tests/testdata", &files);
        AddFilesBelow(kHardening + "/pictures", &files);
        for (const ReplayTarget& other : kTargets) {
            if (IsReader(other) && &other != &target)
                AddFilesBelow(kHardening + "/crashers/" + other.name, &files);
        }
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The translator add-on of the replay build: sanitized copies when there are.
const translator_descriptor* LoadTranslator(const char* name)
{
    std::string path = std::string(VISTREL_REPLAY_TRANSLATORS_DIR) + "/" + name + ".so";
    image_id image = load_add_on(path.c_str());
    if (image < 0)
        return NULL;
    void* entry = NULL;
    if (get_image_symbol(image, B_TRANSLATOR_ENTRY_SYMBOL, B_SYMBOL_TYPE_TEXT, &entry) != B_OK)
        return NULL;
    return reinterpret_cast<translator_entry_func>(entry)();
}

class ReplayTest : public ::testing::TestWithParam<ReplayTarget> {
protected:
    static void SetUpTestSuite() { FuzzSetUp(); }
};

TEST_P(ReplayTest, EveryInputRunsCleanly)
{
    const ReplayTarget& target = GetParam();
    const translator_descriptor* translator = NULL;
    if (target.translator != NULL) {
        translator = LoadTranslator(target.translator);
        ASSERT_NE(translator, nullptr) << "cannot load " << target.translator;
    }
    std::vector<fs::path> inputs = InputsOf(target);
    if (IsReader(target))
        ASSERT_FALSE(inputs.empty()) << "no test pictures found";
    for (const fs::path& input : inputs) {
        // Printed first, so a sanitizer's report that ends the process names the case.
        fprintf(stderr, "%s: %s\n", target.name, input.c_str());
        std::vector<uint8_t> bytes = ReadFile(input);
        if (translator != NULL)
            target.translatorBody(translator, bytes.data(), bytes.size());
        else
            target.body(bytes.data(), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ReplayTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<ReplayTarget>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
