// Playing a 4000 x 3000 animated GIF of 1000 frames at its rate (25 frames a
// second) on one core, with the real clock: how many frames came late, the frame
// rate reached, and memory (the player's own accounting and the process's peak
// resident size) against the bound of frames kept ahead.
#include <gif_lib.h>
#include <sched.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AnimationPlayer.h"
#include "Bitmap.h"
#include "BitmapStream.h"
#include "BuiltTranslators.h"
#include "File.h"
#include "Frames.h"
#include "OS.h"
#include "ScratchFiles.h"
#include "TranslatorRoster.h"

namespace {

const int kWidth = 4000, kHeight = 3000, kFrames = 1000, kDelayHundredths = 4;
const int kPlayedFrames = 250;

std::string moving_square_gif(const std::string& path)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    GifColorType colors[256];
    for (int i = 0; i < 256; i++)
        colors[i] = {(GifByteType)i, (GifByteType)(255 - i), (GifByteType)(i * 7)};
    ColorMapObject* map = GifMakeMapObject(256, colors);
    EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
    std::vector<GifPixelType> row(kWidth, 7);
    for (int f = 0; f < kFrames; f++) {
        GifByteType control[] = {0x04, kDelayHundredths, 0, 0};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        int side = f == 0 ? 0 : 32;
        int x = f == 0 ? 0 : (f * 37) % (kWidth - side), y = f == 0 ? 0 : (f * 53) % (kHeight - side);
        int w = f == 0 ? kWidth : side, h = f == 0 ? kHeight : side;
        EGifPutImageDesc(gif, x, y, w, h, false, nullptr);
        std::vector<GifPixelType> line(w, (GifPixelType)(f % 256));
        for (int r = 0; r < h; r++)
            EGifPutLine(gif, f == 0 ? row.data() : line.data(), w);
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return path;
}

long peak_rss_bytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

}  // namespace

int main()
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof(one), &one);

    std::string path = moving_square_gif(test::scratch_path("animation-bench.gif"));
    BTranslatorRoster* roster = test::roster();
    BFile file(path.c_str(), B_READ_ONLY);
    translator_info found;
    BMessage ioExtension;
    ioExtension.AddInt32(B_TRANSLATOR_EXT_FRAME, 0);
    ioExtension.AddInt64(B_TRANSLATOR_EXT_FRAME_SESSION, 0);
    BBitmapStream first;
    if (roster->Identify(&file, nullptr, &found) != B_OK
        || roster->Translate(&file, &found, &ioExtension, &first, B_TRANSLATOR_BITMAP) != B_OK) {
        printf("the GIF could not be read\n");
        return 1;
    }
    BBitmap* bitmap = nullptr;
    first.DetachBitmap(&bitmap);
    AnimationInfo info = AnimationInfo::FromExtension(ioExtension);
    long rssBefore = peak_rss_bytes();
    {
        // What compositing one frame costs on this core, decoding in order.
        TranslatorFrameDecoder alone(
            roster, found, [path]() { return std::unique_ptr<BPositionIO>(new BFile(path.c_str(), B_READ_ONLY)); });
        std::atomic<bool> never{false};
        BBitmap* started = nullptr;
        alone.Decode(1, never, &started);  // reads the file and composites the first frames
        delete started;
        bigtime_t begin = system_time();
        const int kTimed = 20;
        for (int i = 2; i < 2 + kTimed; i++) {
            BBitmap* frame = nullptr;
            alone.Decode(i, never, &frame);
            delete frame;
        }
        printf("  one frame composited in      %6.1f ms (the file shows one every %d ms)\n",
               (system_time() - begin) / 1000.0 / kTimed, kDelayHundredths * 10);
    }

    SystemAnimationClock clock;
    auto decoder = std::make_unique<TranslatorFrameDecoder>(
        roster, found, [path]() { return std::unique_ptr<BPositionIO>(new BFile(path.c_str(), B_READ_ONLY)); });
    AnimationPlayer player(std::move(decoder), info, bitmap, clock);
    // The first frame after the one shown waits for the decoder to read the file and
    // composite from the start; the rate is measured from there on.
    bigtime_t created = system_time();
    while (!player.Advance())
        snooze(1000);
    bigtime_t start = system_time();
    bigtime_t firstWait = start - created;
    int late = 0;
    for (int shown = 2; shown < kPlayedFrames;) {
        bigtime_t due = player.NextDue();
        bigtime_t now = system_time();
        if (due > now)
            snooze(due - now);
        else
            snooze(500);
        bigtime_t beforeAdvance = player.NextDue();
        if (player.Advance()) {
            if (system_time() - beforeAdvance > info.ShownDuration(shown))
                late++;
            shown++;
        }
    }
    double seconds = (system_time() - start) / 1e6;
    double rate = (kPlayedFrames - 2) / seconds;
    double fileRate = 100.0 / kDelayHundredths;
    size_t frameBytes = (size_t)kWidth * kHeight * 4;
    // From the first frame loaded to the peak of the whole run, the timed
    // compositing above included (it keeps less than the player).
    long rssGrowth = peak_rss_bytes() - rssBefore;
    // Frames kept ahead, plus the decoder's canvas and the frame being delivered.
    long rssBound = (long)(AnimationPlayer::AheadLimit(frameBytes) + 2 * frameBytes);

    printf("Animation: %d x %d GIF, %d frames, %d played on one core\n", kWidth, kHeight, kFrames, kPlayedFrames);
    printf("  the second frame shown after  %6.1f ms (the decoder reads the file and frame 0 again)\n",
           firstWait / 1000.0);
    printf("  frames late by more than a frame  %d\n", late);
    printf("\nGoals\n");
    printf("  frame rate reached           %6.1f /s   (goal >= %.1f)  %s\n", rate, fileRate * 0.95,
           rate >= fileRate * 0.95 ? "met" : "NOT MET");
    printf("  player's frames ahead        %6.1f MiB  (goal <= %.1f) %s\n", player.PeakAheadBytes() / 1048576.0,
           AnimationPlayer::AheadLimit(frameBytes) / 1048576.0,
           player.PeakAheadBytes() <= AnimationPlayer::AheadLimit(frameBytes) ? "met" : "NOT MET");
    printf("  peak RSS growth past frame 0 %6.1f MiB  (goal <= %.1f) %s\n", rssGrowth / 1048576.0, rssBound / 1048576.0,
           rssGrowth <= rssBound ? "met" : "NOT MET");
    bool met = rate >= fileRate * 0.95 && rssGrowth <= rssBound
               && player.PeakAheadBytes() <= AnimationPlayer::AheadLimit(frameBytes);
    return met ? 0 : 1;
}
