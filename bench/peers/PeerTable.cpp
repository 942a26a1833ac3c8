/*
 * Runs the program and comparable installed tools as child processes and prints how they compare
 * as a Markdown table, with each row's goals marked as met or not. A job builds its command lines,
 * Measure runs them in turns and files the samples under each tool's name, and the job compares
 * medians through a Verdict. Row prints that verdict and adds its misses to the running total
 * which Run returns. Jobs that need a real window go through Viewer and WatchViewer instead, and
 * the zoom job reads its figures from one run of a separate program. A missing figure travels as
 * NaN, which compares false with everything and so turns into a missed goal wherever it reaches a
 * Check.
 */
#include "PeerTable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Pictures.h"
#include "ProcessRun.h"
#include "WindowWatch.h"

namespace {

const double kMiB = 1048576.0;
// Headroom that the load goals grant on top of the pixels, 33554432 bytes. OpeningMemory sets a
// tighter limit of its own.
const double kMemoryAllowance = 32 * kMiB;

// Fewer rounds for bigger pictures, so that the whole table takes minutes.
int RoundsFor(const PictureSize& size)
{
    // A 6000 × 4000 picture has 24000000 pixels and gets 3 rounds; one of exactly 10000000 still
    // gets 5. Both counts are odd, so a full set of runs has a middle one.
    return size.width * size.height > 10000000 ? 3 : 5;
}

// One command line to time. The name is the key under which Measure files the samples, so two
// tools in one list must not share a name or their runs would be pooled. The members are filled by
// position in the job methods, which is why a tool that needs only an environment still passes an
// empty output path.
struct Tool {
    std::string name;
    std::vector<std::string> argv;
    std::string outputPath = "";  // where its standard output goes, if not to us
    // Extra settings for the child, each written as NAME=value.
    std::vector<std::string> env = {};
};

// What the successful runs of one tool gave. The five vectors grow together, one entry a run, so
// equal indexes belong to the same run; a failed run adds to the failure count alone. Times are in
// seconds, the peak in bytes. The meaning of the first, second and third printed number depends on
// the command that was run.
struct Samples {
    std::vector<double> whole, inner, second, third, peak;
    int failures = 0;

