// Files dropped on a picture window open as if chosen in the open panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "XdndSource.h"

using namespace desktop;

// Drops two files at once on a running program's window and expects a window for each, with the
// first window left alone. One name contains a space, which has to survive the drop.
TEST(DropDesktopTest, FilesDroppedOnAWindowOpenInWindowsOfTheirOwn)
{
    std::string missing;
    if (!ToolsPresent(&missing))
        GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
    DesktopSession session;
    ASSERT_TRUE(session.StartServer(1024, 768)) << "Xvfb did not start";
    std::string first = session.Folder() + "/first.png";
    std::string second = session.Folder() + "/second picture.png";
    std::string third = session.Folder() + "/third.png";
    std::unique_ptr<BBitmap> a(WriteGradientPng(first, 180, 120, 0));
    std::unique_ptr<BBitmap> b(WriteGradientPng(second, 60, 40, 70));
    std::unique_ptr<BBitmap> c(WriteGradientPng(third, 140, 100, 140));
    ASSERT_TRUE(a && b && c);
    ASSERT_TRUE(session.StartProgram({first}));
    XWindow window;
    ASSERT_TRUE(session.WaitForWindow("first.png", &window));

    // A screen position 40 pixels into the window, well within the 180 by 120 picture.
    BPoint inside = window.frame.LeftTop() + BPoint(40, 40);
    // xdotool prints window ids in decimal, hence base 10. An empty result means the drop
    // succeeded; otherwise it is the reason for the failure.
    std::string failure = DropFiles(session.Display(), strtoul(window.id.c_str(), nullptr, 10), int(inside.x),
                                    int(inside.y), {second, third});
    ASSERT_EQ("", failure) << "the drop did not go through";

    XWindow secondWindow, thirdWindow;
    EXPECT_TRUE(session.WaitForWindow("second picture.png", &secondWindow)) << "the first dropped file did not open";
    EXPECT_TRUE(session.WaitForWindow("third.png", &thirdWindow)) << "the second dropped file did not open";
    // The part of the third picture that the second window cannot cover, whichever
    // of the two came up first.
    BRect uncovered(secondWindow.frame.right - thirdWindow.frame.left + 1,
                    secondWindow.frame.bottom - thirdWindow.frame.top + 1, 139, 99);
    // With the second window at (100, 100) to (175, 155) and the third at (120, 110), the part
    // compared runs from (56, 46) to (139, 99), the last pixel of the 140 by 100 picture.
    EXPECT_TRUE(WaitUntilPartShown(session, c.get(), thirdWindow.frame.LeftTop(), uncovered))
        << "the third picture is not shown";
    KeepScreenshot(session, "drop-opened");
    // Exactly one: neither replaced by a dropped picture nor opened again.
    EXPECT_EQ(1, CountWindows(session, "first.png")) << "the window dropped on should stay as it was";
}
