// How fast an image window shows a large picture, through the real translators on
// the headless screen:
//
//   from the window's 'lnow' to the last pixel drawn, for a 24-megapixel JPEG and PNG:
//     at most 1.25 x the translator's decode alone (measured in the same run)
//   the first rows on screen: under 5% of the whole load for a baseline JPEG and a
//   plain PNG, and the same for the JPEG opened fitted to its window (the
//   remembered fit default on)
//
// The goals are printed after the runs, from the medians of this run's iterations.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "Application.h"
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

struct Figures {
    double decode = 0;     // seconds, the translator alone
    double window = 0;     // seconds, 'lnow' to the last pixel drawn
    double firstRows = 0;  // seconds, 'lnow' to the first rows on screen
    double shown = 0;      // seconds, 'lnow' to the window showing (the header came)
};
std::map<std::string, Figures> sFigures;

std::string Folder()
{
    static std::string folder = [] {
        char pattern[] = "/tmp/vistrel-window-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        setenv("XDG_CONFIG_HOME", made != nullptr ? made : "/tmp", 1);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return folder;
}

// A photograph-like picture written once through the translator of `type`.
std::string PictureFile(uint32 type, const char* suffix)
{
    std::string path = Folder() + "/picture." + suffix;
    if (access(path.c_str(), F_OK) == 0)
        return path;
    BBitmap* picture = new BBitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
    for (int32 y = 0; y < kHeight; y++) {
        uint8* row = static_cast<uint8*>(picture->Bits()) + size_t(y) * picture->BytesPerRow();
        for (int32 x = 0; x < kWidth; x++) {
            double texture = 20 * std::sin(x * 0.05) * std::cos(y * 0.03);
            row[4 * x] = uint8(std::clamp(int(255.0 * x / kWidth + texture), 0, 255));
            row[4 * x + 1] = uint8(std::clamp(int(255.0 * y / kHeight - texture), 0, 255));
            row[4 * x + 2] = uint8(std::clamp(int(128 + 100 * std::sin((x + y) * 0.001)), 0, 255));
            row[4 * x + 3] = 255;
        }
    }
    BBitmapStream stream(picture);
    BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    GetDefaultTranslatorRoster()->Translate(&stream, nullptr, nullptr, &file, type);
    return path;
}

double Since(bigtime_t start)
{
    return double(system_time() - start) / 1e6;
}

double DecodeAlone(const std::string& path)
{
    BFile file(path.c_str(), B_READ_ONLY);
    BBitmapStream stream;
    bigtime_t start = system_time();
    GetDefaultTranslatorRoster()->Translate(&file, nullptr, nullptr, &stream, B_TRANSLATOR_BITMAP);
    double seconds = Since(start);
    BBitmap* bitmap = nullptr;
    stream.DetachBitmap(&bitmap);
    delete bitmap;
    return seconds;
}

// Loads the file into a window as the program does; the window is ended afterwards.
// The clock starts as the window posts itself 'lnow' and stops once the load is over
// and everything drawn is on the screen.
void LoadInWindow(const std::string& path, Figures* figures)
{
    entry_ref ref;
    get_ref_for_path(path.c_str(), &ref);
    bigtime_t start = system_time();
    MyWindow* window = new MyWindow(&ref);
    HeadlessWindowInfo info;
    while (HeadlessDisplay::GetInfo(window, &info) == B_OK && !info.visible && Since(start) < 60)
        snooze(200);
    figures->shown = Since(start);
    while (HeadlessDisplay::PixelAt(window, BPoint(0, 0)).alpha == 0
           || HeadlessDisplay::PixelAt(window, BPoint(0, 0)) == make_color(0, 0, 0, 255)) {
        if (Since(start) > 60)
            break;
        snooze(200);
    }
    figures->firstRows = Since(start);
    while (window->IsLoading() || !window->Lock()) {
        if (Since(start) > 120)
            break;
        snooze(200);
    }
    window->Unlock();
    HeadlessDisplay::WaitForIdle(window, 60000000);
    figures->window = Since(start);
    window->Lock();
    window->Quit();
}

double MedianOf(const std::vector<Figures>& runs, double Figures::*field)
{
    std::vector<double> values;
    for (const Figures& run : runs)
        values.push_back(run.*field);
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_WindowLoad(benchmark::State& state, uint32 type, const char* suffix, bool fitted)
{
    std::string path = PictureFile(type, suffix);
    MyApplication::Instance()->fitLargePictures = fitted;
    std::vector<Figures> runs;
    for (auto _ : state) {
        Figures run;
        run.decode = DecodeAlone(path);
        LoadInWindow(path, &run);
        state.SetIterationTime(run.window);
        runs.push_back(run);
    }
    // Medians, so that one run slowed by the rest of the machine does not decide.
    Figures figures;
    figures.decode = MedianOf(runs, &Figures::decode);
    figures.window = MedianOf(runs, &Figures::window);
    figures.firstRows = MedianOf(runs, &Figures::firstRows);
    figures.shown = MedianOf(runs, &Figures::shown);
    sFigures[std::string(suffix) + (fitted ? " fitted" : "")] = figures;
    state.counters["decode_ms"] = figures.decode * 1e3;
    state.counters["shown_ms"] = figures.shown * 1e3;
    state.counters["first_rows_ms"] = figures.firstRows * 1e3;
    state.counters["ratio"] = figures.window / figures.decode;
}

BENCHMARK_CAPTURE(BM_WindowLoad, jpeg, 'JPEG', "jpg", false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_WindowLoad, png, 'PNG ', "png", false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_WindowLoad, jpeg_fitted, 'JPEG', "jpg", true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void PrintGoals()
{
    printf("\nGoals (from this run):\n");
    for (const auto& [format, figures] : sFigures) {
        double ratio = figures.window / figures.decode;
        printf("  %-11s window load %.0f ms / decode alone %.0f ms = %.2f (goal <= 1.25): %s\n", format.c_str(),
               figures.window * 1e3, figures.decode * 1e3, ratio, ratio <= 1.25 ? "met" : "NOT met");
    }
    for (const auto& [format, figures] : sFigures) {
        double share = figures.firstRows / figures.window;
        printf("  %-11s first rows on screen after %.1f ms = %.1f%% of the load (goal < 5%%): %s\n", format.c_str(),
               figures.firstRows * 1e3, share * 100, share < 0.05 ? "met" : "NOT met");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("VISTREL_DISPLAY", "headless", 0);
    Folder();
    HeadlessDisplay::SetScreen(1024, 768, B_RGB32);
    MyApplication application;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintGoals();
    benchmark::Shutdown();
    return 0;
}