    // Each median is taken over its own vector, so the middle whole time and the middle inner time
    // may come from different runs.
    double Whole() const { return Median(whole); }
    double Inner() const { return Median(inner); }
    double Second() const { return Median(second); }
    double Third() const { return Median(third); }
    double Peak() const { return Median(peak); }
};

// Looking a name up with [] adds an empty entry when it is absent, so code that handles optional
// tools asks count() first.
typedef std::map<std::string, Samples> Measured;

// A peer as Debian installs it: another program of that name earlier on PATH (a
// wrapper script, say) would be timed instead of the peer.
std::string Peer(const char* name)
{
    return std::string("/usr/bin/") + name;
}

// Path of the running executable, so that its own subcommands can be started as fresh processes
// and timed and weighed like any peer. The result is empty if the link can't be read.
std::string SelfPath()
{
    char path[4096];
    // readlink writes no terminating zero and returns -1 on failure, so the string is built from
    // the returned length and never from the buffer alone.
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return std::string(path, length > 0 ? (size_t)length : 0);
}

// Gives NaN, not zero, for a file that can't be examined, so that it can't pass for an empty one.
double FileBytes(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (double)info.st_size : NAN;
}

// Splits at spaces and newlines; a run of separators yields no empty words. "0.12 0.48\n" gives
// "0.12" and "0.48". Tabs are not separators and stay inside a word.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word, which would otherwise be lost when the text stops
    // without a separator.
    for (char c : text + " ") {
        if (c == ' ' || c == '\n') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// Each round runs every tool once, in turn, so that a change in the machine's load
// touches all of them alike.
Measured Measure(const std::vector<Tool>& tools, int rounds)
{
    Measured measured;
    for (int round = 0; round < rounds; round++) {
        for (const Tool& tool : tools) {
            // The entry is made before the run, so a tool that fails every time is still present
            // with empty vectors. count() therefore tells whether a tool was asked for, not
            // whether it worked.
            Samples& samples = measured[tool.name];
            ProcessResult result = RunProcess(tool.argv, tool.env, tool.outputPath);
            if (!result.ok) {
                samples.failures++;
                // A failed run leaves no times behind: a program that gives up early would
                // otherwise look fast.
                continue;
            }
            std::vector<std::string> numbers = Words(result.output);
            samples.whole.push_back(result.seconds);
            samples.peak.push_back(result.peakBytes);
            // Numbers a tool didn't print are stored as NaN, which keeps the vectors equally long.
            // A peer that prints none is judged by its whole run; the program's own "open" command
            // fills all three.
            samples.inner.push_back(numbers.size() > 0 ? FirstNumber(numbers[0]) : NAN);
            samples.second.push_back(numbers.size() > 1 ? FirstNumber(numbers[1]) : NAN);
            samples.third.push_back(numbers.size() > 2 ? FirstNumber(numbers[2]) : NAN);
        }
    }
    return measured;
}

// printf into a string. The result is cut at 511 bytes, and signs such as ÷ or ≤ take more than
// one byte each. Strings must be passed as c_str(), since a std::string can't go through the
// variable arguments.
std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// Takes seconds and keeps a decimal only below a tenth of a second: 0.0123 becomes "12.3 ms" and
// 0.25 becomes "250 ms". A difference of two timings can come out below zero and is then printed
// with its sign and one decimal.
std::string Ms(double seconds)
{
    if (std::isnan(seconds))
        return "failed";
    return seconds >= 0.1 ? Format("%.0f ms", seconds * 1000) : Format("%.1f ms", seconds * 1000);
}

// Takes bytes: the 96000000 bytes of a 24 Mpx picture at 4 bytes a pixel become "92 MiB".
std::string MiB(double bytes)
{
    return std::isnan(bytes) ? "failed" : Format("%.0f MiB", bytes / kMiB);
}

// One row's goals, each marked as it came out.
class Verdict {
public:
    // Adds one goal to the row's text and counts it if missed. Callers pass a finished comparison,
    // and one with NaN in it is false, so a measurement that didn't work is reported as NOT MET
    // and not left out.
    void Check(const std::string& goal, bool met)
    {
        if (!text.empty())
            text += "; ";
        text += goal + (met ? " met" : " **NOT MET**");
        missed += met ? 0 : 1;
    }
    // A row without a goal sets this directly to a remark, which leaves the count of misses at
    // zero.
    std::string text;
    int missed = 0;
};

class Table {
public:
    // The path is looked up once here and reused for every command line that starts this program
    // again.
    explicit Table(const TableOptions& options) : options(options), self(SelfPath()) {}

    // Prints the rows as the jobs finish and returns how many goals were missed in total, zero
    // when all were met.
    int Run()
    {
        printf("| job | picture | Vistrel | peers (median; Vistrel ÷ peer) | goals |\n");
        printf("|---|---|---|---|---|\n");
        fflush(stdout);
        for (const PictureSize& size : kPictureSizes) {
            // These three jobs read different figures of the same runs, so wanting any one of them
            // starts the measurement, and DecodeAndOpen then prints just the rows asked for.
            if (Wanted("decode") || Wanted("open") || Wanted("memory")) {
                for (const PictureFormat& format : kPictureFormats)
                    DecodeAndOpen(size, format);
            }
            if (Wanted("dither"))
                Dither(size);
            if (Wanted("encode")) {
                for (const char* format : {"jpeg", "png", "webp", "tiff", "bmp"})
                    Encode(size, format);
            }
        }
        if (Wanted("memory"))
            InterlacedBomb();
        if (Wanted("startup"))
            Startup();
        if (Wanted("firstrows"))
            FirstRows();
        if (Wanted("huge"))
            Huge();
        if (Wanted("loadpath"))
            LoadPath();
        if (Wanted("zoom"))
            Zoom();
        printf("\n%d goal%s NOT MET\n", missedTotal, missedTotal == 1 ? "" : "s");
        return missedTotal;
    }

private:
    // `only` is a comma-separated list of job names or their beginnings.
    bool Wanted(const char* job) const
    {
        // An empty list means that every job runs.
        if (options.only.empty())
            return true;
        // The comma added at the end lets the loop treat the last item like the others.
        std::string list = options.only + ",";
        for (size_t start = 0, comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
            std::string wanted = list.substr(start, comma - start);
            // rfind with position 0 can match only at the start, which makes this a prefix test:
            // "de" selects decode, while "d" selects both decode and dither. Empty items are
            // skipped because an empty beginning would match every job. Spaces are not trimmed, so
            // " zoom" matches nothing.
            if (!wanted.empty() && std::string(job).rfind(wanted, 0) == 0)
                return true;
        }
        return false;
    }

    // The one place where misses enter the total, so a verdict has to be handed over exactly once:
    // a second time would count it twice, and a verdict that never gets here isn't counted. The
    // texts go between the bars unescaped and must not contain a bar or a line break.
    void Row(const std::string& job, const std::string& picture, const std::string& vistrel, const std::string& peers,
             const Verdict& verdict)
    {
        printf("| %s | %s | %s | %s | %s |\n", job.c_str(), picture.c_str(), vistrel.c_str(), peers.c_str(),
               verdict.text.c_str());
        // A job can take long, and the flush makes each finished row visible at once even when the
        // output goes to a pipe or file.
        fflush(stdout);
        missedTotal += verdict.missed;
    }

    // The set depends on the format, so DecodeRow and MemoryRow must cope with absent names.
    // "floor" is left out for bmp, and djpeg joins for files ending in jpg alone.
    std::vector<Tool> DecodeTools(const std::string& path, const PictureFormat& format) const
    {
        std::vector<Tool> tools = {{"vistrel", {self, "decode", path}}};
        // Wrapped in std::string so that == compares the text and not two pointers.
        if (std::string(format.label) != "bmp")
            tools.push_back({"floor", {self, "floor", path}});
        if (std::string(format.extension) == "jpg")
            tools.push_back({"djpeg", {Peer("djpeg"), "-outfile", "/dev/null", path}});
        tools.push_back({"ImageMagick", {Peer("convert"), path, "null:"}});
        tools.push_back({"vips", {Peer("vips"), "avg", path}});
        // Opening is a run of its own for each round, so it is added only when its rows will be
        // printed.
        if (Wanted("open"))
            tools.push_back({"open", {self, "open", path}, "", {"VISTREL_DISPLAY=headless"}});
        return tools;
    }

    // Measures one picture once and shares the samples among up to three kinds of rows. OpenRows
    // takes the decode command's inner time as its yardstick, which is why decoding is measured
    // even when just "open" is wanted.
    void DecodeAndOpen(const PictureSize& size, const PictureFormat& format)
    {
        std::string path = PicturePath(options.pictures, size, format);
        std::string picture = Format("%s %s", size.label, format.label);
        Measured m = Measure(DecodeTools(path, format), RoundsFor(size));
        if (Wanted("decode"))
            DecodeRow(picture, m);
        if (Wanted("memory"))
            MemoryRow(picture, size, m);
        if (Wanted("open"))
            OpenRows(picture, format, m["open"], m["vistrel"].Inner());
    }

    // Uses two yardsticks that must not be mixed. The time the program reports for the decoding
    // itself is set against the floor's own report, while its whole run, with process start, is
    // set against the whole runs of the peers. With a floor of 200 ms, an inner time of 220 ms
    // shows as 1.10× and meets the goal.
    void DecodeRow(const std::string& picture, Measured& m)
    {
        const Samples& vistrel = m["vistrel"];
        double inner = vistrel.Inner(), whole = vistrel.Whole();
        std::string peers;
        Verdict verdict;
        if (m.count("floor")) {
            double floor = m["floor"].Inner();
            peers += Format("floor %s (%.2f×)", Ms(floor).c_str(), inner / floor);
            verdict.Check("≤ 1.15 × floor", inner <= 1.15 * floor);
        }
        for (const char* name : {"djpeg", "ImageMagick", "vips"}) {
            // Without this test, [] would create an empty entry for a tool that wasn't run and the
            // row would show it.
            if (!m.count(name))
                continue;
            double peer = m[name].Whole();
            peers += Format("%s%s %s (%.2f×)", peers.empty() ? "" : "; ", name, Ms(peer).c_str(), whole / peer);
            // djpeg may be up to a tenth faster than the program; the other two have to be beaten
            // outright, and a tie is a miss.
            if (std::string(name) == "djpeg")
                verdict.Check("≤ 1.1 × djpeg", whole <= 1.1 * peer);
            else
                verdict.Check(std::string("faster than ") + name, whole < peer);
        }
        Row("decode to pixels", picture, Format("%s (whole run %s)", Ms(inner).c_str(), Ms(whole).c_str()), peers,
            verdict);
    }

    void MemoryRow(const std::string& picture, const PictureSize& size, Measured& m)
    {
        // Four bytes a pixel. Starting with 4.0 makes the whole product a double, so large sides
        // can't overflow an int. For 6000 × 4000 this is 96000000 bytes, and the goal below allows
        // 129554432.
        double pixelBytes = 4.0 * size.width * size.height;
        double peak = m["vistrel"].Peak();
        std::string peers = Format("pixel memory %s", MiB(pixelBytes).c_str());
        for (const char* name : {"djpeg", "ImageMagick", "vips"}) {
            if (m.count(name))
                peers += Format("; %s %s", name, MiB(m[name].Peak()).c_str());
        }
        Verdict verdict;
        // The peers' peaks are shown for comparison and have no part in the goal.
        verdict.Check("≤ pixel memory + 32 MiB", peak <= pixelBytes + kMemoryAllowance);
        Row("peak memory of a load", picture, MiB(peak), peers, verdict);
    }

    // The passes of an interlaced picture at the limit, through the program's
    // loading stream: they must combine in the bitmap, not in a second picture.
    void InterlacedBomb()
    {
        std::string path = InterlacedBombPath(options.pictures);
        // Peak memory is the one sample used here, so two runs are enough for this row.
        Measured m = Measure({{"shown", {self, "shown", path}}}, 2);
        double pixelBytes = 4.0 * kBombSide * kBombSide;
        double peak = m["shown"].Peak();
        Verdict verdict;
        verdict.Check("≤ pixel memory + 32 MiB", peak <= pixelBytes + kMemoryAllowance);
        Row("peak memory of a load",
            Format("interlaced PNG bomb (%d × %d RGBA, %.0f KB)", kBombSide, kBombSide, FileBytes(path) / 1000.0),
            MiB(peak), Format("pixel memory %s + overhead %s", MiB(pixelBytes).c_str(), MiB(peak - pixelBytes).c_str()),
            verdict);
    }

    // Reads the three numbers of the "open" command: the time of the first pixels, of the last
    // pixel, and of the bitmap being made. The decode argument is the inner time of the plain
    // decode command, called the translator in the row. If that takes 200 ms, the last pixel may
    // come at up to 250 ms.
    void OpenRows(const std::string& picture, const PictureFormat& format, const Samples& open, double decode)
    {
        double first = open.Inner(), last = open.Second();
        Verdict lastVerdict;
        lastVerdict.Check("≤ 1.25 × the translator", last <= 1.25 * decode);
        Row("open to last pixel drawn (headless)", picture, Ms(last),
            Format("translator alone %s (%.2f×)", Ms(decode).c_str(), last / decode), lastVerdict);
        Verdict firstVerdict;
        std::string label = format.label;
        // Other formats get a remark in place of a goal, and their first-pixel time can't add to
        // the misses.
        if (label == "jpeg" || label == "png")
            firstVerdict.Check("≤ 5 % of the whole load", first <= 0.05 * last);
        else
            firstVerdict.text = "(no goal for this format)";
        Row("open to first pixels drawn (headless)", picture, Ms(first),
            Format("whole load %s (%.1f %%); the bitmap made at %s", Ms(last).c_str(), 100 * first / last,
                   Ms(open.Third()).c_str()),
            firstVerdict);
    }

    // Isolates the cost of dithering on both sides. For ImageMagick, a plain conversion is
    // subtracted from one that also remaps to the palette, so process start and reading the file
    // cancel out: 1.5 s against 0.5 s leaves a step of 1.0 s.
    void Dither(const PictureSize& size)
    {
        std::string ppm = PpmPath(options.pictures, size);
        std::string palette = PalettePath(options.pictures);
        std::vector<Tool> tools = {
            {"load", {self, "load", ppm, "none"}},
            {"stream", {self, "load", ppm, "stream"}},
            {"whole", {self, "load", ppm, "whole"}},
            {"convert", {Peer("convert"), ppm, "null:"}},
            {"remap", {Peer("convert"), ppm, "-dither", "FloydSteinberg", "-remap", palette, "null:"}},
        };
        Measured m = Measure(tools, RoundsFor(size));
        double megapixels = (double)size.width * size.height / 1e6;
        double load = m["load"].Inner();
        // The streaming run reports a load with the dithering woven in, so the load without it is
        // subtracted: 260 ms less 200 ms gives a step of 60 ms. The whole-bitmap run's number is
        // used as the step itself, with nothing to subtract.
        double streamStep = m["stream"].Inner() - load;
        double wholeStep = m["whole"].Inner();
        double magickStep = m["remap"].Whole() - m["convert"].Whole();
        std::string picture = Format("%s PPM", size.label);
        std::string peers = Format("ImageMagick's step %s (remap %s − plain %s)", Ms(magickStep).c_str(),
                                   Ms(m["remap"].Whole()).c_str(), Ms(m["convert"].Whole()).c_str());
        DitherRow("dither to 256 colours, streaming", picture, streamStep, magickStep, megapixels,
                  peers + Format("; load without dithering %s", Ms(load).c_str()), load);
        // NaN tells DitherRow to leave out the goal about the share of the load, which is set for
        // streaming alone.
        DitherRow("dither to 256 colours, whole bitmap", picture, wholeStep, magickStep, megapixels, peers, NAN);
        // Reached only when dithering is wanted as well, since Run calls this method for that job.
        if (Wanted("memory")) {
            double pixels = (double)size.width * size.height;
            double peak = m["stream"].Peak();
            Verdict verdict;
            // Four bytes of pixels and one more for the palette index make five a pixel. At 24 Mpx
            // that is 120000000 bytes plus the allowance, 153554432 in all.
            verdict.Check("≤ pixel memory + 32 MiB + 1 byte a pixel", peak <= 5 * pixels + kMemoryAllowance);
            Row("peak memory of a load, dithering", picture, MiB(peak),
                Format("pixel memory %s + %s", MiB(4 * pixels).c_str(), MiB(pixels).c_str()), verdict);
        }
    }

    // Judges one dithering step, given in seconds. With 24 megapixels, a step of 0.06 s and an
    // ImageMagick step of 1.0 s, the speedup is 16.7 and the rate 400 Mpx/s; over a load of 0.2 s
    // the last ratio is 0.26 / 0.2 = 1.30.
    void DitherRow(const std::string& job, const std::string& picture, double step, double magickStep,
                   double megapixels, const std::string& peers, double loadWithout)
    {
        Verdict verdict;
        double speedup = magickStep / step, rate = megapixels / step;
        verdict.Check(Format("≥ 7 × faster (%.1f ×)", speedup), speedup >= 7);
        verdict.Check(Format("≥ 100 Mpx/s (%.0f)", rate), rate >= 100);
        if (!std::isnan(loadWithout)) {
            double ratio = (loadWithout + step) / loadWithout;
            verdict.Check(Format("load ≤ 1.5 × without (%.2f ×)", ratio), ratio <= 1.5);
        }
        Row(job, picture, Ms(step), peers, verdict);
    }

    // Command lines for writing one picture in one format. The program's own entry has to come
    // first, because Encode treats index 0 as ours and the rest as peers. Each tool writes to its
    // own file in the scratch directory, which later rounds write again. Ours starts from the
    // bitmap stream file and the peers from the PPM.
    std::vector<Tool> EncodeTools(const PictureSize& size, const std::string& format) const
    {
        std::string ppm = PpmPath(options.pictures, size);
        std::string bits = BitsPath(options.pictures, size);
        std::string out = options.scratch + "/out-" + size.label + "-";
        if (format == "jpeg") {
            // All three peers are set to quality 90 with the colour halved in both directions;
            // cjpeg does the halving by default, so only the other two need an option for it.
            return {
                {"Vistrel", {self, "encode", bits, "jpeg", out + "vistrel.jpg"}},
                {"cjpeg", {Peer("cjpeg"), "-quality", "90", "-outfile", out + "cjpeg.jpg", ppm}},
                {"ImageMagick", {Peer("convert"), ppm, "-quality", "90", "-sampling-factor", "2x2", out + "im.jpg"}},
                {"vips", {Peer("vips"), "copy", ppm, out + "vips.jpg[Q=90,subsample-mode=on]"}}};
        }
        if (format == "png") {
            // The peers are held to compression level 6. ImageMagick reads the tens of its PNG
            // quality as the level and the units as the filter, so 65 is level 6 with adaptive
            // filtering. pnmtopng writes to standard output, hence the output path in its entry.
            return {{"Vistrel", {self, "encode", bits, "png", out + "vistrel.png"}},
                    {"pnmtopng", {Peer("pnmtopng"), "-compression", "6", ppm}, out + "pnmtopng.png"},
                    {"ImageMagick", {Peer("convert"), ppm, "-quality", "65", out + "im.png"}},
                    {"vips", {Peer("vips"), "copy", ppm, out + "vips.png[compression=6,filter=all]"}}};
        }
        if (format == "webp") {
            return {{"Vistrel", {self, "encode", bits, "webp", out + "vistrel.webp"}},
                    {"cwebp", {Peer("cwebp"), "-quiet", "-q", "90", ppm, "-o", out + "cwebp.webp"}},
                    {"ImageMagick", {Peer("convert"), ppm, "-quality", "90", out + "im.webp"}},
                    {"vips", {Peer("vips"), "copy", ppm, out + "vips.webp[Q=90]"}}};
        }
        if (format == "tiff") {
            return {{"Vistrel", {self, "encode", bits, "tiff", out + "vistrel.tif"}},
                    {"ImageMagick", {Peer("convert"), ppm, "-compress", "LZW", out + "im.tif"}},
                    {"vips", {Peer("vips"), "copy", ppm, out + "vips.tif[compression=lzw]"}}};
        }
        // Any format not named above ends up here and is written as BMP. ppmtobmp also writes to
        // standard output and needs the output path.
        return {{"Vistrel", {self, "encode", bits, "bmp", out + "vistrel.bmp"}},
                {"ppmtobmp", {Peer("ppmtobmp"), ppm}, out + "ppmtobmp.bmp"},
                {"ImageMagick", {Peer("convert"), ppm, out + "im.bmp"}}};
    }

    // Compares our writer with the quickest peer that worked. If the peers take 300, 250 and 400
    // ms, the yardstick is 250 ms and both goals allow 300 ms.
    void Encode(const PictureSize& size, const std::string& format)
    {
        std::vector<Tool> tools = EncodeTools(size, format);
        Measured m = Measure(tools, RoundsFor(size));
        double whole = m["Vistrel"].Whole();
        // Larger than any real time, so the first usable peer replaces it.
        double fastest = INFINITY;
        std::string peers;
        for (size_t i = 1; i < tools.size(); i++) {
            const Samples& samples = m[tools[i].name];
            // A single failed run disqualifies a peer: its time becomes NaN, it is shown as
            // failed, and the test below keeps it from becoming the yardstick.
            double peer = samples.failures > 0 ? NAN : samples.Whole();
            if (!std::isnan(peer))
                fastest = std::min(fastest, peer);
            peers +=
                Format("%s%s %s (%.2f×)", i > 1 ? "; " : "", tools[i].name.c_str(), Ms(peer).c_str(), whole / peer);
        }
        // The writer alone against the peers' whole runs, and the whole run (with
        // Vistrel's start and its reading of the picture) against them too.
        Verdict verdict;
        verdict.Check("writing ≤ 1.2 × the fastest peer", m["Vistrel"].Inner() <= 1.2 * fastest);
        verdict.Check("whole run ≤ 1.2 × the fastest peer", whole <= 1.2 * fastest);
        Row("encode " + format, Format("%s (PPM; Vistrel: bitmap stream file)", size.label),
            Format("%s (writing alone %s)", Ms(whole).c_str(), Ms(m["Vistrel"].Inner()).c_str()), peers, verdict);
    }

    // The viewers side by side in a real window on the X server, round after round.
    struct Viewer {
        std::string name;
        std::vector<std::string> argv;
        // How a window is judged to show the picture; it can differ between our viewer and the
        // peers.
        ShownTest test;
        std::vector<std::string> env = {};
        // Watch appends one entry a round, failed ones included.
        std::vector<WatchResult> results = {};

        // Median of one chosen figure over the rounds, picked by a pointer to the member. Unlike
        // Samples, which drops failed runs, this puts NaN in their place, so there are as many
        // values as rounds.
        double Median(double WatchResult::*field) const
        {
            std::vector<double> values;
            for (const WatchResult& result : results)
                values.push_back(result.ok ? result.*field : NAN);
            // The leading :: is needed because this method's own name hides the free function.
            return ::Median(values);
        }
    };

    // Callers rely on the order: our viewer is index 0, and Startup takes index 1 to be feh. The
    // program started here is the one given in the options, not this benchmark's own executable.
    std::vector<Viewer> Viewers(const std::string& path, ShownTest ours, ShownTest theirs) const
    {
        return {{"Vistrel", {options.viewer, path}, ours},
                {"feh", {Peer("feh"), path}, theirs},
                {"nsxiv", {Peer("nsxiv"), path}, theirs}};
    }

    // Goes round the viewers like Measure does with tools, so a passing load on the machine falls
    // on all of them. Results are appended, so a list should be watched once or the medians would
    // mix two settings.
    void Watch(std::vector<Viewer>* viewers, const ReferenceRows& reference, int rounds, double timeout,
               double titleWait, double settle)
    {
        for (int round = 0; round < rounds; round++) {
            for (Viewer& viewer : *viewers)
                viewer.results.push_back(
                    WatchViewer(viewer.argv, viewer.env, reference, viewer.test, timeout, titleWait, settle));
        }
    }

    // Returns true when the caller has to stop for want of an X display. The row it prints carries
    // a missed goal, so an unmeasured job shows up in the total and can't be mistaken for a
    // success.
    bool NoDisplay(const char* job, const char* picture)
    {
        if (XDisplayAvailable())
            return false;
        Verdict verdict;
        verdict.Check("measured (needs an X display)", false);
        Row(job, picture, "not run", "", verdict);
        return true;
    }

    void Startup()
    {
        const char* job = "start-up to a 640×480 JPEG drawn, Xvfb, real window";
        if (NoDisplay(job, "640×480 JPEG"))
            return;
        std::string marker = MarkerPath(options.pictures);
        ReferenceRows reference = DecodeFirstRows(marker, kMarkerHeight);
        std::vector<Viewer> viewers = Viewers(marker, ShownTest::AreaMatches, ShownTest::AreaMatches);
        // The program on its other desktop backend, for the difference it makes.
        viewers.push_back(
            {"Vistrel on x11", {options.viewer, marker}, ShownTest::AreaMatches, {"VISTREL_DISPLAY=x11"}});
        // The title wait is zero because this job reads the first showing and the peak memory, and
        // not the time at which loading ended.
        Watch(&viewers, reference, 9, 10, 0, 1);
        double ours = viewers[0].Median(&WatchResult::firstShown);
        double peak = viewers[0].Median(&WatchResult::peakBytes);
        double feh = viewers[1].Median(&WatchResult::firstShown);
        std::string times, memory;
        // Starts at 1 to list everything but our normal run, so our own x11 variant appears among
        // the peers. Both texts grow in step, which is why one test for emptiness serves both.
        for (size_t i = 1; i < viewers.size(); i++) {
            if (!times.empty()) {
                times += "; ";
                memory += "; ";
            }
            double theirs = viewers[i].Median(&WatchResult::firstShown);
            times += Format("%s %s (%.2f×)", viewers[i].name.c_str(), Ms(theirs).c_str(), ours / theirs);
            memory += Format("%s %.1f MB", viewers[i].name.c_str(), viewers[i].Median(&WatchResult::peakBytes) / 1e6);
        }
        Verdict speed;
        // Only feh sets the goal; the other times are there to be read.
        speed.Check(Format("≤ 1.0 × feh (%.2f ×)", ours / feh), ours <= feh);
        Row(job, "640×480 JPEG", Ms(ours), times, speed);
        Verdict size;
        // These are decimal megabytes of 1000000 bytes, unlike the MiB used in the load goals, and
        // the row prints them in the same unit.
        size.Check("≤ 12 MB", peak <= 12e6);
        Row("memory at start-up (peak RSS), real window", "640×480 JPEG", Format("%.1f MB", peak / 1e6), memory, size);
    }

    // Vistrel's first rows (its window's top rows as the reference decodes them) and
    // its whole load (its title leaves "Loading…"); the peers draw nothing until
    // they have the whole picture, so their one time is both.
    struct WindowLoad {
        double first, whole;
        std::string peers;
    };

    // Opens one picture in each viewer and gathers the times for LoadRow. Ours has to match the
    // decoded top rows, while for the peers any picture counts.
    WindowLoad LoadInWindow(const std::string& path, int rounds, double timeout)
    {
        ReferenceRows reference = DecodeFirstRows(path, 16);
        std::vector<Viewer> viewers = Viewers(path, ShownTest::TopRowsMatch, ShownTest::AnyPicture);
        // The same limit serves for the picture to appear and for the title to change, since the
        // whole load is read from the latter.
        Watch(&viewers, reference, rounds, timeout, timeout, 0);
        WindowLoad load = {viewers[0].Median(&WatchResult::firstShown), viewers[0].Median(&WatchResult::loaded), ""};
        for (size_t i = 1; i < viewers.size(); i++) {
            load.peers += Format("%s%s shows it at %s", i > 1 ? "; " : "", viewers[i].name.c_str(),
                                 Ms(viewers[i].Median(&WatchResult::firstShown)).c_str());
        }
        return load;
    }

    // The caller brings the verdict because the goals differ: FirstRows judges the share of the
    // whole load, Huge an absolute time.
    void LoadRow(const std::string& picture, const WindowLoad& load, const Verdict& verdict)
    {
        Row("first rows on screen, as a share of the whole load, real window", picture,
            Format("%s of %s (%.1f %%)", Ms(load.first).c_str(), Ms(load.whole).c_str(), 100 * load.first / load.whole),
            load.peers, verdict);
    }

    void FirstRows()
    {
        const char* picture = "24 Mpx JPEG";
        if (NoDisplay("first rows on screen, real window", picture))
            return;
        // The first size and first format have to stay the 24 Mpx JPEG, since the row's label is
        // fixed text.
        WindowLoad load =
            LoadInWindow(PicturePath(options.pictures, kPictureSizes.front(), kPictureFormats.front()), 5, 30);
        Verdict verdict;
        verdict.Check("≤ 5 % of the whole load", load.first <= 0.05 * load.whole);
        LoadRow(picture, load, verdict);
    }

    // Two rounds, and only the program's own commands, because each run handles 225 million
    // pixels. The pixels alone take 900000000 bytes, so the memory goal allows 933554432.
    void Huge()
    {
        std::string path = HugePath(options.pictures);
        std::vector<Tool> tools = {{"floor", {self, "floor", path}},
                                   {"open", {self, "open", path}, "", {"VISTREL_DISPLAY=headless"}}};
        Measured m = Measure(tools, 2);
        double floor = m["floor"].Inner();
        const Samples& open = m["open"];
        double first = open.Inner(), last = open.Second(), peak = open.Peak();
        double pixelBytes = 4.0 * kHugeWidth * kHugeHeight;
        std::string picture = "225 Mpx JPEG (15000 × 15000)";
        Verdict firstVerdict;
        firstVerdict.Check("within 0.2 s", first <= 0.2);
        Row("first rows drawn (headless)", picture, Ms(first), "", firstVerdict);
        // Without a display this row is simply left out and adds no miss, unlike in the jobs that
        // call NoDisplay, because the headless rows still cover the picture.
        if (XDisplayAvailable()) {
            WindowLoad load = LoadInWindow(path, 2, 60);
            Verdict windowVerdict;
            windowVerdict.Check("within 0.2 s", load.first <= 0.2);
            LoadRow(picture, load, windowVerdict);
        }
        Verdict wholeVerdict;
        wholeVerdict.Check("≤ 1.2 × the decode floor", last <= 1.2 * floor);
        Row("whole picture drawn (headless)", picture, Ms(last),
            Format("floor %s (%.2f×)", Ms(floor).c_str(), last / floor), wholeVerdict);
        Verdict memoryVerdict;
        memoryVerdict.Check("≤ pixel memory + 32 MiB", peak <= pixelBytes + kMemoryAllowance);
        Row("peak memory, open", picture, MiB(peak), Format("pixel memory %s", MiB(pixelBytes).c_str()), memoryVerdict);
    }

    // The load path: decoding into a bitmap against the codec alone, dithering's
    // share of a load, and what opening a picture takes beyond its pixels.
    void LoadPath()
    {
        for (const PictureSize& size : kLoadPathSizes)
            DecodeOverFloor(size);
        for (const char* format : {"jpeg", "ppm", "png"})
            DitheringShare(format);
        // The labels are fixed text, so index 0 of both lists has to remain the 6000 × 4000 JPEG.
        OpeningMemory("24 Mpx JPEG (6000 × 4000)", PicturePath(options.pictures, kPictureSizes[0], kPictureFormats[0]),
                      4.0 * kPictureSizes[0].width * kPictureSizes[0].height);
        OpeningMemory("225 Mpx JPEG (15000 × 15000)", HugePath(options.pictures), 4.0 * kHugeWidth * kHugeHeight);
    }

    // Like the floor comparison in DecodeRow but with a far narrower margin, 5 % in place of 15 %,
    // so more runs are made: 3 rounds become 7 and 5 become 11, still odd. djpeg's whole run is
    // shown for scale and has no goal.
    void DecodeOverFloor(const PictureSize& size)
    {
        std::string path = PicturePath(options.pictures, size, kPictureFormats[0]);
        Measured m = Measure({{"vistrel", {self, "decode", path}},
                              {"floor", {self, "floor", path}},
                              {"djpeg", {Peer("djpeg"), "-outfile", "/dev/null", path}}},
                             2 * RoundsFor(size) + 1);
        double inner = m["vistrel"].Inner(), floor = m["floor"].Inner();
        Verdict verdict;
        verdict.Check(Format("≤ 1.05 × the codec (%.2f ×)", inner / floor), inner <= 1.05 * floor);
        Row("decode into a bitmap ÷ the codec decoding to dropped rows", Format("%s JPEG", size.label), Ms(inner),
            Format("codec alone %s; djpeg's whole run %s (%.2f × the codec)", Ms(floor).c_str(),
                   Ms(m["djpeg"].Whole()).c_str(), m["djpeg"].Whole() / floor),
            verdict);
    }

    // Compares two complete loads directly, with no subtraction as in Dither: 200 ms without
    // dithering allows 230 ms with it.
    void DitheringShare(const std::string& format)
    {
        const PictureSize& size = kPictureSizes[0];
        // Indexes 2 and 0 stand for the PNG and the JPEG entry of the format list; reordering that
        // list would measure the wrong file under the right label. Any name other than ppm or png
        // means JPEG.
        std::string path = format == "ppm"   ? PpmPath(options.pictures, size)
                           : format == "png" ? PicturePath(options.pictures, size, kPictureFormats[2])
                                             : PicturePath(options.pictures, size, kPictureFormats[0]);
        Measured m = Measure({{"none", {self, "load", path, "none"}}, {"stream", {self, "load", path, "stream"}}},
                             2 * RoundsFor(size) + 1);
        double without = m["none"].Inner(), with = m["stream"].Inner();
        Verdict verdict;
        verdict.Check(Format("≤ 1.15 × (%.2f ×)", with / without), with <= 1.15 * without);
        Row("load with dithering ÷ load without", Format("%s %s", size.label, format.c_str()), Ms(with),
            Format("without dithering %s", Ms(without).c_str()), verdict);
    }

    // Allows 16 MiB beyond the pixels, half of what the other memory rows grant: 112777216 bytes
    // for the 24 Mpx picture.
    void OpeningMemory(const std::string& picture, const std::string& path, double pixelBytes)
    {
        Measured m = Measure({{"open", {self, "open", path}, "", {"VISTREL_DISPLAY=headless"}}}, 3);
        double peak = m["open"].Peak();
        Verdict verdict;
        verdict.Check(Format("≤ pixels + 16 MiB (+ %s)", MiB(peak - pixelBytes).c_str()),
                      peak <= pixelBytes + 16 * kMiB);
        Row("peak memory opening a picture", picture, MiB(peak), Format("pixel memory %s", MiB(pixelBytes).c_str()),
            verdict);
    }

    // Scaled drawing's figures, all from one run of its own program (so that
    // ImageMagick's resize is timed beside ours), on the headless screen.
    void Zoom()
    {
        std::string program = VISTREL_BUILD_DIR "/bench/vistrel_zoom_figures";
        // If the program wasn't built, nothing is started and an untouched result stands in. That
        // has to read as not ok, so that the "not run" row below is printed. ImageMagick is held
        // to one thread, as its row says.
        ProcessResult result = access(program.c_str(), X_OK) == 0
                                   ? RunProcess({program}, {"MAGICK_THREAD_LIMIT=1", "VISTREL_DISPLAY=headless"})
                                   : ProcessResult();
        // Each line is a name, a number and an optional note. A name that comes twice keeps its
        // last line.
        std::map<std::string, std::pair<double, std::string>> figures;
        size_t at = 0;
        while (result.ok && at < result.output.size()) {
            size_t end = result.output.find('\n', at);
            // The last line may lack a newline; substr then takes the rest, and the position is
            // moved to the end so that the loop stops.
            std::string line = result.output.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? result.output.size() : end + 1;
            std::vector<std::string> words = Words(line);
            // The note begins after both words and the two single spaces that follow them. For
            // "fit24 0.031" that would be position 12 in a line of 11 characters, and substr
            // throws beyond the end, so min() brings it back to 11 and the note is empty.
            if (words.size() >= 2)
                figures[words[0]] = {FirstNumber(words[1]),
                                     line.substr(std::min(line.size(), words[0].size() + words[1].size() + 2))};
        }
        // A figure that wasn't printed comes back as NaN, so its goals are missed and its cell
        // reads "failed" where Ms formats it. The count() test also keeps the lookup from adding
        // names.
        auto figure = [&](const char* name) { return figures.count(name) ? figures[name].first : NAN; };
        auto note = [&](const char* name) { return figures.count(name) ? figures[name].second : std::string(); };
        if (!result.ok) {
            Verdict verdict;
            verdict.Check("measured (vistrel_zoom_figures needs libmagickwand-dev)", false);
            Row("scaled drawing", "", "not run", "", verdict);
            return;
        }
        double fit = figure("fit24"), magick = figure("magick");
        Verdict fitVerdict;
        fitVerdict.Check("≤ 40 ms", fit <= 0.040);
        // Both times come from the same run of the same program, which makes their ratio less
        // dependent on the machine than the fixed limit above.
        fitVerdict.Check(Format("≤ 0.5 × ImageMagick (%.2f ×)", fit / magick), fit <= 0.5 * magick);
        Row("fit into a 1200 × 800 view, first time (reductions included)", "24 Mpx (6000 × 4000), at 20 %",
            Format("%s; at the ladder's 16.7 %%: %s", Ms(fit).c_str(), Ms(figure("fit24ladder")).c_str()),
            Format("ImageMagick MagickResizeImage, box filter, 1 thread: %s (%.3f×)", Ms(magick).c_str(), fit / magick),
            fitVerdict);
        Verdict redrawVerdict;
        redrawVerdict.Check("≤ 8 ms", figure("redraw") <= 0.008);
        Row("redraw a 1920 × 1080 view after the first time", "24 Mpx, fitted and zoomed", Ms(figure("redraw")),
            note("redraw"), redrawVerdict);
        Verdict zoomVerdict;
        // The figure is the slowest step, so meeting the limit here means that every step met it.
        zoomVerdict.Check("≤ 16 ms every step", figure("zoom225") <= 0.016);
        Row("zoom step to the new 1920 × 1080 view, reductions made", "225 Mpx (15000 × 15000)",
            Format("%s, the slowest step (%s)", Ms(figure("zoom225")).c_str(), note("zoom225").c_str()),
            Format("ladder 6.25 %% … 400 %% of 1/(m × 2^k) steps; on a ladder of quarter octaves (no step fits a "
                   "reduction) the slowest step takes %s",
                   Ms(figure("zoom225quarter")).c_str()),
            zoomVerdict);
        Verdict buildVerdict;
        // Set directly, with no Check, so this row informs without adding to the misses.
        buildVerdict.text = "(its own row: the first step below 100 % may take this long)";
        Row("build the reductions", "225 Mpx (15000 × 15000)",
            Format("one core %s; all cores %s (%s)", Ms(figure("build225one")).c_str(),
                   Ms(figure("build225all")).c_str(), note("build225all").c_str()),
            "", buildVerdict);
        Verdict memoryVerdict;
        // The figure is a fraction of the pixel memory, not bytes: 0.333 is printed as 33.3 %.
        memoryVerdict.Check("≤ 34 % of pixel memory", figure("memory") <= 0.34);
        // Compared with exactly zero on purpose: this one is a byte count, and a single byte held
        // before the first reduction is a miss.
        memoryVerdict.Check("none before the first reduction", figure("memorybefore") == 0);
        Row("extra memory for zooming", "225 Mpx (15000 × 15000)",
            Format("%.1f %% of pixel memory; %.0f bytes before", 100 * figure("memory"), figure("memorybefore")), "",
            memoryVerdict);
    }

    TableOptions options;
    std::string self;
    // Changed by Row alone and never reset, so a Table is good for one Run.
    int missedTotal = 0;
};

}  // namespace

// Makes a fresh Table, so the count starts at zero for each call, and returns the number of goals
// missed.
int RunPeerTable(const TableOptions& options)
{
    return Table(options).Run();
}
