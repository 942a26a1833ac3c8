// The animation player with a clock the test sets: frames in order at their
// durations, short delays slowed, the loop count, pause and step, holds, the
// memory it keeps ahead, and cancellation. Frames come from a decoder that paints
// each frame's index into a small bitmap, and from the GIF translator itself.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "AnimationPlayer.h"
#include "AnimationTicker.h"
#include "Bitmap.h"
#include "BitmapStream.h"
#include "BuiltTranslators.h"
#include "File.h"
#include "Frames.h"
#include "ScratchFiles.h"
#include "TranslatorRoster.h"

namespace {

// Time stands still here until a test calls Set, so due times can be checked to the microsecond.
// The value is atomic because another thread may call Now while the test sets it.
class ManualClock : public AnimationClock {
public:
    bigtime_t Now() const override { return fNow; }
    void Set(bigtime_t now) { fNow = now; }

private:
    std::atomic<bigtime_t> fNow{1000000};
};

// Fills all 64 bytes (4 x 4 pixels of 4 bytes) with the low byte of the index, so frames can be
// told apart up to index 255. The caller gets a new bitmap and owns it.
BBitmap* painted_frame(int32 index)
{
    BBitmap* bitmap = new BBitmap(BRect(0, 0, 3, 3), B_RGB32);
    memset(bitmap->Bits(), (int)index, bitmap->BitsLength());
    return bitmap;
}

// One byte is enough, as painted_frame gives all bytes the same value.
int32 painted_index(const BBitmap* bitmap)
{
    return ((const uint8*)bitmap->Bits())[0];
}

// Paints frame indexes; counts its decodes; can block a decode until cancelled.
class PaintingDecoder : public FrameDecoder {
public:
    explicit PaintingDecoder(std::atomic<int32>* decodes, bool blockUntilCancelled = false)
        : fDecodes(decodes), fBlock(blockUntilCancelled)
    {
    }

    // The count goes up on entry, before any blocking, so a test can see that a decode has begun.
    // A cancelled decode returns B_CANCELED and leaves *frame as it was; a finished one hands over
    // a new bitmap.
    status_t Decode(int32 index, const std::atomic<bool>& cancelled, BBitmap** frame) override
    {
        (*fDecodes)++;
        while (fBlock && !cancelled)
            std::this_thread::yield();
        if (cancelled)
            return B_CANCELED;
        *frame = painted_frame(index);
        return B_OK;
    }

private:
    // Belongs to the test and has to outlive the decoder, which the player owns.
    std::atomic<int32>* fDecodes;
    bool fBlock;
};

// The count is taken from the durations, so the two always agree. In these tests a loops value of
// 0 plays for ever and 2 plays the frames twice.
AnimationInfo info_of(std::vector<bigtime_t> durations, int32 loops)
{
    AnimationInfo info;
    info.count = (int32)durations.size();
    info.loops = loops;
    info.durations = durations;
    return info;
}

// The player is declared last and so destroyed first, while the clock and the counter that it and
// its decoder refer to still exist.
struct Played {
    ManualClock clock;
    std::atomic<int32> decodes{0};
    std::unique_ptr<AnimationPlayer> player;

    Played(std::vector<bigtime_t> durations, int32 loops)
    {
        // Frame 0 comes ready painted, so it adds nothing to the decode count until the animation
        // comes round to it again.
        player = std::make_unique<AnimationPlayer>(std::make_unique<PaintingDecoder>(&decodes),
                                                   info_of(durations, loops), painted_frame(0), clock);
    }

