// The newer formats' readers on 24-megapixel pictures, loaded as the program loads
// them (Identify, then Translate into a bitmap stream that stores every row into a
// new bitmap), against each library's own decoding of the same file into a new
// buffer, in the same run: the goal is 1.10 times at most. And the JPEG load of a
// picture with an Adobe RGB profile with its colours converted to sRGB against the
// same load without: the goal is 1.15 times at most. The run ends with a table of
// the ratios and fails when a goal is missed.
#include <stdio.h>

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <lcms2.h>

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
#include "ByteOrder.h"
#include "DNGBuilder.h"
#include "DataIO.h"
#include "LibraryDecodes.h"
#include "Message.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"

namespace {

using bench::Clock;
using bench::roster;
using bench::seconds_since;
using bench::translator_named;

// 6000 x 4000 is 24 million pixels, or 96,000,000 bytes at four bytes a pixel.
const uint32 kWidth = 6000, kHeight = 4000;
const double kDecoderGoal = 1.10;
const double kColorGoal = 1.15;
// The iteration count is fixed, so each comparison gets ten rounds and its best times come from
// those ten.
const int kRounds = 10;

// A photograph's worth of detail: smooth gradients, a few hard shapes and grain.
test::Picture photograph()
{
    test::Picture picture(kWidth, kHeight);
    uint32 noise = 12345;
    for (uint32 y = 0; y < kHeight; y++) {
        for (uint32 x = 0; x < kWidth; x++) {
            // A fixed seed and unsigned arithmetic that wraps give the same grain in every run, so
            // results stay comparable. Bits 16 to 19 make a number from 0 to 15, and taking 8 away
            // leaves -8 to 7.
            noise = noise * 1103515245 + 12345;
            int grain = (int)((noise >> 16) & 15) - 8;
            // Integer division cuts the picture into tiles of 750 x 500. At x = 1500, y = 500 the
            // sum is 2 + 1 = 3, a multiple of 3, so that tile gets a flat blue of 200 plus grain
            // and its edges are hard.
            bool disc = ((x / 750) + (y / 500)) % 3 == 0;
            int r = (int)(x * 255 / kWidth) + grain, g = (int)(y * 255 / kHeight) + grain;
            int b = disc ? 200 + grain : (int)((x + y) % 256);
            // Grain takes the gradients out of range: at x = 0 red can be -8, which would wrap to
            // 248 in a uint8 without the clamp.
            picture.At(x, y) = {(uint8)std::clamp(r, 0, 255), (uint8)std::clamp(g, 0, 255),
                                (uint8)std::clamp(b, 0, 255), 255};
        }
    }
    return picture;
}

// Lays the picture out as a translator bitmap stream, which written_by() feeds to the encoders: a
// 32-byte header, then the rows from the top without padding.
std::vector<uint8> bits_stream(const test::Picture& picture)
{
    uint32 rowBytes = kWidth * 4;
    TranslatorBitmap header = {B_TRANSLATOR_BITMAP, BRect(0, 0, kWidth - 1, kHeight - 1), rowBytes, B_RGB32,
                               rowBytes * kHeight};
    // The stream's header is big-endian, so each field is swapped on its own, by its type. The
    // pixel bytes below are not swapped, because B_RGB32 is stored as blue, green, red and a
    // fourth byte.
    swap_data(B_UINT32_TYPE, &header.magic, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_RECT_TYPE, &header.bounds, sizeof(BRect), B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &header.rowBytes, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &header.colors, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &header.dataSize, 4, B_SWAP_HOST_TO_BENDIAN);
    // The cast makes the sum a size_t; here it is 32 + 24000 * 4000 = 96,000,032 bytes.
    std::vector<uint8> stream(32 + (size_t)rowBytes * kHeight);
    memcpy(stream.data(), &header, 32);
    uint8* p = stream.data() + 32;
    for (const test::Pixel& pixel : picture.pixels) {
        *p++ = pixel.b;
        *p++ = pixel.g;
        *p++ = pixel.r;
        *p++ = 255;
    }
    return stream;
}

// Makes a test file by having the named translator encode the bitmap stream, so that translator
// must be in the roster. The settings are copied because Translate() takes a message it may
// change.
std::vector<uint8> written_by(const char* translator, uint32 type, const std::vector<uint8>& bits,
                              const BMessage& settings)
{
    BMemoryIO source(bits.data(), bits.size());
    BMessage ioExtension(settings);
    BMallocIO file;
    roster()->Translate(translator_named(translator), &source, &ioExtension, &file, type);
    // The bytes are copied out because the buffer belongs to the local BMallocIO and goes when
    // this returns.
    const uint8* data = (const uint8*)file.Buffer();
    return std::vector<uint8>(data, data + file.BufferLength());
}

// Builds the profile from a white point, three primaries and a gamma of 563 / 256 = 2.19921875, so
// no profile file has to be at hand.
std::vector<uint8> adobe_rgb_profile()
{
    cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(NULL, 563.0 / 256.0);
    // The three channels share one curve, so it is freed once, after the profile is done with.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsUInt32Number size = 0;
    // The first call has no buffer and only reports the size; the second fills a vector of that
    // size.
    cmsSaveProfileToMem(profile, NULL, &size);
    std::vector<uint8> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(gamma);
    return bytes;
}

// Quality 90, 4:2:0, as cameras write them, with the profile in APP2 markers.
std::vector<uint8> jpeg_with_profile(const test::Picture& picture, const std::vector<uint8>& profile)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* memory = NULL;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 4;
    // Rows are handed over as they lie in memory, so a test::Pixel must be four bytes in the order
    // red, green, blue, filler.
    info.in_color_space = JCS_EXT_RGBX;
    // The defaults depend on in_color_space, so that is set before this call, and the quality
    // after it, or the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Markers can only be written after jpeg_start_compress() and before the first scanline.
    jpeg_write_icc_profile(&info, profile.data(), (unsigned)profile.size());
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = (JSAMPROW)&picture.pixels[(size_t)info.next_scanline * kWidth];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest() allocates the buffer and leaves it to the caller. Its address and size are
    // final only after jpeg_finish_compress().
    std::vector<uint8> file(memory, memory + size);
    free(memory);
    return file;
}

