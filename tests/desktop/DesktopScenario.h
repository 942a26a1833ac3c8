// What the scenario tests of the desktop suite share beyond the session: pictures
// made for a test, screenshots kept in the build folder for people to look at,
// comparing what the screen shows, and driving the program's context menu and
// open panel from the keyboard, as a user without a mouse would.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "DesktopSession.h"

class BBitmap;

namespace desktop {

// A B_RGB32 picture that changes colour smoothly in both directions; seed shifts
// its red channel so two pictures never look alike.
BBitmap* GradientPicture(int32 width, int32 height, int32 seed);
// Writes a gradient picture as a PNG file and returns it (the caller owns it).
BBitmap* WriteGradientPng(const std::string& path, int32 width, int32 height, int32 seed);

// build/screenshots/<name>.png: kept after the run as the suite's artefacts.
std::string ScreenshotPath(const std::string& name);
// Saves the screen there and reads it back as a B_RGB32 bitmap (NULL on failure).
BBitmap* KeepScreenshot(DesktopSession& session, const std::string& name);

// How many pixels of `area` (picture coordinates) differ between the picture and
// the screen showing it with its top-left corner at `where`.
int32 CountDifferentPixels(const BBitmap* screen, const BBitmap* picture, BPoint where, BRect area);
// The colour of the screen at a point, as 0xRRGGBB.
uint32 ScreenColor(const BBitmap* screen, int32 x, int32 y);

// The picture area of a Vistrel window: its frame less the scroll bars.
BPoint PictureOrigin(const XWindow& window);

// Opens the context menu of the window under `where` with Space and chooses an item
// of a submenu: `itemIndex` counts the selectable items of the menu from 0 (the
// separators are skipped), `subIndex` those of the submenu, -1 for no submenu.
void ChooseMenuItem(DesktopSession& session, BPoint where, int32 itemIndex, int32 subIndex = -1);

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

// Sends a key (xdotool's key names) to the window under `where`.
void KeyAt(DesktopSession& session, BPoint where, const std::string& keys);

// Windows that are mapped now with exactly this title.
int32 CountWindows(DesktopSession& session, const std::string& title);

// A program started from any path on the session's display, with extra
// environment settings ("NAME=value"); stopped by its id when this goes.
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
