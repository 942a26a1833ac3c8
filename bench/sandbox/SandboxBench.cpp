// Loading through the decoder process against loading in process, in one run:
// a 24 Mpx JPEG and PNG (best of several loads each, taken in turn), a small
// picture's whole load (the median, which is what start-up pays), and the memory a
// 24 Mpx load costs the viewer and the decoder. Prints a table with each goal, met
// or NOT MET; the exit status is 1 when one is missed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "FileDescriptorIO.h"
#include "PictureFiles.h"
#include "SandboxedDecoder.h"
#include "TranslatorRoster.h"

namespace {

// Set during static initialization, so the server is started before main builds its pictures; main
// gives up with status 1 if that failed.
const bool kServerStarted = start_decoder_server() == B_OK;
const std::string kScratch = VISTREL_BUILD_DIR "/bench/sandbox-scratch";
const std::string kTranslators = VISTREL_BUILD_DIR "/translators";

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string write_file(const std::string& name, const std::vector<uint8>& bytes)
{
    std::string path = kScratch + "/" + name;
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // its path is returned.
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return path;
}

// Made on first use and kept for the whole process. The first load in process pays for this inside
// its timed span; the best or the median of several loads leaves that cost out.
BTranslatorRoster* roster()
{
    static BTranslatorRoster* shared = [] {
        BTranslatorRoster* r = new BTranslatorRoster;
        r->AddTranslators(kTranslators.c_str());
        return r;
    }();
    return shared;
}

// Times from a file already open to a bitmap in hand; opening and freeing stay outside. Returns
// milliseconds, or -1 when the translation failed.
double load_in_process(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Clock::time_point start = Clock::now();
    FileDescriptorIO source(fd);
    BBitmapStream stream;
    status_t status = roster()->Translate(&source, nullptr, nullptr, &stream, B_TRANSLATOR_BITMAP);
    BBitmap* bitmap = nullptr;
    // Detaching hands the bitmap to this function, which deletes it after the clock has been read.
    stream.DetachBitmap(&bitmap);
    double elapsed = milliseconds_since(start);
    delete bitmap;
    close(fd);
    return status == B_OK ? elapsed : -1;
}

// Makes a new decoder for each load, so setting one up is part of the time. The span otherwise
// matches load_in_process: the file is opened before it, and -1 stands for a failure.
double load_sandboxed(const std::string& path, uint64* decoderPeak = nullptr)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Clock::time_point start = Clock::now();
    SandboxedDecoder decoder;
    DecodeOptions options;
    options.translatorFolders = kTranslators;
    status_t status = decoder.Decode(fd, options);
    double elapsed = milliseconds_since(start);
    if (decoderPeak != nullptr)
        *decoderPeak = decoder.DecoderPeakMemory();
    close(fd);
    return status == B_OK ? elapsed : -1;
}

// Milliseconds; a negative value comes from a failed load.
struct Pair {
    double inProcess;
    double sandboxed;
};

