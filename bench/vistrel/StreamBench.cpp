// How fast a picture streams into a new bitmap and how fast it is dithered.
//
//   loading stream, 24-megapixel B_RGB32 row by row into a new bitmap: at least 0.8 x
//     memcpy of the same bytes between buffers already touched
//   dithering, whole bitmap and while streaming: at least 100 megapixels a second
//
// The goals are printed after the runs, from the times of this one run.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Bitmap.h"
#include "BitsStream.h"
#include "Dither.h"
#include "ProgressiveBitmapStream.h"

namespace {

const int32 kWidth = 6000;
const int32 kHeight = 4000;  // 24 megapixels

// Smooth gradients with a fine texture and a little noise, as photographs have.
const std::vector<uint8>& Picture()
{
    // Built on the first call and shared by all later ones. The fixed seed gives the same pixels
    // in each run, so times can be compared.
    static std::vector<uint8> pixels = [] {
        std::vector<uint8> bytes(size_t(kWidth) * kHeight * 4);
        std::mt19937 random(7);
        for (int32 y = 0; y < kHeight; y++) {
            for (int32 x = 0; x < kWidth; x++) {
                uint8* p = &bytes[(size_t(y) * kWidth + x) * 4];
                double texture = 20 * std::sin(x * 0.05) * std::cos(y * 0.03);
                // One draw from -4 to 4 for each pixel, added to all three colours.
                int noise = int(random() % 9) - 4;
                // The clamp keeps noise from wrapping around. At x = 0, y = 0 the gradient and
                // texture are 0, so noise of -4 gives -4, stored as 0; a bare cast to uint8 would
                // store 252.
                p[0] = uint8(std::clamp(int(255.0 * x / kWidth + texture) + noise, 0, 255));
                p[1] = uint8(std::clamp(int(255.0 * y / kHeight - texture) + noise, 0, 255));
                p[2] = uint8(std::clamp(int(128 + 100 * std::sin((x + y) * 0.001)) + noise, 0, 255));
                p[3] = 255;
            }
        }
        return bytes;
    }();
    return pixels;
}

// BRect's edges are inclusive, hence the - 1. For 6000 x 4000 the bounds end at 5999 and 3999, a
// row is 24000 bytes and the data 96000000.
std::vector<uint8> Header(int32 width, int32 height)
{
    return test::BitsHeaderBytes('bits', BRect(0, 0, width - 1, height - 1), uint32(width * 4), B_RGB32,
                                 uint32(width * 4 * height));
}

void BM_MemcpyBetweenTouchedBuffers(benchmark::State& state)
{
    const std::vector<uint8>& source = Picture();
    // Filling the buffer with ones writes to its pages before the timed loop, so the copy does not
    // pay for their first touch.
    std::vector<uint8> dest(source.size(), 1);
    for (auto _ : state) {
        memcpy(dest.data(), source.data(), source.size());
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64(state.iterations()) * int64(source.size()));
}
BENCHMARK(BM_MemcpyBetweenTouchedBuffers)->Unit(benchmark::kMillisecond)->UseRealTime();

// A translator's load: the header, then one write a row, into a bitmap made for it.
void StreamRows(benchmark::State& state, bool dither)
{
    const std::vector<uint8>& pixels = Picture();
    const std::vector<uint8> header = Header(kWidth, kHeight);
    const size_t rowBytes = size_t(kWidth) * 4;
    for (auto _ : state) {
        // A new stream for each iteration, made inside the timed part, so the cost of setting up
        // the destination counts as it does in a real load.
        ProgressiveBitmapStream* stream = new ProgressiveBitmapStream(nullptr, nullptr, dither, false);
        stream->Write(header.data(), header.size());
        // Rows go in order from the top with no position given, since each Write continues where
        // the last one ended.
        for (int32 y = 0; y < kHeight; y++)
            stream->Write(pixels.data() + y * rowBytes, rowBytes);
        benchmark::DoNotOptimize(stream->Bitmap()->Bits());
        // Freeing the stream is kept out of the measured time.
        state.PauseTiming();
        delete stream;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64(state.iterations()) * int64(pixels.size()));
    state.SetItemsProcessed(int64(state.iterations()) * kWidth * kHeight);
}

void BM_LoadingStreamStoresRows(benchmark::State& state)
{
    StreamRows(state, false);
}
BENCHMARK(BM_LoadingStreamStoresRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadingStreamDithersRows(benchmark::State& state)
{
    StreamRows(state, true);
}
BENCHMARK(BM_LoadingStreamDithersRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DitherWholeBitmap(benchmark::State& state)
{
    BRect bounds(0, 0, kWidth - 1, kHeight - 1);
    BBitmap source(bounds, B_RGB32);
    BBitmap dest(bounds, B_CMAP8);
    // One copy for the whole picture works because both sides have rows of kWidth * 4 bytes; a
    // bitmap with padded rows would need a copy for each row.
    memcpy(source.Bits(), Picture().data(), Picture().size());
    for (auto _ : state) {
        DitherBitmap(&source, &dest);
        benchmark::DoNotOptimize(dest.Bits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_DitherWholeBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the usual console table and also keeps each benchmark's time, so that PrintGoals can
// compare them once all have run.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Skips aggregates such as means, which appear when repetitions are asked for. Of
            // several repetitions the last one stored counts.
            if (run.run_type != Run::RT_Iteration)
                continue;
            std::string name = run.benchmark_name();
            // UseRealTime adds a suffix to the name, so "BM_DitherWholeBitmap/real_time" is stored
            // under the part before the slash. The time comes in the benchmark's own unit;
            // dividing by 1000 gives seconds only because each one here is registered in
            // milliseconds.
            seconds[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime() / 1000.0;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintGoals() const
    {
        // A benchmark left out by a filter gives NAN. It carries through the divisions and fails
        // each >= test, so its goal prints as NOT MET.
        auto time = [&](const char* name) {
            auto found = seconds.find(name);
            return found == seconds.end() ? NAN : found->second;
        };
        const double megapixels = double(kWidth) * kHeight / 1e6;
        // Both handle the same number of bytes, so the speed ratio is the inverse of the time
        // ratio: 8 ms for memcpy against 10 ms for the stream gives 0.80, which just meets the
        // goal.
        double storeRatio = time("BM_MemcpyBetweenTouchedBuffers") / time("BM_LoadingStreamStoresRows");
        // 24 megapixels in 0.2 seconds, for example, is 120 a second.
        double wholeRate = megapixels / time("BM_DitherWholeBitmap");
        double streamRate = megapixels / time("BM_LoadingStreamDithersRows");
        printf("\nGoals\n");
        printf("  loading stream vs memcpy        %6.2f x   (goal >= 0.80) %s\n", storeRatio,
               storeRatio >= 0.8 ? "met" : "NOT MET");
        printf("  dithering, whole bitmap         %6.1f Mpx/s (goal >= 100) %s\n", wholeRate,
               wholeRate >= 100 ? "met" : "NOT MET");
        printf("  dithering, while streaming      %6.1f Mpx/s (goal >= 100) %s\n", streamRate,
               streamRate >= 100 ? "met" : "NOT MET");
    }

private:
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Makes the picture up front, after the arguments have been accepted, so a mistyped flag exits
    // without that work.
    Picture();
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintGoals();
    benchmark::Shutdown();
    // The goals are only printed; a missed one does not change the exit status.
    return 0;
}
