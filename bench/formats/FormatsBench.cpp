// The newer formats' readers on 24-megapixel pictures, loaded as the program loads
// them (Identify, then Translate into a bitmap stream that stores every row into a
// new bitmap), against each library's own decoding of the same file into a new
// buffer, in the same run: the goal is 1.10 times at most. And the JPEG load of a
// picture with an Adobe RGB profile with its colours converted to sRGB against the
// same load without: the goal is 1.15 times at most. The run ends with a table of
// the ratios and fails when a goal is missed.
#include <stdio.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchRoster.h"
#include "BitmapStream.h"
#include "Bitmap.h"
#include "ColorProfiles.h"
#include "DNGBuilder.h"
#include "DataIO.h"
#include "LibraryDecodes.h"
#include "Message.h"
#include "PictureFiles.h"
#include "ScratchFiles.h"
#include "TranslatorRoster.h"

namespace {

using bench::Clock;
using bench::roster;
using bench::seconds_since;

// 6000 x 4000 is 24 million pixels, or 96,000,000 bytes at four bytes a pixel.
const uint32 kWidth = 6000, kHeight = 4000;
const double kDecoderGoal = 1.10;
const double kColorGoal = 1.15;
// The iteration count is fixed, so each comparison gets ten rounds and its best times come from
// those ten.
const int kRounds = 10;

std::vector<uint8> written_by(const char* translator, uint32 type, const std::vector<uint8>& bits,
                              const BMessage& settings)
{
    BMemoryIO source(bits.data(), bits.size());
    BMessage ioExtension(settings);
    BMallocIO file;
    test::encode_with(translator, &source, type, &file, &ioExtension);
    return test::bytes_of(file);
}

// Quality 90, 4:2:0, as cameras write them, with an Adobe RGB profile.
std::vector<uint8> camera_jpeg(const test::Picture& picture)
{
    test::JPEGFixture fixture;
    fixture.icc = test::adobe_rgb_profile();
    fixture.quality = 90;
    fixture.subsampled = true;
    return test::jpeg_file(picture, fixture);
}

bool load(const std::vector<uint8>& file, const BMessage* settings)
{
    BMemoryIO source(file.data(), file.size());
    BMessage ioExtension;
    if (settings != nullptr)
        ioExtension = *settings;
    translator_info info;
    if (roster()->Identify(&source, &ioExtension, &info, 0, nullptr, B_TRANSLATOR_BITMAP) != B_OK)
        return false;
    BBitmapStream stream;
    if (roster()->Translate(&source, &info, &ioExtension, &stream, B_TRANSLATOR_BITMAP) != B_OK)
        return false;
    BBitmap* bitmap;
    if (stream.DetachBitmap(&bitmap) != B_OK)
        return false;
    benchmark::DoNotOptimize(bitmap->Bits());
    delete bitmap;
    return true;
}

// A measure against its baseline, both run in turn in every round.
struct Comparison {
    const char* label;
    const char* baselineName;
    double goal;
    std::vector<uint8> file;
    // Both functions stay empty until make_comparisons() has its whole list, as they refer to the
    // file above.
    std::function<bool()> baseline;
    std::function<bool()> measured;
    // Both times start far above any real one, so the first round replaces them and the lowest
    // stays.
    double baselineSeconds = 1e9;
    double measuredSeconds = 1e9;
};

std::vector<Comparison> gComparisons;
// Stays empty, so the converting load runs with the translator's own settings; gStored differs
// from it in convert_profiles alone.
BMessage gConverted;
BMessage gStored;

void make_comparisons()
{
    test::Picture picture = test::photograph(kWidth, kHeight);
    std::vector<uint8> bits = test::bits_stream_of(picture, B_RGB32);
    BMessage avif, heif, jxl;
    avif.AddInt32("quality", 80);
    avif.AddInt32("speed", 10);
    heif.AddInt32("quality", 80);
    jxl.AddInt32("quality", 90);
    jxl.AddInt32("effort", 3);
    gStored.AddBool("convert_profiles", false);

    gComparisons.push_back({"AVIF", "libavif", kDecoderGoal, written_by("AVIF images", 'AVIF', bits, avif), {}, {}});
    gComparisons.push_back({"HEIC", "libheif", kDecoderGoal, written_by("HEIF images", 'HEIC', bits, heif), {}, {}});
    gComparisons.push_back(
        {"JPEG XL", "libjxl", kDecoderGoal, written_by("JPEG XL images", 'JXL ', bits, jxl), {}, {}});
    gComparisons.push_back({"DNG", "libraw", kDecoderGoal, test::build_dng(picture), {}, {}});
    gComparisons.push_back({"JPEG, Adobe RGB", "without conversion", kColorGoal, camera_jpeg(picture), {}, {}});
    library_decode decodes[] = {avif_library_decode, heif_library_decode, jxl_library_decode, raw_library_decode};
    for (size_t i = 0; i < gComparisons.size(); i++) {
        Comparison& c = gComparisons[i];
        const std::vector<uint8>& file = c.file;
        if (i < 4) {
            library_decode decode = decodes[i];
            c.baseline = [decode, &file] { return decode(file); };
            c.measured = [&file] { return load(file, nullptr); };
        } else {
            c.baseline = [&file] { return load(file, &gStored); };
            c.measured = [&file] { return load(file, &gConverted); };
        }
    }
}

// Times both sides in each round, so a change in the machine's load touches both. The best times
// stay in the Comparison, where report() reads them.
void BM_Compare(benchmark::State& state, size_t index)
{
    Comparison& c = gComparisons[index];
    for (auto _ : state) {
        auto start = Clock::now();
        if (!c.baseline())
            state.SkipWithError("the baseline failed");
        c.baselineSeconds = std::min(c.baselineSeconds, seconds_since(start));
        start = Clock::now();
        if (!c.measured())
            state.SkipWithError("the load failed");
        double seconds = seconds_since(start);
        c.measuredSeconds = std::min(c.measuredSeconds, seconds);
        // Only the load's time goes to the benchmark as its iteration time; the baseline shows up
        // in the counters alone.
        state.SetIterationTime(seconds);
    }
    state.counters["baseline_ms"] = c.baselineSeconds * 1000;
    // Best against best: a load of 216 ms over a baseline of 200 ms gives 1.08, within a goal of
    // 1.10.
    state.counters["ratio"] = c.measuredSeconds / c.baselineSeconds;
}

bool report()
{
    bool met = true;
    printf("\n%-16s %-20s %12s %10s %8s %6s\n", "load", "against", "baseline ms", "load ms", "ratio", "goal");
    for (const Comparison& c : gComparisons) {
        double ratio = c.measuredSeconds / c.baselineSeconds;
        bool ok = ratio <= c.goal;
        // A missed goal clears the result but does not end the loop, so the table still gets its
        // remaining rows.
        met = met && ok;
        printf("%-16s %-20s %12.1f %10.1f %8.3f %6.2f  %s\n", c.label, c.baselineName, c.baselineSeconds * 1000,
               c.measuredSeconds * 1000, ratio, c.goal, ok ? "ok" : "MISSED");
    }
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    make_comparisons();
    std::vector<std::string> labels;
    for (const Comparison& comparison : gComparisons)
        labels.push_back(comparison.label);
    return bench::run_loads(&argc, argv, labels, BM_Compare, kRounds, report);
}
