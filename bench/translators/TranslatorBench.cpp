// Loading 24-megapixel pictures through the translators as the program does:
// Identify, then Translate into a bitmap stream that stores every row into a new
// bitmap. Each format's load is measured against its codec's decode floor in the
// same run (the codec decoding the same file to rows that are dropped; for the
// formats decoded by our own code, the translator writing to a stream that drops
// them), and the peak memory of one load is held against the picture's pixel
// memory (its proportional set size, sampled, since the WebP decoder maps one window
// of rows many times over). The bitmap stream translator has no codec: its floor is
// a copy, so it is shown but held to no ratio. The run ends with a table of the
// ratios and fails when a goal is missed.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BenchRoster.h"
#include "BitmapStream.h"
#include "Bitmap.h"
#include "CodecFloors.h"
#include "DataIO.h"
#include "Message.h"
#include "Picture.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"

namespace {

using bench::Clock;
using bench::roster;
using bench::seconds_since;
using bench::translator_named;

const uint32 kWidth = 6000, kHeight = 4000;
const double kLoadGoal = 1.15;
const double kMemoryAllowance = 16.0 * 1024 * 1024;
const int kRounds = 5;

std::vector<uint8> picture_stream()
{
    return test::bits_stream_of(test::photograph(kWidth, kHeight), B_RGB32);
}

struct Format {
    const char* label;
    const char* translator;
    uint32 type;
    codec_floor floor;  // nullptr: the translator into a stream that drops rows
    void (*settings)(BMessage*);
    std::vector<uint8> file;
};

void defaults(BMessage*) {}
void gif_system_palette(BMessage* m)
{
    m->AddInt32("palette", 1);
}
void webp_lossy(BMessage* m)
{
    m->AddBool("lossless", false);
    m->AddInt32("quality", 90);
}

std::vector<Format> gFormats = {
    {"PNG", "PNG images", 'PNG ', png_floor, defaults, {}},
    {"JPEG", "JPEG images", 'JPEG', jpeg_floor, defaults, {}},
    {"GIF", "GIF images", 'GIF ', gif_floor, gif_system_palette, {}},
    {"BMP", "BMP images", 'BMP ', nullptr, defaults, {}},
    {"TIFF", "TIFF images", 'TIFF', tiff_floor, defaults, {}},
    {"WebP", "WebP images", 'WEBP', webp_floor, webp_lossy, {}},
    {"PPM", "PNM images", 'PPM ', nullptr, defaults, {}},
    {"bitmap stream", "Raw bitmaps", 'bits', nullptr, defaults, {}},
};

void make_files()
{
    std::vector<uint8> bits = picture_stream();
    for (Format& format : gFormats) {
        if (format.type == B_TRANSLATOR_BITMAP) {
            format.file = bits;
            continue;
        }
        BMemoryIO source(bits.data(), bits.size());
        BMessage settings;
        format.settings(&settings);
        BMallocIO file;
        roster()->Translate(translator_named(format.translator), &source, &settings, &file, format.type);
        const uint8* data = (const uint8*)file.Buffer();
        format.file.assign(data, data + file.BufferLength());
    }
}

// A destination that takes every write and keeps nothing.
class DroppingStream : public BPositionIO {
public:
    ssize_t ReadAt(off_t, void*, size_t) override { return B_NOT_ALLOWED; }
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
    {
        benchmark::DoNotOptimize(buffer);
        fEnd = std::max(fEnd, position + (off_t)size);
        return (ssize_t)size;
    }
    off_t Seek(off_t position, uint32 mode) override
    {
        fPosition = mode == SEEK_SET ? position : mode == SEEK_CUR ? fPosition + position : fEnd + position;
        return fPosition;
    }
    off_t Position() const override { return fPosition; }

private:
    off_t fPosition = 0;
    off_t fEnd = 0;
};

bool load(const Format& format)
{
    BMemoryIO source(format.file.data(), format.file.size());
    translator_info info;
    if (roster()->Identify(&source, nullptr, &info, 0, nullptr, B_TRANSLATOR_BITMAP) != B_OK)
        return false;
    BBitmapStream stream;
    if (roster()->Translate(&source, &info, nullptr, &stream, B_TRANSLATOR_BITMAP) != B_OK)
        return false;
    BBitmap* bitmap;
    if (stream.DetachBitmap(&bitmap) != B_OK)
        return false;
    benchmark::DoNotOptimize(bitmap->Bits());
    delete bitmap;
    return true;
}

bool floor_of(const Format& format)
{
    if (format.floor != nullptr)
        return format.floor(format.file);
    BMemoryIO source(format.file.data(), format.file.size());
    DroppingStream dropped;
    return roster()->Translate(&source, nullptr, nullptr, &dropped, B_TRANSLATOR_BITMAP) == B_OK;
}

struct Result {
    double floor = 1e9;
    double load = 1e9;
    double peakBytes = 0;
};
std::map<std::string, Result> gResults;

void BM_Load(benchmark::State& state, size_t index)
{
    const Format& format = gFormats[index];
    Result& result = gResults[format.label];
    for (auto _ : state) {
        auto start = Clock::now();
        if (!floor_of(format))
            state.SkipWithError("the floor failed");
        result.floor = std::min(result.floor, seconds_since(start));
        start = Clock::now();
        if (!load(format))
            state.SkipWithError("the load failed");
        double seconds = seconds_since(start);
        result.load = std::min(result.load, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["floor_ms"] = result.floor * 1000;
    state.counters["x_floor"] = result.load / result.floor;
}

// The process's proportional set size: its private pages, and its share of pages it
// shares, each page counted once however often it is mapped.
double proportional_bytes()
{
    FILE* rollup = fopen("/proc/self/smaps_rollup", "r");
    if (rollup == nullptr)
        return 0;
    char line[256];
    double kilobytes = 0;
    while (fgets(line, sizeof(line), rollup) != nullptr) {
        if (sscanf(line, "Pss: %lf kB", &kilobytes) == 1)
            break;
    }
    fclose(rollup);
    return kilobytes * 1024;
}

// One load in a child process: the most memory it held above what it started with,
// sampled every millisecond while the load runs.
double peak_bytes_of_load(const Format& format)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        double before = proportional_bytes();
        std::atomic<bool> done(false);
        std::atomic<double> peak(0);
        std::thread sampler([&] {
            while (!done) {
                double now = proportional_bytes();
                if (now > peak)
                    peak = now;
                usleep(1000);
            }
        });
        load(format);
        done = true;
        sampler.join();
        double grown = peak - before;
        ssize_t written = write(pipeEnds[1], &grown, sizeof(grown));
        _exit(written == sizeof(grown) ? 0 : 1);
    }
    double peak = -1;
    if (read(pipeEnds[0], &peak, sizeof(peak)) != sizeof(peak))
        peak = -1;
    waitpid(child, nullptr, 0);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return peak;
}

// The copy every load makes at least: the picture's rows into a new bitmap, a row
// at a time, as the stream stores them.
double plain_copy_seconds()
{
    std::vector<uint8> row((size_t)kWidth * 4, 0x5a);
    double best = 1e9;
    for (int round = 0; round < kRounds; round++) {
        auto start = Clock::now();
        BBitmap bitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
        uint8* bits = (uint8*)bitmap.Bits();
        for (uint32 y = 0; y < kHeight; y++)
            memcpy(bits + (size_t)y * bitmap.BytesPerRow(), row.data(), row.size());
        benchmark::DoNotOptimize(bits);
        best = std::min(best, seconds_since(start));
    }
    return best;
}

bool report()
{
    const double pixelBytes = (double)kWidth * kHeight * 4;
    const double copy = plain_copy_seconds();
    bool met = true;
    printf("\nplain copy of the rows into a new bitmap: %.1f ms\n", copy * 1000);
    printf("%-14s %10s %10s %8s %14s %10s %10s\n", "format", "floor ms", "load ms", "x floor", "x floor+copy",
           "peak MiB", "limit MiB");
    for (const Format& format : gFormats) {
        Result& result = gResults[format.label];
        result.peakBytes = peak_bytes_of_load(format);
        double ratio = result.load / result.floor;
        double limit = pixelBytes + kMemoryAllowance;
        bool hasCodec = format.type != B_TRANSLATOR_BITMAP;
        bool ok = (!hasCodec || ratio <= kLoadGoal) && result.peakBytes <= limit;
        met = met && ok;
        printf("%-14s %10.1f %10.1f %8.3f %14.3f %10.1f %10.1f  %s\n", format.label, result.floor * 1000,
               result.load * 1000, ratio, result.load / (result.floor + copy), result.peakBytes / 1048576,
               limit / 1048576, ok ? "ok" : "MISSED");
    }
    printf("goals: load <= %.2f x the codec's floor, peak memory <= pixel memory + 16 MiB\n", kLoadGoal);
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    make_files();
    std::vector<std::string> labels;
    for (const Format& format : gFormats)
        labels.push_back(format.label);
    return bench::run_loads(&argc, argv, labels, BM_Load, kRounds, report);
}