// Loads a file from memory to a finished bitmap and returns false at the first step that fails.
// NULL settings mean an empty message. Everything here, freeing the bitmap included, falls inside
// the time BM_Compare() takes.
bool load(const std::vector<uint8>& file, const BMessage* settings)
{
    BMemoryIO source(file.data(), file.size());
    BMessage ioExtension;
    if (settings != NULL)
        ioExtension = *settings;
    translator_info info;
    if (roster()->Identify(&source, &ioExtension, &info, 0, NULL, B_TRANSLATOR_BITMAP) != B_OK)
        return false;
    BBitmapStream stream;
    // The info from Identify() is passed on, so the translator that recognised the file is the one
    // that reads it.
    if (roster()->Translate(&source, &info, &ioExtension, &stream, B_TRANSLATOR_BITMAP) != B_OK)
        return false;
    BBitmap* bitmap;
    // Detaching hands the bitmap to this function, which therefore has to delete it.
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

// Encodes all the test files and ties each to its two functions. It must run once, before the
// benchmarks are registered by index.
void make_comparisons()
{
    test::Picture picture = photograph();
    std::vector<uint8> bits = bits_stream(picture);
    BMessage avif, heif, jxl;
    avif.AddInt32("quality", 80);
    avif.AddInt32("speed", 10);
    heif.AddInt32("quality", 80);
    jxl.AddInt32("quality", 90);
    jxl.AddInt32("effort", 3);
    gStored.AddBool("convert_profiles", false);

    gComparisons.push_back({"AVIF", "libavif", kDecoderGoal, written_by("AVIF images", 'AVIF', bits, avif), {}, {}});
    gComparisons.push_back({"HEIC", "libheif", kDecoderGoal, written_by("HEIF images", 'HEIC', bits, heif), {}, {}});
    gComparisons.push_back({"JPEG XL", "libjxl", kDecoderGoal, written_by("JPEG XL images", 'JXL ', bits, jxl), {}, {}});
    gComparisons.push_back({"DNG", "libraw", kDecoderGoal, test::build_dng(picture), {}, {}});
    gComparisons.push_back({"JPEG, Adobe RGB", "without conversion", kColorGoal,
                            jpeg_with_profile(picture, adobe_rgb_profile()), {}, {}});
    // The order must match the first four entries of gComparisons, since both are read with the
    // same index.
    library_decode decodes[] = {avif_library_decode, heif_library_decode, jxl_library_decode, raw_library_decode};
    // A second pass is needed because the lambdas keep references into the vector. Another
    // push_back could move the elements and leave those references dangling.
    for (size_t i = 0; i < gComparisons.size(); i++) {
        Comparison& c = gComparisons[i];
        const std::vector<uint8>& file = c.file;
        if (i < 4) {
            library_decode decode = decodes[i];
            // The decode pointer is captured by value because it is local to this turn of the
            // loop; the file outlives it in gComparisons.
            c.baseline = [decode, &file] { return decode(file); };
            c.measured = [&file] { return load(file, NULL); };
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
    benchmark::Initialize(&argc, argv);
    // The files are encoded before registration, which needs the labels and the count, and outside
    // any timed loop.
    make_comparisons();
    for (size_t i = 0; i < gComparisons.size(); i++) {
        // UseManualTime() makes the benchmark show what SetIterationTime() was given, not the
        // whole loop with the baseline in it.
        benchmark::RegisterBenchmark((std::string("Load/") + gComparisons[i].label).c_str(), BM_Compare, i)
            ->Iterations(kRounds)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return report() ? 0 : 1;
}
