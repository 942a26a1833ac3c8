/*
 * Drives the program under test the way a user at a keyboard would and reads the results back from
 * the X display. Input goes out as xdotool commands through the session; results return as
 * screenshots, lists of window ids and xprop output. Since the program reacts in its own time, the
 * waiting functions poll until a condition holds or a deadline passes, and the input functions
 * pause after their keys. A window's geometry, once read, tells the later calls where to point and
 * which pixels to compare. LaunchedProgram separately owns a child process from its start until it
 * is reaped.
 */
#include "DesktopScenario.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "OS.h"
#include "ScrollBar.h"

namespace desktop {

namespace {

// Time for the program to take a key or a menu step before the next one.
const bigtime_t kStepPause = 120000;

// Assumes four bytes a pixel and checks no bounds, so the point must lie inside the bitmap.
const uint8* PixelAt(const BBitmap* bitmap, int32 x, int32 y)
{
    return static_cast<const uint8*>(bitmap->Bits()) + size_t(y) * bitmap->BytesPerRow() + 4 * size_t(x);
}

std::string Coordinates(BPoint where)
{
    return std::to_string(int32(where.x)) + " " + std::to_string(int32(where.y));
}

}  // namespace

// The bitmap returned is the one that was encoded, not one read back from the file, so comparing
// it with the screen also tests how the program decodes the PNG.
std::unique_ptr<BBitmap> WriteGradientPng(const std::string& path, int32 width, int32 height, int32 seed)
{
    std::unique_ptr<BBitmap> picture = test::MakeGradient(width, height, seed);
    if (!EncodePicture(picture.get(), 'PNG ', path))
        return nullptr;
    return picture;
}

std::string ScreenshotPath(const std::string& name)
{
    std::string folder = std::string(VISTREL_BUILD_DIR) + "/screenshots";
    // The result is ignored because the folder already exists on later calls; its parent must be
    // there.
    mkdir(folder.c_str(), 0755);
    return folder + "/" + name + ".png";
}

std::unique_ptr<BBitmap> KeepScreenshot(DesktopSession& session, const std::string& name)
{
    // The pixels compared come from the session's plain pixel map; the PNG is for people.
    std::unique_ptr<BBitmap> screen(session.Screenshot());
    session.SaveScreenshot(ScreenshotPath(name));
    return screen;
}

// Both edges of `area` are included, so 0..79 by 0..59 covers 4800 pixels, and it must lie within
// the picture. Only the three colour bytes count; the fourth is ignored.
int32 CountDifferentPixels(const BBitmap* screen, const BBitmap* picture, BPoint where, BRect area)
{
    BRect screenBounds = screen->Bounds();
    int32 different = 0;
    for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
        for (int32 x = int32(area.left); x <= int32(area.right); x++) {
            int32 sx = int32(where.x) + x;
            int32 sy = int32(where.y) + y;
            // A pixel beyond the screen's edge counts as different, so a picture partly off the
            // screen never passes as shown.
            if (!screenBounds.Contains(BPoint(sx, sy))) {
                different++;
                continue;
            }
            const uint8* s = PixelAt(screen, sx, sy);
            const uint8* p = PixelAt(picture, x, y);
            if (s[0] != p[0] || s[1] != p[1] || s[2] != p[2])
                different++;
        }
    }
    return different;
}

::testing::AssertionResult WaitUntilShown(DesktopSession& session, const BBitmap* picture, BPoint where, int seconds)
{
    return WaitUntilPartShown(session, picture, where, picture->Bounds(), seconds);
}

::testing::AssertionResult WaitUntilPartShown(DesktopSession& session, const BBitmap* picture, BPoint where, BRect area,
                                              int seconds)
{
    std::unique_ptr<BBitmap> screen;
    int32 different = -1;
    for (bigtime_t end = system_time() + bigtime_t(seconds) * 1000000; system_time() < end; snooze(100000)) {
        screen.reset(session.Screenshot());
        if (screen == nullptr)
            continue;
        different = CountDifferentPixels(screen.get(), picture, where, area);
        if (different == 0)
            return ::testing::AssertionSuccess();
    }
    // The last attempt decides the message: if that screenshot failed, or the time allowed no
    // attempt at all, there is nothing to count.
    if (screen == nullptr)
        return ::testing::AssertionFailure() << "no screenshot";
    return ::testing::AssertionFailure() << different << " pixels differ; "
                                         << ScreenShows(screen.get(), picture, where, area).message();
}

