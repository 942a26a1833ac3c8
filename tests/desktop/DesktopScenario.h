// What the scenario tests of the desktop suite share beyond the session: pictures
// made for a test, screenshots kept in the build folder for people to look at,
// comparing what the screen shows, and driving the program's context menu and
// open panel from the keyboard, as a user without a mouse would.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Bitmaps.h"
#include "DesktopSession.h"

class BBitmap;

namespace desktop {

// Writes a gradient picture (test::MakeGradient: seed shifts its red channel so two
// pictures never look alike) as a PNG file and returns it; nullptr if it was not written.
std::unique_ptr<BBitmap> WriteGradientPng(const std::string& path, int32 width, int32 height, int32 seed);

// build/screenshots/<name>.png: kept after the run as the suite's artefacts.
std::string ScreenshotPath(const std::string& name);
// Saves the screen there and returns it as a B_RGB32 bitmap (nullptr on failure).
std::unique_ptr<BBitmap> KeepScreenshot(DesktopSession& session, const std::string& name);

// How many pixels of `area` (picture coordinates) differ between the picture and
// the screen showing it with its top-left corner at `where`.
int32 CountDifferentPixels(const BBitmap* screen, const BBitmap* picture, BPoint where, BRect area);
// Takes screenshots until the screen shows the picture exactly at `where`, or the
// deadline passes; a failure says how many pixels differed last, and the first.
::testing::AssertionResult WaitUntilShown(DesktopSession& session, const BBitmap* picture, BPoint where,
                                          int seconds = 5);
// The same for a part of the picture (picture coordinates), for a window that
// another may partly cover.
::testing::AssertionResult WaitUntilPartShown(DesktopSession& session, const BBitmap* picture, BPoint where, BRect area,
                                              int seconds = 5);
// Takes screenshots until the window's scroll bars are drawn (the middle of each
// bar and the corner between them are not black), or the deadline passes.
bool WaitUntilBarsShown(DesktopSession& session, const XWindow& window, int seconds = 5);
// The colour of the screen at a point, as 0xRRGGBB.
uint32 ScreenColor(const BBitmap* screen, int32 x, int32 y);

// Opens the window's context menu with Space and chooses an item, or an item of its
// submenu: `itemIndex` counts the selectable items of the menu from 0 (the
// separators are skipped), `subIndex` those of the submenu, -1 for no submenu.
void ChooseMenuItem(DesktopSession& session, const XWindow& window, int32 itemIndex, int32 subIndex = -1);

// Positions of the context menu's items, counted as ChooseMenuItem counts them.
enum MenuItemIndex {
    kAboutItem = 0,
    kPictureInfoItem,
    kOpenItem,
    kSaveAsItem,
    kManipulateItem,
    kConvertItem,
    kNoDitheringItem,
    kSlideshowItem,
    kAskFor8BitItem,
    kTranslatorSettingsItem,
    kCloseWindowItem,
    kQuitItem
};

// Puts the pointer over the window, gives it the keyboard focus and types the keys
// (xdotool's key names). Without a window manager nobody else moves the focus: when
// the focused window goes, X leaves the keyboard with no window at all.
void KeyTo(DesktopSession& session, const XWindow& window, const std::string& keys);

// Windows that are mapped now with exactly this title.
int32 CountWindows(DesktopSession& session, const std::string& title);
// Like DesktopSession::WaitForWindow for a title that is not plain ASCII: X's old
// WM_NAME, which xdotool searches, holds such a title in another encoding, so the
// title is checked in the desktop's _NET_WM_NAME (UTF-8), as window managers show it.
bool WaitForUtf8Window(DesktopSession& session, const std::string& title, XWindow* window, int seconds = 10);
// The program's mapped windows (open menus included); and waiting (5 s at most)
// until there are at least `count` of them.
int32 CountProgramWindows(DesktopSession& session);
bool WaitForProgramWindows(DesktopSession& session, int32 count);
// A mapped dialog window of the program (an alert, a progress window), once it is there.
bool WaitForDialogWindow(DesktopSession& session, XWindow* window, int seconds = 10);
// xprop's line for one property of a window ("NAME(TYPE) = value"), without the newline.
std::string WindowProperty(DesktopSession& session, const std::string& id, const std::string& property);

// A program started from any path on the session's display, with extra
// environment settings ("NAME=value"); stopped by its id when this goes.
// A test run once bare and once under each window manager it is given: skipped,
// saying why, when the desktop tools are missing; `session` is the started desktop.
class EachDesktopTest : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override
    {
        std::string missing;
        if (!ToolsPresent(&missing))
            GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
        ASSERT_TRUE(StartDesktop(session, GetParam()));
    }

    DesktopSession session;
};

class LaunchedProgram {
public:
    LaunchedProgram() : fPid(-1), fStatus(-1), fEnded(false) {}
    ~LaunchedProgram();

    bool Start(DesktopSession& session, const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const std::string& log);
    // The exit status once ended, -1 if still running after the deadline.
    int WaitForEnd(int seconds);
    pid_t Pid() const { return fPid; }

private:
    pid_t fPid;
    int fStatus;
    bool fEnded;
};

}  // namespace desktop
