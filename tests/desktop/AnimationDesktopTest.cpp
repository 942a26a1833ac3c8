// An animated GIF plays in its window, bare and under openbox: the screen shows each
// of ImageMagick's coalesced frames in turn, for about the file's delay (a second
// each, so sampling on frame changes never races the display); Escape and Ctrl+W
// close the window while it plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "DesktopSession.h"
#include "OS.h"

using namespace desktop;

namespace {

const int kFrames = 3;

class AnimationDesktopTest : public EachDesktopTest {
protected:
    // A GIF whose later frames draw only a part of the canvas, and the coalesced
    // frames, which is what the screen must show.
    void MakeAnimation()
    {
        gif = session.Folder() + "/blink.gif";
        std::string base = session.Folder() + "/frame";
        std::string make =
            "convert -delay 100 -loop 0 -size 80x60 xc:red"
            " \\( -size 30x30 xc:lime -repage +10+10 \\)"
            " \\( -size 30x30 xc:blue -repage +40+20 \\) '"
            + gif + "' && convert '" + gif + "' -coalesce '" + base + "-%d.png'";
        ASSERT_EQ(0, system(make.c_str()));
        for (int i = 0; i < kFrames; i++) {
            frames.emplace_back(DecodePicture(base + "-" + std::to_string(i) + ".png"));
            ASSERT_NE(nullptr, frames.back()) << "frame " << i;
        }
    }

    void Open()
    {
        MakeAnimation();
        ASSERT_TRUE(session.StartProgram({gif}));
        ASSERT_TRUE(session.WaitForWindow("blink.gif", &window, 30));
        ASSERT_TRUE(WaitUntilBarsShown(session, window, 30));
        // A window manager frames and places the window after it first shows.
        snooze(600000);
        ASSERT_TRUE(session.ReadGeometry(window.id, &window));
    }

    // Which coalesced frame the screen shows at the window's picture, or -1.
    int ShownFrame()
    {
        std::unique_ptr<BBitmap> screen(session.Screenshot());
        if (screen == nullptr)
            return -1;
        for (int i = 0; i < kFrames; i++) {
            if (CountDifferentPixels(screen.get(), frames[i].get(), window.frame.LeftTop(), frames[i]->Bounds()) == 0)
                return i;
        }
        return -1;
    }

    std::string gif;
    std::vector<std::unique_ptr<BBitmap>> frames;
    XWindow window;
};

TEST_P(AnimationDesktopTest, TheFramesShowInTurnAtTheirTimes)
{
    Open();
    // Samples taken on frame changes: the frames come in order, each shown whole,
    // and a frame stays about its second (never a tenth of it, never three times).
    int last = -1;
    bigtime_t changedAt = 0;
    std::vector<int> seen;
    std::vector<bigtime_t> lasted;
    bigtime_t deadline = system_time() + 15000000;
    while (seen.size() < 5 && system_time() < deadline) {
        int shown = ShownFrame();
        if (shown >= 0 && shown != last) {
            bigtime_t now = system_time();
            if (last >= 0)
                lasted.push_back(now - changedAt);
            seen.push_back(shown);
            last = shown;
            changedAt = now;
        }
        snooze(50000);
    }
    ASSERT_EQ(5u, seen.size()) << "the animation did not play";
    for (size_t i = 1; i < seen.size(); i++)
        EXPECT_EQ((seen[i - 1] + 1) % kFrames, seen[i]) << "sample " << i;
    // The first change came at an unknown point of its frame's second.
    for (size_t i = 1; i < lasted.size(); i++) {
        EXPECT_GT(lasted[i], 500000) << "frame shown for " << lasted[i] << " us";
        EXPECT_LT(lasted[i], 3000000) << "frame shown for " << lasted[i] << " us";
    }
    KeepScreenshot(session, std::string("animation-") + DesktopName(GetParam()));

    KeyTo(session, window, "Escape");
    EXPECT_EQ(0, session.WaitForProgramEnd());
}

TEST_P(AnimationDesktopTest, CtrlWClosesTheWindowWhileItPlays)
{
    Open();
    int first = -1;
    bigtime_t deadline = system_time() + 5000000;
    while (system_time() < deadline) {
        int shown = ShownFrame();
        if (first < 0)
            first = shown;
        else if (shown >= 0 && shown != first)
            break;
        snooze(50000);
    }
    KeyTo(session, window, "ctrl+w");
    EXPECT_EQ(0, session.WaitForProgramEnd());
}

INSTANTIATE_TEST_SUITE_P(Desktops, AnimationDesktopTest, ::testing::Values(Desktop::kBare, Desktop::kOpenbox),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return DesktopName(info.param); });

}  // namespace