// The bytes lie in memory as blue, green, red: 1, 2, 3 gives 0x030201.
uint32 ScreenColor(const BBitmap* screen, int32 x, int32 y)
{
    const uint8* p = PixelAt(screen, x, y);
    return (uint32(p[2]) << 16) | (uint32(p[1]) << 8) | p[0];
}

bool WaitUntilBarsShown(DesktopSession& session, const XWindow& window, int seconds)
{
    BRect frame = window.frame;
    const int32 inBar = int32(B_V_SCROLL_BAR_WIDTH / 2);
    // The points lie half a bar's width in from the right and bottom edges: the vertical bar, the
    // horizontal bar, then the corner where they meet. All three must be other than black in the
    // same screenshot.
    BPoint points[] = {BPoint(frame.right - inBar, (frame.top + frame.bottom) / 2),
                       BPoint((frame.left + frame.right) / 2, frame.bottom - inBar),
                       BPoint(frame.right - inBar, frame.bottom - inBar)};
    for (bigtime_t end = system_time() + bigtime_t(seconds) * 1000000; system_time() < end; snooze(100000)) {
        std::unique_ptr<BBitmap> screen(session.Screenshot());
        if (screen == nullptr)
            continue;
        bool drawn = true;
        for (BPoint point : points)
            drawn = drawn && ScreenColor(screen.get(), int32(point.x), int32(point.y)) != 0;
        if (drawn)
            return true;
    }
    return false;
}

namespace {

// The command goes through the shell, so callers quote what needs it. `status` is left untouched
// if the pipe can't be opened, which is why callers start it at -1; a command ended by a signal
// also gives -1.
std::string RunOnDisplay(DesktopSession& session, const std::string& command, int* status)
{
    std::string line = "DISPLAY=" + session.Display() + " " + command + " 2>/dev/null";
    FILE* output = popen(line.c_str(), "r");
    if (output == nullptr)
        return "";
    std::string text;
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), output)) > 0)
        text.append(buffer, got);
    int result = pclose(output);
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return text;
}

// Each line must end in a newline: text after the last one is dropped, and empty output gives no
// lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0, stop; (stop = text.find('\n', start)) != std::string::npos; start = stop + 1)
        lines.push_back(text.substr(start, stop - start));
    return lines;
}

}  // namespace

int32 CountProgramWindows(DesktopSession& session)
{
    return int32(Lines(session.XDoTool("search --onlyvisible --classname '^vistrel$'")).size());
}

bool WaitForProgramWindows(DesktopSession& session, int32 count)
{
    for (bigtime_t end = system_time() + 5000000; system_time() < end; snooze(30000)) {
        if (CountProgramWindows(session) >= count)
            return true;
    }
    return false;
}

void KeyTo(DesktopSession& session, const XWindow& window, const std::string& keys)
{
    // Ten pixels in from the corner, or the middle of a smaller window: one 8 wide gets an offset
    // of 4, so the pointer stays inside.
    BPoint inside = window.frame.LeftTop()
                    + BPoint(std::min(10.0f, window.frame.Width() / 2), std::min(10.0f, window.frame.Height() / 2));
    session.XDoTool("mousemove " + Coordinates(inside) + " windowfocus " + window.id);
    snooze(kStepPause / 2);
    session.XDoTool("key " + keys);
    snooze(kStepPause);
}

void ChooseMenuItem(DesktopSession& session, const XWindow& window, int32 itemIndex, int32 subIndex)
{
    // The pointer goes out of the menu's way: an item under it would be highlighted.
    session.XDoTool("windowfocus " + window.id + " mousemove 1 1");
    snooze(kStepPause / 2);
    // Counted before the menu opens, so that the menu shows up as one window more and its submenu
    // as two, whatever else is open.
    int32 before = CountProgramWindows(session);
    session.XDoTool("key space");
    // Keys typed before the menu is up would go to the picture instead.
    WaitForProgramWindows(session, before + 1);
    // One Down more than the index, as the first press only selects item 0. In the submenu Right
    // has already selected the first item, so `subIndex` presses are enough. Item 4 with sub-item
    // 1 takes five Downs, Right, one Down and Return.
    for (int32 i = 0; i <= itemIndex; i++)
        session.XDoTool("key Down");
    if (subIndex >= 0) {
        session.XDoTool("key Right");
        WaitForProgramWindows(session, before + 2);
        for (int32 i = 0; i < subIndex; i++)
            session.XDoTool("key Down");
    }
    snooze(kStepPause);
    session.XDoTool("key Return");
    snooze(kStepPause);
}