// Loads taken in turn, so that a busy moment of the machine hits both alike.
Pair compare(const std::string& path, int rounds, bool median)
{
    std::vector<double> a;
    std::vector<double> b;
    for (int i = 0; i < rounds; i++) {
        a.push_back(load_in_process(path));
        b.push_back(load_sandboxed(path));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // Takes the middle of the sorted times, index 20 of 41, or else the smallest. A failed load's
    // -1 sorts first, so one failure among the best-of loads makes the figure negative and main
    // counts the goal as missed. At least one round is needed.
    return median ? Pair{a[a.size() / 2], b[b.size() / 2]} : Pair{a[0], b[0]};
}

// The field name includes its colon, as in "VmRSS:". The kernel's kB figure is returned in bytes,
// and 0 when there is no such field.
uint64 status_field(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        if (name == field) {
            uint64 kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        // Drops the rest of the line, so that the next word read is again a field name.
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// Hands back met, so that main can print a row and fold its outcome into the exit status in one
// step.
bool row(const char* job, const std::string& figures, const std::string& goal, bool met)
{
    printf("| %s | %s | %s | %s |\n", job, figures.c_str(), goal.c_str(), met ? "met" : "NOT MET");
    return met;
}

// The pattern may use two or three doubles, since printf ignores arguments left over. Text beyond
// 199 characters is cut off.
std::string format(const char* pattern, double a, double b, double c = 0)
{
    char text[200];
    snprintf(text, sizeof(text), pattern, a, b, c);
    return text;
}

}  // namespace

int main()
{
    if (!kServerStarted) {
        fprintf(stderr, "the decoder server did not start\n");
        return 1;
    }
    // The result is not looked at because the folder may be there from an earlier run.
    mkdir(kScratch.c_str(), 0755);
    test::Picture big = test::photograph(6000, 4000);
    test::JPEGFixture jpegFixture;
    jpegFixture.quality = 90;
    jpegFixture.subsampled = true;
    std::string jpeg = write_file("24mp.jpg", test::jpeg_file(big, jpegFixture));
    std::string png = write_file("24mp.png", test::png_file(big, test::PNGFixture()));
    std::string small = write_file("small.png", test::png_file(test::photograph(64, 64), test::PNGFixture()));

    bool allMet = true;
    printf("| job | in process -> sandbox | goal | |\n|---|---|---|---|\n");
    for (const auto& [name, path] : {std::pair<const char*, std::string>{"24 Mpx JPEG load", jpeg},
                                     std::pair<const char*, std::string>{"24 Mpx PNG load", png}}) {
        Pair p = compare(path, 5, false);
        // A load of 200 ms in process allows 210 ms sandboxed. The tests for positive times keep a
        // failed load's -1 from passing as a fast one. &= evaluates the row in any case, so each
        // one is printed even after a miss.
        allMet &= row(name, format("%.1f ms -> %.1f ms (%.3f x)", p.inProcess, p.sandboxed, p.sandboxed / p.inProcess),
                      "<= 1.05 x", p.inProcess > 0 && p.sandboxed > 0 && p.sandboxed <= 1.05 * p.inProcess);
    }
    // The difference is judged here, not the ratio: for a 64 x 64 picture a fixed cost per load
    // outweighs the decoding.
    Pair s = compare(small, 41, true);
    allMet &= row("small picture's load (start-up's share)",
                  format("%.2f ms -> %.2f ms (+%.2f ms)", s.inProcess, s.sandboxed, s.sandboxed - s.inProcess),
                  "<= 2 ms over", s.inProcess > 0 && s.sandboxed > 0 && s.sandboxed - s.inProcess <= 2.0);

    // The viewer maps the decoder's pixels: what it holds is the pixels themselves,
    // with no copy of its own; the decoder's peak is its codec's and the pixels.
    const double pixels = 6000.0 * 4000 * 4;
    {
        int fd = open(jpeg.c_str(), O_RDONLY | O_CLOEXEC);
        // Read before the decoder exists, so that all it adds to this process counts as growth.
        uint64 before = status_field("VmRSS:");
        SandboxedDecoder decoder;
        DecodeOptions options;
        options.translatorFolders = kTranslators;
        options.waitForExit = true;
        decoder.Decode(fd, options);
        close(fd);
        // volatile keeps the compiler from dropping the reads below, whose sum is not used.
        volatile uint8 sum = 0;
        if (decoder.Picture() != nullptr) {
            const uint8* bits = (const uint8*)decoder.Picture()->Bits();
            // Mapped pages count as resident only once touched, so one byte in every 4096, the
            // usual page size, is read to bring the whole picture in.
            for (size_t i = 0; i < decoder.Picture()->Length(); i += 4096)
                sum += bits[i];
        }
        double viewer = (double)(status_field("VmRSS:") - before);
        double decoderPeak = (double)decoder.DecoderPeakMemory();
        // The pixels are 96000000 bytes, about 91.6 MiB, so the viewer may grow by about 99.6 MiB.
        // The decoder's peak is printed but has no goal.
        allMet &= row("24 Mpx JPEG memory: viewer's growth, decoder's peak, pixels (MiB)",
                      format("%.1f, %.1f, %.1f", viewer / 1048576, decoderPeak / 1048576, pixels / 1048576),
                      "viewer <= pixels + 8 MiB", viewer <= pixels + 8 * 1048576.0);
    }
    return allMet ? 0 : 1;
}
