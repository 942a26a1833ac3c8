// How fast `n` shows a neighbour that was decoded ahead: from the key typed to the
// new 24-megapixel picture on the headless screen (its title set and its drawing
// presented). Goal: at most 16 ms, one frame at 60 Hz.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "Entry.h"
#include "File.h"
#include "HeadlessDisplay.h"
#include "MyApplication.h"
#include "MyWindow.h"
#include "OS.h"
#include "StorageDefs.h"
#include "TranslatorRosterAccess.h"

namespace {

const int32 kWidth = 6000;
const int32 kHeight = 4000;  // 24 megapixels
const double kGoalMs = 16;
// Set at the end of BM_SwitchToPreloaded and read by main. It stays 0 when nothing was measured,
// which main reports as NOT MET.
double sMedianMs = 0;

// The first call makes the directory and points XDG_CONFIG_HOME at it, so main calls this before
// it constructs MyApplication. mkdtemp writes the final name into pattern, which is why that is a
// local array.
std::string Folder()
{
    static std::string folder = [] {
        char pattern[] = "/tmp/vistrel-switch-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        setenv("XDG_CONFIG_HOME", made != nullptr ? made : "/tmp", 1);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return folder;
}

std::string WriteJpeg(const std::string& name, int32 shade)
{
    std::string path = Folder() + "/" + name;
    BBitmap* picture = new BBitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
    for (int32 y = 0; y < kHeight; y++) {
        uint8* row = static_cast<uint8*>(picture->Bits()) + size_t(y) * picture->BytesPerRow();
        for (int32 x = 0; x < kWidth; x++) {
            // The shade shifts the blue ramp and sets the red level, so the two pictures differ
            // across their whole area.
            row[4 * x] = uint8((x + shade) & 0xFF);
            row[4 * x + 1] = uint8((y * 255) / kHeight);
            row[4 * x + 2] = uint8(shade);
            row[4 * x + 3] = 255;
        }
    }
    // The stream takes over the bitmap and frees it, so there is no delete here.
    BBitmapStream stream(picture);
    BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    GetDefaultTranslatorRoster()->Translate(&stream, nullptr, nullptr, &file, 'JPEG');
    return path;
}

std::string TitleOf(MyWindow* window)
{
    HeadlessWindowInfo info;
    return HeadlessDisplay::GetInfo(window, &info) == B_OK ? info.title : "";
}

// Tests the condition before the deadline, and sleeps 200 microseconds between tests, which bounds
// how finely a switch can be timed.
bool WaitFor(const std::function<bool()>& condition, double seconds)
{
    bigtime_t end = system_time() + bigtime_t(seconds * 1e6);
    while (!condition()) {
        if (system_time() > end)
            return false;
        snooze(200);
    }
    return true;
}

void BM_SwitchToPreloaded(benchmark::State& state)
{
    std::string names[2] = {"a.jpg", "b.jpg"};
    std::string first = WriteJpeg(names[0], 40);
    WriteJpeg(names[1], 200);
    entry_ref ref;
    get_ref_for_path(first.c_str(), &ref);
    MyWindow* window = new MyWindow(&ref);
    WaitFor([&] { return TitleOf(window) == names[0] && !window->IsLoading(); }, 120);
    HeadlessDisplay::WaitForIdle(window, 60000000);
    std::vector<double> runs;
    int shown = 0;
    for (auto _ : state) {
        // Waits outside the measured span, so the time spent decoding ahead is not counted. Each
        // switch needs this again for the picture it goes to next.
        if (!WaitFor([&] { return window->CountPreloaded() >= 1; }, 120)) {
            state.SkipWithError("the neighbour was never decoded ahead");
            break;
        }
        HeadlessDisplay::Activate(window);
        // The expected picture alternates: the first key should show b.jpg, the second a.jpg
        // again, so "n" has to wrap around at the last file.
        shown = 1 - shown;
        bigtime_t start = system_time();
        HeadlessDisplay::TypeKey("n");
        WaitFor([&] { return TitleOf(window) == names[shown]; }, 30);
        // The new title alone does not end the measurement; the window must also have finished its
        // drawing.
        HeadlessDisplay::WaitForIdle(window, 30000000);
        double seconds = double(system_time() - start) / 1e6;
        // Works together with UseManualTime below: only the span from key to idle is reported, not
        // the whole loop body.
        state.SetIterationTime(seconds);
        runs.push_back(seconds * 1e3);
    }
    // Quit needs the window locked and destroys it, so the pointer must not be used afterwards.
    window->Lock();
    window->Quit();
    std::sort(runs.begin(), runs.end());
    // With the 9 iterations registered below, this is index 4 of the sorted times, the middle one.
    sMedianMs = runs.empty() ? 0 : runs[runs.size() / 2];
    state.counters["median_ms"] = sMedianMs;
}

BENCHMARK(BM_SwitchToPreloaded)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

}  // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a value already set in the environment.
    setenv("VISTREL_DISPLAY", "headless", 0);
    Folder();
    HeadlessDisplay::SetScreen(1024, 768, B_RGB32);
    MyApplication application;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printf(
        "\nGoal (from this run):\n  switch to a preloaded 24 MP picture, key to screen: median %.1f ms (goal <= %.0f "
        "ms): %s\n",
        sMedianMs, kGoalMs, sMedianMs > 0 && sMedianMs <= kGoalMs ? "met" : "NOT MET");
    benchmark::Shutdown();
    return 0;
}
