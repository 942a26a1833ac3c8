// Saving the biggest pictures the viewer opens as JPEG XL, which libjxl cannot hold
// as one frame within the memory limit: the 48-megapixel picture at the default
// settings, and 16384 x 16384 (a 1 GiB bitmap, the largest), each in a child
// process of its own. Prints the time of the save and the peak memory of the child
// beyond the picture's own bitmap stream; the save must succeed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchRoster.h"
#include "ByteOrder.h"
#include "DataIO.h"
#include "Message.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"

namespace {

using bench::Clock;
using bench::seconds_since;

struct Save {
    const char* label;
    uint32 width, height;
    bool lossless;
    int32 effort;
};

const Save kSaves[] = {
    {"8000x6000 lossy e7", 8000, 6000, false, 7},
    {"16384x16384 lossy e7", 16384, 16384, false, 7},
    {"8000x6000 lossless e3", 8000, 6000, true, 3},
};

// A bitmap stream of detail: gradients and noise, which no encoder makes small.
std::vector<uint8> picture_stream(uint32 width, uint32 height)
{
    uint32 rowBytes = width * 4;
    TranslatorBitmap header = {B_TRANSLATOR_BITMAP, BRect(0, 0, width - 1, height - 1), rowBytes, B_RGB32,
                               rowBytes * height};
    swap_data(B_UINT32_TYPE, &header.magic, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_RECT_TYPE, &header.bounds, sizeof(BRect), B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &header.rowBytes, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &header.colors, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &header.dataSize, 4, B_SWAP_HOST_TO_BENDIAN);
    std::vector<uint8> stream(32 + (size_t)rowBytes * height);
    memcpy(stream.data(), &header, 32);
    uint32 noise = 12345;
    for (uint32 y = 0; y < height; y++) {
        uint8* row = stream.data() + 32 + (size_t)y * rowBytes;
        for (uint32 x = 0; x < width; x++) {
            noise = noise * 1103515245 + 12345;
            row[x * 4] = uint8(x * 255 / width + (noise >> 28));
            row[x * 4 + 1] = uint8(y * 255 / height);
            row[x * 4 + 2] = uint8((x ^ y) >> 3);
            row[x * 4 + 3] = 255;
        }
    }
    return stream;
}

// In a child: the save's seconds and the child's peak resident bytes, or -1s.
void measure(const Save& save, double* seconds, double* peakBytes, double* fileBytes)
{
    int ends[2];
    *seconds = *peakBytes = *fileBytes = -1;
    if (pipe(ends) != 0)
        return;
    pid_t child = fork();
    if (child == 0) {
        std::vector<uint8> stream = picture_stream(save.width, save.height);
        BMemoryIO source(stream.data(), stream.size());
        BMallocIO file;
        BMessage settings;
        settings.AddBool("lossless", save.lossless);
        settings.AddInt32("effort", save.effort);
        auto start = Clock::now();
        status_t status =
            bench::roster()->Translate(bench::translator_named("JPEG XL images"), &source, &settings, &file, 'JXL ');
        double figures[3] = {seconds_since(start), 0, (double)file.BufferLength()};
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        figures[1] = usage.ru_maxrss * 1024.0 - (double)stream.size();
        if (status != B_OK)
            figures[0] = -1;
        ssize_t written = write(ends[1], figures, sizeof(figures));
        _exit(written == sizeof(figures) ? 0 : 1);
    }
    double figures[3];
    if (read(ends[0], figures, sizeof(figures)) == sizeof(figures)) {
        *seconds = figures[0];
        *peakBytes = figures[1];
        *fileBytes = figures[2];
    }
    waitpid(child, nullptr, 0);
    close(ends[0]);
    close(ends[1]);
}

void BM_Save(benchmark::State& state, const Save& save)
{
    for (auto _ : state) {
        double seconds, peak, file;
        measure(save, &seconds, &peak, &file);
        if (seconds < 0) {
            state.SkipWithError("the save failed");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["peak_MiB_beyond_picture"] = peak / 1048576;
        state.counters["file_MiB"] = file / 1048576;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (const Save& save : kSaves) {
        benchmark::RegisterBenchmark((std::string("SaveJXL/") + save.label).c_str(), BM_Save, save)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