    // Moves the clock to the next due time once the next frame is composited and
    // advances; the index shown then.
    int32 Next()
    {
        // Without this wait, Advance could find no frame ready, and the result would depend on how
        // fast the compositing runs.
        player->WaitForAhead(1);
        bigtime_t due = player->NextDue();
        // A paused or ended player has no due time. The clock then stays where it is, and the
        // index returned is that of the frame already on show.
        if (due != B_INFINITE_TIMEOUT)
            clock.Set(due);
        player->Advance();
        return painted_index(player->Shown());
    }
};

TEST(AnimationPlayerTest, FramesShowInOrderAtTheirDurationsAndNotBefore)
{
    Played played({50000, 20000, 70000}, 0);
    bigtime_t start = played.clock.Now();
    played.player->WaitForAhead(1);
    // One microsecond before frame 1 is due.
    played.clock.Set(start + 49999);
    EXPECT_FALSE(played.player->Advance());
    EXPECT_EQ(played.player->ShownIndex(), 0);
    played.clock.Set(start + 50000);
    EXPECT_TRUE(played.player->Advance());
    EXPECT_EQ(painted_index(played.player->Shown()), 1);
    // Due times add up from the start: 50000 + 20000 = 70000 here, and 70000 more gives the 140000
    // expected below.
    EXPECT_EQ(played.player->NextDue(), start + 70000);
    EXPECT_EQ(played.Next(), 2);
    EXPECT_EQ(played.player->NextDue(), start + 140000);
    EXPECT_EQ(played.Next(), 0);  // for ever: round again
    EXPECT_EQ(played.Next(), 1);
}

TEST(AnimationPlayerTest, DelaysOfTenMillisecondsOrLessShowAsAHundred)
{
    struct Case {
        bigtime_t raw, shown;
    } cases[] = {{0, 100000}, {10000, 100000}, {10001, 10001}, {20000, 20000}};
    // The limit belongs to the slowed side: 10000 still becomes 100000, while 10001 is the
    // shortest delay shown as it is. The raw value goes in through info_of and ShownDuration does
    // the mapping.
    for (const Case& c : cases) {
        AnimationInfo info = info_of({c.raw, c.raw}, 0);
        EXPECT_EQ(info.ShownDuration(0), c.shown) << c.raw;
    }
    Played played({0, 0}, 0);
    bigtime_t start = played.clock.Now();
    played.Next();
    // Both frames are slowed: frame 0 lasts until start + 100000 and frame 1 until start + 200000.
    EXPECT_EQ(played.player->NextDue(), start + 200000);
}

TEST(AnimationPlayerTest, AFiniteLoopEndsOnItsLastFrame)
{
    // Two plays of three frames make six showings. The first is on show from the beginning, which
    // leaves five calls of Next.
    Played played({10000 + 1, 20000, 30000}, 2);
    std::vector<int32> shown;
    for (int i = 0; i < 5; i++)
        shown.push_back(played.Next());
    EXPECT_EQ(shown, (std::vector<int32>{1, 2, 0, 1, 2}));
    EXPECT_TRUE(played.player->Ended());
    EXPECT_EQ(played.player->NextDue(), B_INFINITE_TIMEOUT);
    // Ten seconds on, far beyond any frame's duration, the last frame must still be there.
    played.clock.Set(played.clock.Now() + 10000000);
    EXPECT_FALSE(played.player->Advance());
    EXPECT_EQ(painted_index(played.player->Shown()), 2);
    EXPECT_EQ(played.player->AheadFrames(), 0);
    EXPECT_EQ(played.decodes.load(), 5);  // nothing composited past the end
}

TEST(AnimationPlayerTest, PausedFramesStayAndStepGoesBothWays)
{
    Played played({40000, 40000, 40000, 40000}, 0);
    played.player->Pause();
    played.player->WaitForAhead(1);
    // A second is 25 times the frame's 40 ms, so it is the pause alone that keeps frame 0 on show.
    played.clock.Set(played.clock.Now() + 1000000);
    EXPECT_FALSE(played.player->Advance());
    EXPECT_EQ(played.player->NextDue(), B_INFINITE_TIMEOUT);
    EXPECT_TRUE(played.player->Step(+1));
    EXPECT_EQ(painted_index(played.player->Shown()), 1);
    EXPECT_TRUE(played.player->Step(-1));
    EXPECT_EQ(painted_index(played.player->Shown()), 0);
    // Stepping back from frame 0 wraps to the last one, 3, and the step forward after it wraps to
    // 0 again.
    EXPECT_TRUE(played.player->Step(-1));
    EXPECT_EQ(painted_index(played.player->Shown()), 3);
    EXPECT_TRUE(played.player->Step(+1));
    EXPECT_EQ(painted_index(played.player->Shown()), 0);
    played.player->Resume();
    // After Resume the next frame is due at the clock's present time, not a further 40 ms on.
    EXPECT_EQ(played.player->NextDue(), played.clock.Now());
    EXPECT_EQ(played.Next(), 1);
}

TEST(AnimationPlayerTest, AHoldStopsScheduleAndCompositing)
{
    Played played({40000, 40000, 40000}, 0);
    played.player->WaitForAhead(1);
    {
        AnimationPlayer::Hold hold(*played.player);
        int32 decodes = played.decodes.load();
        // Three frames can never give 100 ahead, so the call has to come back without reaching
        // that number.
        played.player->WaitForAhead(100);
        played.clock.Set(played.clock.Now() + 1000000);
        // Frame 1 was due after 40 ms and a second has passed, yet under the hold neither the
        // schedule nor a step by hand may change the frame.
        EXPECT_FALSE(played.player->Advance());
        EXPECT_FALSE(played.player->Step(+1));
        EXPECT_EQ(played.player->ShownIndex(), 0);
        EXPECT_LE(played.decodes.load(), decodes + 1);  // at most the one under way
    }
    // The hold ended with its block. The clock is still past the due time and frame 1 was
    // composited before the hold, so it can show at once.
    EXPECT_TRUE(played.player->Advance());
}

TEST(AnimationPlayerTest, DestroyingThePlayerCancelsTheFrameBeingComposited)
{
    ManualClock clock;
    std::atomic<int32> decodes{0};
    auto player = std::make_unique<AnimationPlayer>(std::make_unique<PaintingDecoder>(&decodes, true),
                                                    info_of({50000, 50000}, 0), painted_frame(0), clock);
    // The player must be inside Decode before it is destroyed, or the test could pass without a
    // decode to cancel. If the cancellation did not get through, reset would hang and not merely
    // fail.
    while (decodes.load() == 0)
        std::this_thread::yield();
    player.reset();  // returns only once the blocked decode saw the cancellation
    SUCCEED();
}

TEST(AnimationPlayerTest, TheAheadLimitIsThreeFramesOr64MiB)
{
    // The larger of the two bounds counts: three frames of 1000 bytes are far below 64 MiB, while
    // three of 48000000 bytes come to 144000000, which is above it.
    EXPECT_EQ(AnimationPlayer::AheadLimit(1000), 64u << 20);
    EXPECT_EQ(AnimationPlayer::AheadLimit(48000000), 144000000u);
    Played played(std::vector<bigtime_t>(200, 50000), 0);
    // Asks for more than can exist, so the wait ends when the player has nothing further to
    // composite: 200 frames less the one on show and one more, about 12 KB in all.
    played.player->WaitForAhead(1000);
    // 64 bytes a frame: 64 MiB would hold them all, but never the whole animation.
    EXPECT_EQ(played.player->AheadFrames(), 198);
}

TEST(AnimationTickerTest, TheTickerCallsWhenAFrameIsDueAndStopsWhenPaused)
{
    Played played({50000, 50000, 50000}, 0);
    // The callback may run on another thread, so the lock guards calls. These three are declared
    // before the ticker and thus outlive it.
    std::mutex lock;
    std::condition_variable called;
    int calls = 0;
    AnimationTicker ticker(*played.player, played.clock, [&]() {
        std::lock_guard<std::mutex> guard(lock);
        calls++;
        called.notify_all();
    });
    played.player->WaitForAhead(1);
    played.clock.Set(played.player->NextDue());
    // Setting the clock tells the ticker nothing by itself; Wake makes it look at the due time
    // again.
    ticker.Wake();
    {
        std::unique_lock<std::mutex> guard(lock);
        // The condition also covers a call that came before this wait began, whose notification
        // would otherwise be missed.
        called.wait(guard, [&] { return calls > 0; });
    }
    EXPECT_TRUE(played.player->Advance());
    played.player->Pause();
    ticker.Wake();
    EXPECT_EQ(played.player->NextDue(), B_INFINITE_TIMEOUT);
}

// A GIF of `frames` frames on a width x height screen: a grey first frame, then a
// 16 x 16 square a frame, moving, each in a colour of its own.
std::string moving_square_gif(const std::string& leaf, int width, int height, int frames)
{
    std::string path = test::scratch_path(leaf);
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    GifColorType colors[256];
    // An entry's red value equals its index, so a test can read the index of a pixel back from its
    // red byte.
    for (int i = 0; i < 256; i++)
        colors[i] = {(GifByteType)i, (GifByteType)(255 - i), (GifByteType)(i * 7)};
    ColorMapObject* map = GifMakeMapObject(256, colors);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    GifByteType loop[] = {1, 1, 0};  // one repeat: two plays
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);
    std::vector<GifPixelType> row(width, 7);
    for (int f = 0; f < frames; f++) {
        GifByteType control[] = {0x04, 4, 0, 0};  // left as drawn, 40 ms
        // A graphics control extension applies to the image that follows it, so it is written anew
        // before every frame. The delay counts hundredths of a second: 4 gives 40 ms.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        int side = f == 0 ? 0 : 16;
        // The remainder keeps the square inside the screen, which must be larger than 16 in both
        // directions. On 64 x 48, frame 3 lands at x = 111 % 48 = 15 and y = 159 % 32 = 31. Frame
        // 0 covers the whole screen.
        int x = f == 0 ? 0 : (f * 37) % (width - side), y = f == 0 ? 0 : (f * 53) % (height - side);
        int w = f == 0 ? width : side, h = f == 0 ? height : side;
        EGifPutImageDesc(gif, x, y, w, h, false, nullptr);
        std::vector<GifPixelType> line(w, (GifPixelType)(f % 256));
        for (int r = 0; r < h; r++)
            EGifPutLine(gif, f == 0 ? row.data() : line.data(), w);
    }
    // The library made its own copy of the map in EGifPutScreenDesc, so this one is freed here.
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return path;
}

