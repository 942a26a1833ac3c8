// Every add-on of libimagemanip.so on a 24-megapixel B_RGB32 picture, loaded through
// the program's bridge as the program loads it. Each result is a ratio to memcpy of
// the picture's bytes measured in the same run ("x_memcpy": 1 is as fast as memcpy).
// The in-place manipulators but Blur and Sharpen must reach 0.25; the run ends with a
// summary and fails when one does not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "ImportImageManip.h"

namespace {

const int32 kWidth = 6000, kHeight = 4000;
const double kManipulatorGoal = 0.25;

// The name is a copy of the library's string. The manipulator flag chooses the call RunAddon makes
// and whether Summarise may apply the goal.
struct AddonUnderTest {
    image_addon_id id;
    std::string name;
    bool manipulator;
};

std::vector<AddonUnderTest> gAddons;
std::unique_ptr<BBitmap> gPicture;
// Set once in main before the benchmarks run; the numerator of every ratio.
double gMemcpySeconds = 0;
// Keyed by the registered name, "addon/" and the add-on's name; RatioReporter fills it and
// Summarise reads it.
std::map<std::string, double> gRatios;

// Takes the best of five copies. Filling both vectors first touches their pages, so first-use page
// faults stay out of the timing.
double SecondsOfMemcpy(size_t bytes)
{
    std::vector<uint8> from(bytes, 1), to(bytes, 2);
    double best = 1e9;
    for (int i = 0; i < 5; i++) {
        auto start = std::chrono::steady_clock::now();
        memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// A generator with a fixed seed gives the same noise in every run, in all four bytes of each
// pixel. The unsigned arithmetic wraps by design.
void FillPicture(BBitmap* picture)
{
    uint32 state = 12345;
    uint32* pixels = static_cast<uint32*>(picture->Bits());
    const size_t count = picture->BitsLength() / 4;
    for (size_t i = 0; i < count; i++) {
        state = state * 1664525u + 1013904223u;
        pixels[i] = state;
    }
}

// Appends to gAddons, so a second call adds to the first one's entries. If the list can't be had,
// nothing is added.
void ListAddons(BitmapAccessor* accessor, bool manipulators)
{
    image_addon_id* ids = nullptr;
    int32 count = 0;
    status_t status = manipulators ? Image_GetManipulators(accessor, nullptr, &ids, &count)
                                   : Image_GetConverters(accessor, nullptr, &ids, &count);
    if (status != B_OK)
        return;
    for (int32 i = 0; i < count; i++) {
        const char* name = nullptr;
        if (Image_GetAddonInfo(ids[i], &name, nullptr, nullptr, nullptr) == B_OK)
            gAddons.push_back({ids[i], name, manipulators});
    }
    // The id array is the caller's to free; the ids themselves were copied into gAddons.
    delete[] ids;
}

void RunAddon(benchmark::State& state, const AddonUnderTest& addon)
{
    BitmapAccessor* source = Image_CreateBBitmapAccessor(gPicture.get(), nullptr);
    // gPicture is shared by all the runs and owned by its unique_ptr, so deleting the accessor
    // must not delete it.
    source->SetOwnsBitmap(false);
    for (auto _ : state) {
        if (addon.manipulator) {
            // The picture is not refilled between iterations, so each one works on what the last
            // left, and later add-ons start from that as well.
            Image_Manipulate(addon.id, source, nullptr, false);
        } else {
            // Each conversion gets a new empty destination; making and deleting it counts in the
            // measured time.
            BitmapAccessor* dest = Image_CreateBBitmapAccessor(nullptr, nullptr);
            Image_Convert(addon.id, source, dest, nullptr, false);
            delete dest;
        }
        benchmark::ClobberMemory();
    }
    delete source;
}

// Reports each add-on's speed as a ratio to memcpy, from the mean time of its iterations.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The accumulated time covers all iterations, so it is divided by their number. With a memcpy
    // of 10 ms, 0.8 s over 20 iterations is 40 ms each, a ratio of 0.25. The runs arrive const, so
    // the counter goes into a copy, which is then printed.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> changed(runs);
        for (Run& run : changed) {
            // Aggregates such as a mean or deviation are not single measurements, and zero
            // iterations would divide by zero.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / run.iterations;
            const double ratio = gMemcpySeconds / seconds;
            run.counters["x_memcpy"] = ratio;
            // function_name leaves out suffixes such as the minimum time, so it equals the key
            // Summarise builds.
            gRatios[run.run_name.function_name] = ratio;
        }
        ConsoleReporter::ReportRuns(changed);
    }
};

int Summarise()
{
    int missed = 0;
    printf("\nmemcpy of %d x %d B_RGB32: %.2f ms\n", kWidth, kHeight, gMemcpySeconds * 1e3);
    for (const AddonUnderTest& addon : gAddons) {
        // An add-on without a recorded ratio, for instance one filtered out on the command line,
        // reads as 0 here.
        const double ratio = gRatios["addon/" + addon.name];
        const bool goal = addon.manipulator && addon.name != "Blur" && addon.name != "Sharpen";
        const bool met = !goal || ratio >= kManipulatorGoal;
        missed += met ? 0 : 1;
        printf("%-32s %6.3f x memcpy%s\n", addon.name.c_str(), ratio,
               goal ? (met ? "  (goal 0.25 met)" : "  (goal 0.25 MISSED)") : "");
    }
    return missed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a LIBRARY_PATH that is already set. This must precede Image_Init, which
    // loads the library.
    setenv("LIBRARY_PATH", VISTREL_BUILD_DIR "/lib", 0);
    if (Image_Init(nullptr) != B_OK) {
        fprintf(stderr, "libimagemanip.so did not load\n");
        return 1;
    }
    // BRect edges are inclusive, so 0 to 5999 is 6000 pixels.
    gPicture = std::make_unique<BBitmap>(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
    if (gPicture->InitCheck() != B_OK) {
        fprintf(stderr, "no memory for the picture\n");
        return 1;
    }
    FillPicture(gPicture.get());
    gMemcpySeconds = SecondsOfMemcpy(gPicture->BitsLength());

    BitmapAccessor* accessor = Image_CreateBBitmapAccessor(gPicture.get(), nullptr);
    accessor->SetOwnsBitmap(false);
    ListAddons(accessor, true);
    ListAddons(accessor, false);
    delete accessor;
    // Wall-clock time is used, as in the memcpy baseline, so work on other threads is not added up
    // as CPU time.
    for (const AddonUnderTest& addon : gAddons) {
        benchmark::RegisterBenchmark(("addon/" + addon.name).c_str(), RunAddon, addon)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.5);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const int result = Summarise();
    // Frees the picture while the library is still loaded, not at static destruction after
    // Image_Shutdown.
    gPicture.reset();
    Image_Shutdown();
    return result;
}
