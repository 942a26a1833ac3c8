// How long the translators take to refuse a hostile picture (the goal: 100 ms for a
// header past the limits) and to open or refuse each hostile fixture (the goal: 2 s
// in a release build), through the roster as the program's load does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DataIO.h"
#include "File.h"
#include "TranslationDefs.h"
#include "TranslatorRoster.h"

namespace fs = std::filesystem;

namespace {

BTranslatorRoster* Roster()
{
    static BTranslatorRoster* roster = [] {
        setenv("XDG_CONFIG_HOME", (fs::temp_directory_path() / "vistrel-bench-settings").c_str(), 1);
        BTranslatorRoster* made = new BTranslatorRoster;
        made->AddTranslators(VISTREL_BUILD_DIR "/translators");
        return made;
    }();
    return roster;
}

void OpenOrRefuse(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        BFile file(path.c_str(), B_READ_ONLY);
        BMallocIO bitmap;
        status_t status = Roster()->Translate(&file, nullptr, nullptr, &bitmap, B_TRANSLATOR_BITMAP);
        benchmark::DoNotOptimize(status);
    }
}

void RegisterFolder(const char* group, const fs::path& folder)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file())
            continue;
        std::string name = std::string(group) + "/" + fs::relative(entry.path(), folder).string();
        benchmark::RegisterBenchmark(name.c_str(), OpenOrRefuse, entry.path().string())->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path hardening = fs::path(VISTREL_SOURCE_DIR) / "tests" / "hardening";
    RegisterFolder("hostile", hardening / "hostile");
    RegisterFolder("picture", hardening / "truncation");
    RegisterFolder("picture", hardening / "pictures");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