// Follows the way a picture is opened: identify the file, translate frame 0 with the animation
// fields in the extension, then build the player from that bitmap and the facts that came back in
// the same message. The clock is passed by reference and must outlive the player.
std::unique_ptr<AnimationPlayer> gif_player(const std::string& path, const AnimationClock& clock, AnimationInfo* info)
{
    BTranslatorRoster* roster = test::roster();
    BFile file(path.c_str(), B_READ_ONLY);
    translator_info found;
    EXPECT_EQ(roster->Identify(&file, nullptr, &found), B_OK);
    BMessage ioExtension;
    ioExtension.AddInt32(B_TRANSLATOR_EXT_FRAME, 0);
    ioExtension.AddInt64(B_TRANSLATOR_EXT_FRAME_SESSION, 0);  // handed over to the player's decoder
    BBitmapStream first;
    EXPECT_EQ(roster->Translate(&file, &found, &ioExtension, &first, B_TRANSLATOR_BITMAP), B_OK);
    BBitmap* bitmap = nullptr;
    // Takes the bitmap out of the stream, which would otherwise delete it on return; the player
    // gets it instead.
    first.DetachBitmap(&bitmap);
    *info = AnimationInfo::FromExtension(ioExtension);
    // The decoder opens the file for itself, since the one above closes when this function
    // returns. The path is captured by value for the same reason.
    auto decoder = std::make_unique<TranslatorFrameDecoder>(
        roster, found, [path]() { return std::unique_ptr<BPositionIO>(new BFile(path.c_str(), B_READ_ONLY)); });
    return std::make_unique<AnimationPlayer>(std::move(decoder), *info, bitmap, clock);
}