int32 CountWindows(DesktopSession& session, const std::string& title)
{
    std::string ids = session.XDoTool("search --onlyvisible --name '^" + title + "$'");
    int32 count = 0;
    for (char c : ids)
        count += c == '\n';
    return count;
}

bool WaitForUtf8Window(DesktopSession& session, const std::string& title, XWindow* window, int seconds)
{
    // Each run of non-ASCII bytes becomes a single ".*", so "é1.png", whose first letter is two
    // bytes, searches for ".*1.png". This only narrows the candidates; the comparison with
    // `expected` decides.
    std::string pattern;
    for (size_t i = 0; i < title.size(); i++) {
        if ((unsigned char)title[i] < 0x80)
            pattern += title[i];
        else if (pattern.size() < 2 || pattern.compare(pattern.size() - 2, 2, ".*") != 0)
            pattern += ".*";
    }
    std::string expected = "_NET_WM_NAME(UTF8_STRING) = \"" + title + "\"\n";
    for (bigtime_t end = system_time() + bigtime_t(seconds) * 1000000; system_time() < end; snooze(50000)) {
        for (const std::string& id : Lines(session.XDoTool("search --onlyvisible --name '^" + pattern + "$'"))) {
            int status = -1;
            std::string name = RunOnDisplay(session, "xprop -id " + id + " _NET_WM_NAME", &status);
            // A window can vanish between the search and these calls; a failure just moves on to
            // the next id or the next round.
            if (status == 0 && name == expected && session.ReadGeometry(id, window))
                return true;
        }
    }
    return false;
}

bool WaitForDialogWindow(DesktopSession& session, XWindow* window, int seconds)
{
    for (bigtime_t end = system_time() + bigtime_t(seconds) * 1000000; system_time() < end; snooze(50000)) {
        for (const std::string& id : Lines(session.XDoTool("search --onlyvisible --classname '^vistrel$'"))) {
            std::string type = WindowProperty(session, id, "_NET_WM_WINDOW_TYPE");
            // Searched for within the line, since the property may list several window types.
            if (type.find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos && session.ReadGeometry(id, window))
                return true;
        }
    }
    return false;
}

std::string WindowProperty(DesktopSession& session, const std::string& id, const std::string& property)
{
    int status = -1;
    std::string line = RunOnDisplay(session, "xprop -id " + id + " " + property, &status);
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    return status == 0 ? line : std::string();
}

// Asks politely first, then kills. The second wait reaps the killed child so that it doesn't
// linger as a zombie. Nothing is signalled once the end has been collected, because the system may
// have given the id to another process.
LaunchedProgram::~LaunchedProgram()
{
    if (fPid <= 0 || fEnded)
        return;
    kill(fPid, SIGTERM);
    if (WaitForEnd(3) < 0) {
        kill(fPid, SIGKILL);
        WaitForEnd(3);
    }
}

bool LaunchedProgram::Start(DesktopSession& session, const std::string& program,
                            const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                            const std::string& log)
{
    // One object serves one launch: the recorded end and status are not reset here.
    fPid = session.Launch(program, arguments, environment, log);
    return fPid > 0;
}

int LaunchedProgram::WaitForEnd(int seconds)
{
    // A child can be reaped only once, so its status is kept for later calls.
    if (fEnded)
        return fStatus;
    // The deadline is tested after the check, so even 0 seconds looks once.
    for (bigtime_t end = system_time() + bigtime_t(seconds) * 1000000;; snooze(20000)) {
        int got;
        pid_t done = waitpid(fPid, &got, WNOHANG);
        if (done == fPid) {
            fEnded = true;
            // An end by signal is reported as shells do, 128 plus its number: SIGTERM, 15, gives
            // 143. An ended program therefore never yields -1.
            fStatus = WIFEXITED(got) ? WEXITSTATUS(got) : 128 + WTERMSIG(got);
            return fStatus;
        }
        if (done < 0 || system_time() >= end)
            return -1;
    }
}

}  // namespace desktop
