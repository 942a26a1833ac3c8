// Drawing a 4000 x 3000 bitmap one to one into a window, and presenting dirty
// rectangles, on the headless display. Drawing is given as a ratio to memcpy of the
// same destination bytes measured in the same run ("x_memcpy"); presenting a
// one-row rectangle is compared between a short and a tall window of the same width
// (it must cost the same: the row, not the window) and with presenting the whole
// window. The run ends with a summary of the goals and fails when one is missed.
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
#include "View.h"
#include "Window.h"

namespace {

const int32 kWidth = 4000, kHeight = 3000;
const int32 kPresentWidth = 1000;
const double kRGB32Goal = 0.7, kCMAP8Goal = 0.3;
// A one-row present in a window 30 times taller may cost at most this much more.
const double kRowIndependenceGoal = 2.0;

double gMemcpySeconds = 0;
std::map<std::string, double> gResults;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double memcpy_seconds(size_t bytes)
{
    std::vector<uint8> from(bytes, 1), to(bytes, 2);
    double best = 1e9;
    for (int i = 0; i < 5; i++) {
        auto start = Clock::now();
        memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

// A window that never runs: the benchmark thread locks it and draws, as another
// thread of a program would.
struct Stage {
    BWindow* window;
    BView* view;

    Stage(int32 width, int32 height)
    {
        window = new BWindow(BRect(0, 0, width - 1, height - 1), "bench", B_TITLED_WINDOW, 0);
        view = new BView(window->Bounds(), "canvas", B_FOLLOW_ALL, B_WILL_DRAW);
        view->SetViewColor(B_TRANSPARENT_32_BIT);
        window->AddChild(view);
    }
    ~Stage()
    {
        window->Lock();
        window->Quit();
    }
};

// Noise; a palette picture uses every index but the transparent one, as a dithered
// picture does.
std::unique_ptr<BBitmap> make_picture(color_space space)
{
    std::unique_ptr<BBitmap> picture(new BBitmap(BRect(0, 0, kWidth - 1, kHeight - 1), space));
    uint32 state = 12345;
    uint8* bits = (uint8*)picture->Bits();
    for (int32 i = 0; i < picture->BitsLength(); i++) {
        state = state * 1664525u + 1013904223u;
        bits[i] = (uint8)((state >> 24) % (space == B_CMAP8 ? 255 : 256));
    }
    return picture;
}

void BM_DrawBitmapOneToOne(benchmark::State& state, color_space space, const char* name)
{
    std::unique_ptr<BBitmap> picture = make_picture(space);
    Stage stage(kWidth, kHeight);
    BRect bounds = picture->Bounds();
    double best = 1e9;
    for (auto _ : state) {
        stage.window->Lock();
        auto start = Clock::now();
        stage.view->DrawBitmap(picture.get(), bounds, bounds);
        best = std::min(best, seconds_since(start));
        stage.window->Unlock();
    }
    gResults[name] = gMemcpySeconds / best;
    state.counters["x_memcpy"] = gResults[name];
    state.SetBytesProcessed(state.iterations() * (int64_t)kWidth * kHeight * 4);
}

// Draws one row (or the whole window) and presents it.
void BM_Present(benchmark::State& state, int32 height, bool wholeWindow, const char* name)
{
    Stage stage(kPresentWidth, height);
    rgb_color colors[2] = {make_color(255, 0, 0), make_color(0, 0, 255)};
    double best = 1e9;
    int32 i = 0;
    for (auto _ : state) {
        stage.window->Lock();
        stage.view->SetHighColor(colors[i++ & 1]);
        int32 row = (i * 7) % height;
        stage.view->FillRect(wholeWindow ? stage.view->Bounds() : BRect(0, row, kPresentWidth - 1, row));
        auto start = Clock::now();
        stage.window->Flush();
        best = std::min(best, seconds_since(start));
        stage.window->Unlock();
    }
    gResults[name] = best;
    state.counters["us_best"] = best * 1e6;
}

void register_benchmarks()
{
    benchmark::RegisterBenchmark("DrawBitmap/RGB32/4000x3000", BM_DrawBitmapOneToOne, B_RGB32, "rgb32")
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark("DrawBitmap/CMAP8/4000x3000", BM_DrawBitmapOneToOne, B_CMAP8, "cmap8")
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark("Present/OneRow/1000x100", BM_Present, 100, false, "row_short")
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Present/OneRow/1000x3000", BM_Present, 3000, false, "row_tall")
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Present/WholeWindow/1000x3000", BM_Present, 3000, true, "whole_tall")
        ->Unit(benchmark::kMicrosecond);
}

bool report(const char* what, double value, double goal, bool atLeast)
{
    bool met = atLeast ? value >= goal : value <= goal;
    printf("%-58s %8.3f  (goal %s %.2f) %s\n", what, value, atLeast ? ">=" : "<=", goal, met ? "met" : "MISSED");
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("VISTREL_DISPLAY", "headless", 0);
    gMemcpySeconds = memcpy_seconds((size_t)kWidth * kHeight * 4);
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    printf("\nmemcpy of %d x %d x 4 bytes: %.2f ms (%.2f GB/s)\n", kWidth, kHeight, gMemcpySeconds * 1e3,
           kWidth * (double)kHeight * 4 / gMemcpySeconds / 1e9);
    bool met = true;
    if (gResults.count("rgb32"))
        met &= report("DrawBitmap B_RGB32 1:1, x memcpy", gResults["rgb32"], kRGB32Goal, true);
    if (gResults.count("cmap8"))
        met &= report("DrawBitmap B_CMAP8 1:1, x memcpy", gResults["cmap8"], kCMAP8Goal, true);
    if (gResults.count("row_short") && gResults.count("row_tall")) {
        met &= report("present one row: 3000-row window / 100-row window", gResults["row_tall"] / gResults["row_short"],
                      kRowIndependenceGoal, false);
        if (gResults.count("whole_tall"))
            printf("%-58s %8.5f  (the row is 1/3000 of the window)\n", "present one row / present whole window",
                   gResults["row_tall"] / gResults["whole_tall"]);
    }
    return met ? 0 : 1;
}
