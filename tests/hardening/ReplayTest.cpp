// Replays every past fuzzer crasher and every fixture through the fuzz targets'
// own bodies, under AddressSanitizer and UBSan (or valgrind, for the build without
// them): a case that once crashed runs the same way in every test run.
//
// Crashers live in tests/hardening/crashers/<target>/, named after their case. The
// readers also get every test picture, every hostile file and every reader's
// crasher, since what broke one decoder is a hostile file for all of them.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "FuzzEntries.h"
#include "TranslatorAddOn.h"
#include "image.h"

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// An allocation this large, or this much memory in all, is a size taken from a file
// unchecked: the fuzz targets limit pictures to 1 MiB.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=256:allocator_may_return_null=0:hard_rss_limit_mb=2048:detect_leaks=1";
}

// As tests/hardening/lsan.supp: one-time allocations inside the codec libraries.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:_dl_init\nleak:libx265.so\n";
}
#endif

namespace {

// Longer than any input takes, so that only a hang reaches it.
const unsigned kInputDeadlineSeconds = VISTREL_REPLAY_INPUT_DEADLINE;
const char* currentInput = "";

void ReportHang(int)
{
    static const char message[] = "an input ran past its deadline: ";
    write(STDERR_FILENO, message, sizeof(message) - 1);
    write(STDERR_FILENO, currentInput, strlen(currentInput));
    write(STDERR_FILENO, "\n", 1);
    abort();
}

const std::string kSource = VISTREL_SOURCE_DIR;
const std::string kHardening = kSource + "/tests/hardening";

typedef int (*FuzzBody)(const uint8_t*, size_t);
typedef int (*TranslatorBody)(const translator_descriptor*, const uint8_t*, size_t);

struct ReplayTarget {
    std::string name;            // as the fuzz target: png_read for fuzz_png_read
    FuzzBody body;               // or nullptr for a translator's target
    std::string translatorPath;  // the add-on a translator's target runs
    TranslatorBody translatorBody;
};

// What a failing case is called in the test's output.
void PrintTo(const ReplayTarget& target, std::ostream* out)
{
    *out << target.name;
}

bool IsReader(const ReplayTarget& target)
{
    return target.translatorBody == FuzzTranslatorRead;
}

// The fixed targets, then a reader and a writer for every translator of the replay
// build (PNGTranslator.so gives png_read and png_write).
std::vector<ReplayTarget> AllTargets()
{
    std::vector<ReplayTarget> targets = {
        {"message_unflatten", FuzzMessageUnflatten, "", nullptr},
        {"stream_writes", FuzzStreamWrites, "", nullptr},
        {"stream_dither", FuzzStreamDither, "", nullptr},
        {"color_profile", FuzzColorProfile, "", nullptr},
    };
    std::vector<fs::path> addons;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(VISTREL_REPLAY_TRANSLATORS_DIR, error)) {
        std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".so" && stem.size() > 10 && stem.rfind("Translator") == stem.size() - 10)
            addons.push_back(entry.path());
    }
    std::sort(addons.begin(), addons.end());
    for (const fs::path& addon : addons) {
        std::string name = addon.stem().string();
        name.resize(name.size() - 10);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(tolower(c)); });
        targets.push_back({name + "_read", nullptr, addon.string(), FuzzTranslatorRead});
        targets.push_back({name + "_write", nullptr, addon.string(), FuzzTranslatorWrite});
    }
    return targets;
}

const std::vector<ReplayTarget>& Targets()
{
    static const std::vector<ReplayTarget> targets = AllTargets();
    return targets;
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
        AddFilesBelow(kHardening + "/truncation", &files);
        AddFilesBelow(kHardening + "/hostile", &files);
        for (const ReplayTarget& other : Targets()) {
            if (IsReader(other) && other.name != target.name)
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

const translator_descriptor* LoadTranslator(const std::string& path)
{
    image_id image = load_add_on(path.c_str());
    if (image < 0)
        return nullptr;
    void* entry = nullptr;
    if (get_image_symbol(image, B_TRANSLATOR_ENTRY_SYMBOL, B_SYMBOL_TYPE_TEXT, &entry) != B_OK)
        return nullptr;
    return reinterpret_cast<translator_entry_func>(entry)();
}

class ReplayTest : public ::testing::TestWithParam<ReplayTarget> {
protected:
    static void SetUpTestSuite() { FuzzSetUp(); }
};

TEST_P(ReplayTest, EveryInputRunsCleanly)
{
    const ReplayTarget& target = GetParam();
    const translator_descriptor* translator = nullptr;
    if (target.translatorBody != nullptr) {
        translator = LoadTranslator(target.translatorPath);
        ASSERT_NE(translator, nullptr) << "cannot load " << target.translatorPath;
    }
    std::vector<fs::path> inputs = InputsOf(target);
    if (IsReader(target)) {
        ASSERT_FALSE(inputs.empty()) << "no test pictures found";
    }
    signal(SIGALRM, ReportHang);
    for (const fs::path& input : inputs) {
        // Printed first, so a sanitizer's report that ends the process names the case.
        fprintf(stderr, "%s: %s\n", target.name.c_str(), input.c_str());
        currentInput = input.c_str();
        std::vector<uint8_t> bytes = ReadFile(input);
        alarm(kInputDeadlineSeconds);
        if (translator != nullptr)
            target.translatorBody(translator, bytes.data(), bytes.size());
        else
            target.body(bytes.data(), bytes.size());
        alarm(0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ReplayTest, ::testing::ValuesIn(Targets()),
                         [](const ::testing::TestParamInfo<ReplayTarget>& info) { return info.param.name; });

// Without translators the readers would have nothing to replay: the build is broken.
TEST(ReplayTargets, EveryTranslatorIsThere)
{
    size_t readers = std::count_if(Targets().begin(), Targets().end(), IsReader);
    EXPECT_GE(readers, 8u) << "translators found in " << VISTREL_REPLAY_TRANSLATORS_DIR;
}

}  // namespace