TEST(AnimationPlayerTest, AGIFPlaysItsFramesInOrderThroughItsTranslator)
{
    std::string path = moving_square_gif("squares.gif", 64, 48, 6);
    ManualClock clock;
    AnimationInfo info;
    auto player = gif_player(path, clock, &info);
    EXPECT_EQ(info.count, 6);
    EXPECT_EQ(info.loops, 2);
    EXPECT_EQ(info.durations[3], 40000);
    // Six frames played twice are twelve showings; the first is there already, so eleven follow.
    for (int32 expected : {1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5}) {
        player->WaitForAhead(1);
        clock.Set(player->NextDue());
        ASSERT_TRUE(player->Advance());
        EXPECT_EQ(player->ShownIndex(), expected);
        // The square of this frame is drawn in its colour at its place.
        int32 f = expected == 0 ? 0 : expected;
        if (f > 0) {
            // The same arithmetic as in moving_square_gif, with 64 - 16 = 48 and 48 - 16 = 32.
            // Frame 5 has its corner at x = 41, y = 9.
            int x = (f * 37) % 48, y = (f * 53) % 32;
            // Pixels are stored as blue, green, red and a fourth byte, so byte 2 is the red one,
            // which the palette makes equal to the frame's index.
            const uint8* pixel = (const uint8*)player->Shown()->Bits() + y * player->Shown()->BytesPerRow() + x * 4;
            EXPECT_EQ(pixel[2], f % 256) << "frame " << f;  // red
        }
    }
    EXPECT_TRUE(player->Ended());
}

TEST(AnimationPlayerTest, AThousandFrameLargeGIFKeepsWithinTheBound)
{
    const int kWidth = 4000, kHeight = 3000;
    std::string path = moving_square_gif("large.gif", kWidth, kHeight, 1000);
    ManualClock clock;
    AnimationInfo info;
    auto player = gif_player(path, clock, &info);
    ASSERT_EQ(info.count, 1000);
    // 4000 x 3000 x 4 = 48000000 bytes a frame, so three frames (144000000) exceed 64 MiB and set
    // the limit.
    size_t frameBytes = (size_t)kWidth * kHeight * 4;
    for (int i = 1; i <= 12; i++) {
        player->WaitForAhead(AnimationPlayer::kAheadFrames);
        EXPECT_LE(player->AheadFrames(), AnimationPlayer::kAheadFrames);
        clock.Set(player->NextDue());
        ASSERT_TRUE(player->Advance());
        ASSERT_EQ(player->ShownIndex(), i);
    }
    // The peak covers the whole run, including moments between the checks above. The two bounds
    // together require that the full number of frames was kept ahead, and no more.
    EXPECT_LE(player->PeakAheadBytes(), AnimationPlayer::AheadLimit(frameBytes));
    EXPECT_GE(player->PeakAheadBytes(), frameBytes * AnimationPlayer::kAheadFrames);
}

}  // namespace
