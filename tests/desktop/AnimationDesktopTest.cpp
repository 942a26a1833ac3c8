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
    // Samples taken on frame changes. Where two screenshots came less than a frame
    // apart (a loaded machine takes longer), no frame can have been missed between
    // them: the next one is the following frame, and a frame that both began and
    // ended between samples so taken stayed about its second.
    struct Change {
        int frame;
        bigtime_t at;      // the first screenshot showing it
        bigtime_t before;  // the screenshot before that
    };
    std::vector<Change> changes;
    int last = -1;
    bigtime_t previousShot = 0;
    bigtime_t deadline = system_time() + 30000000;
    int checked = 0;
    while (checked < 3 && system_time() < deadline) {
        int shown = ShownFrame();
        bigtime_t now = system_time();
        if (shown >= 0 && shown != last) {
            Change change = {shown, now, previousShot};
            if (!changes.empty() && last >= 0 && now - previousShot < 900000) {
                EXPECT_EQ((last + 1) % kFrames, shown) << "after frame " << last;
                const Change& began = changes.back();
                if (changes.size() >= 2 && began.at - began.before < 900000) {
                    // The frame lasted between (before, at) of its start and its end.
                    bigtime_t shortest = previousShot - began.at, longest = now - began.before;
                    EXPECT_LT(shortest, 3000000) << "frame " << last << " stayed too long";
                    EXPECT_GT(longest, 500000) << "frame " << last << " went too soon";
                    checked++;
                }
            }
            changes.push_back(change);
            last = shown;
        }
        previousShot = now;
        snooze(50000);
    }
    ASSERT_GE(changes.size(), 3u) << "the animation did not play";
    EXPECT_GT(checked, 0) << "no frame was sampled closely enough to time it";
    KeepScreenshot(session, std::string("animation-") + DesktopName(GetParam()));

    KeyTo(session, window, "Escape");
    EXPECT_EQ(0, session.WaitForProgramEnd(20));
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
