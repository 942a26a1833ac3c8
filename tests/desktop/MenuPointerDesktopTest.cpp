// The context menu with a real pointer, on a bare X server and under openbox: a
// right click opens it, resting on "Manipulate Image" opens the submenu, and the
// pointer travels into the submenu (in small steps on a slightly diagonal path
// that crosses "Convert Image", or in one jump) and clicks "Invert". And a pointer
// resting where the submenu opens takes nothing over from a choice made with keys.
// A press outside the program (on the desktop, or on another program's window)
// closes the open menu and submenu, choosing nothing, and so does the focus going
// to another program (Alt+Tab under openbox).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "OS.h"

using namespace desktop;

namespace desktop {

// Test names and failures say which desktop.
void PrintTo(Desktop desktop, std::ostream* out)
{
    *out << DesktopName(desktop);
}

}  // namespace desktop

namespace {

const char* kSubmenu = "Manipulate Image";
const int32 kWidth = 480;
const int32 kHeight = 400;
const bigtime_t kSettle = 300000;

std::string At(BPoint where)
{
    return std::to_string(int32(where.x)) + " " + std::to_string(int32(where.y));
}

// One xdotool run that moves the pointer from `from` to `to` a few pixels at a time,
// as a hand does.
void Glide(DesktopSession& session, BPoint from, BPoint to, float step = 3)
{
    int32 steps = int32(std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y)) / step) + 1;
    std::string moves;
    for (int32 i = 1; i <= steps; i++) {
        BPoint at(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        moves += " mousemove " + At(at) + " sleep 0.01";
    }
    session.XDoTool(moves);
}

class MenuPointer : public ::testing::Test {
protected:
    void StartViewer(Desktop desktop)
    {
        std::string missing;
        if (!ToolsPresent(&missing))
            GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
        ASSERT_TRUE(StartDesktop(session, desktop));
        std::string path = session.Folder() + "/picture.png";
        picture = WriteGradientPng(path, kWidth, kHeight, 40);
        ASSERT_NE(nullptr, picture);
        ASSERT_TRUE(session.StartProgram({path}));
        ASSERT_TRUE(session.WaitForWindow("picture.png", &window));
        ASSERT_TRUE(WaitUntilShown(session, picture.get(), window.frame.LeftTop())) << "the picture is not shown";
        ASSERT_TRUE(WaitUntilBarsShown(session, window)) << "the scroll bars are not drawn";
    }

    // Moves the pointer down the open menu from `start` until the submenu opens;
    // the pointer then rests just inside the top of "Manipulate Image".
    bool RestOnSubmenuItem(BPoint start, BPoint* resting, XWindow* submenu)
    {
        for (BPoint at = start; at.y < start.y + 300; at.y += 4) {
            session.XDoTool("mousemove " + At(at));
            if (!session.XDoTool("search --onlyvisible --name '^" + std::string(kSubmenu) + "$'").empty()) {
                *resting = at;
                return session.WaitForWindow(kSubmenu, submenu);
            }
        }
        return false;
    }

    // Another program's window where no menu opens: xmessage, at the screen's
    // bottom right, away from the picture.
    bool StartOtherProgram(XWindow* other)
    {
        std::string log = session.Folder() + "/xmessage.log";
        if (!otherProgram.Start(session, "xmessage", {"-geometry", "300x120+650+560", "another program"}, {}, log))
            return false;
        return session.WaitForWindow("xmessage", other);
    }

    // Waits until the program shows no more than `count` windows (5 s at most).
    bool WaitForAtMostWindows(int32 count)
    {
        for (bigtime_t end = system_time() + 5000000; system_time() < end; snooze(30000))
            if (CountProgramWindows(session) <= count)
                return true;
        return false;
    }

    // A right click on the picture opens the menu; with `submenu`, resting on
    // "Manipulate Image" opens that too.
    ::testing::AssertionResult OpenMenu(bool submenu)
    {
        BPoint click = window.frame.LeftTop() + BPoint(30, 20);
        int32 windows = CountProgramWindows(session);
        session.XDoTool("mousemove " + At(click) + " click 3");
        if (!WaitForProgramWindows(session, windows + 1))
            return ::testing::AssertionFailure() << "a right click opened no menu";
        BPoint resting;
        XWindow opened;
        if (submenu && !RestOnSubmenuItem(click + BPoint(40, 4), &resting, &opened))
            return ::testing::AssertionFailure() << "resting on " << kSubmenu << " opened no submenu";
        snooze(kSettle);
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult Inverts()
    {
        std::unique_ptr<BBitmap> inverted = test::InvertedCopy(picture.get());
        return WaitUntilShown(session, inverted.get(), window.frame.LeftTop());
    }

    DesktopSession session;
    std::unique_ptr<BBitmap> picture;
    XWindow window;
    LaunchedProgram otherProgram;
};

enum class Path { kSteps, kJump };

void PrintTo(Path path, std::ostream* out)
{
    *out << (path == Path::kSteps ? "small steps" : "one jump");
}

class SubmenuByPointer : public MenuPointer, public ::testing::WithParamInterface<std::tuple<Desktop, Path>> {};

TEST_P(SubmenuByPointer, TheSubmenuStaysOpenOnTheWayAndAClickChoosesInvert)
{
    Desktop desktop = std::get<0>(GetParam());
    Path path = std::get<1>(GetParam());
    StartViewer(desktop);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::string name = std::string(DesktopName(desktop)) + (path == Path::kSteps ? "-steps" : "-jump");

    BPoint click = window.frame.LeftTop() + BPoint(30, 20);
    int32 windows = CountProgramWindows(session);
    session.XDoTool("mousemove " + At(click) + " click 3");
    ASSERT_TRUE(WaitForProgramWindows(session, windows + 1)) << "a right click opened no menu";
    if (path == Path::kSteps) {
        snooze(kSettle);
        KeepScreenshot(session, "menu-main-" + std::string(DesktopName(desktop)));
    }
    BPoint resting;
    XWindow submenu;
    ASSERT_TRUE(RestOnSubmenuItem(click + BPoint(40, 4), &resting, &submenu))
        << "resting on " << kSubmenu << " opened no submenu";

    // "Invert" is the submenu's first item, level with "Manipulate Image"; the item
    // below "Manipulate Image" is "Convert Image", which has a submenu of its own.
    BPoint invert(submenu.frame.left + 30, resting.y + 5);
    if (path == Path::kSteps) {
        // Down and to the right, over "Convert Image" and the menu's border, into
        // the submenu's second item; then up to "Invert".
        BPoint inside(submenu.frame.left + 30, resting.y + 30);
        Glide(session, resting, inside);
        Glide(session, inside, invert);
    } else {
        session.XDoTool("mousemove " + At(invert));
    }
    snooze(kSettle);
    ASSERT_FALSE(session.XDoTool("search --onlyvisible --name '^" + std::string(kSubmenu) + "$'").empty())
        << "the submenu closed on the way into it";
    if (path == Path::kSteps)
        KeepScreenshot(session, "menu-submenu-" + std::string(DesktopName(desktop)));
    session.XDoTool("click 1");
    EXPECT_TRUE(Inverts()) << "a click on Invert did not invert the picture (" << name << ")";
    EXPECT_TRUE(session.WaitForWindowGone(kSubmenu, 5)) << "the menu stayed open after the choice";
}

INSTANTIATE_TEST_SUITE_P(Desktops, SubmenuByPointer,
                         ::testing::Combine(::testing::Values(Desktop::kBare, Desktop::kOpenbox),
                                            ::testing::Values(Path::kSteps, Path::kJump)),
                         [](const ::testing::TestParamInfo<std::tuple<Desktop, Path>>& info) {
                             return std::string(DesktopName(std::get<0>(info.param)))
                                    + (std::get<1>(info.param) == Path::kSteps ? "_InSmallSteps" : "_InOneJump");
                         });

class RestingPointer : public MenuPointer, public ::testing::WithParamInterface<Desktop> {
protected:
    // Space, Down to "Manipulate Image", Right: the submenu is open, its first item
    // highlighted.
    void OpenSubmenuWithKeys(XWindow* submenu)
    {
        session.XDoTool("windowfocus " + window.id);
        snooze(kSettle / 2);
        int32 windows = CountProgramWindows(session);
        session.XDoTool("key space");
        ASSERT_TRUE(WaitForProgramWindows(session, windows + 1)) << "Space opened no menu";
        for (int32 i = 0; i <= kManipulateItem; i++)
            session.XDoTool("key Down");
        session.XDoTool("key Right");
        ASSERT_TRUE(session.WaitForWindow(kSubmenu, submenu)) << "Right opened no submenu";
    }
};

TEST_P(RestingPointer, TheKeysChooseInvertWhateverThePointerRestsOn)
{
    StartViewer(GetParam());
    if (IsSkipped() || HasFatalFailure())
        return;
    session.XDoTool("mousemove " + At(window.frame.LeftTop() + BPoint(kWidth - 20, kHeight - 20)));
    XWindow submenu;
    OpenSubmenuWithKeys(&submenu);
    if (HasFatalFailure())
        return;
    session.XDoTool("key Escape");
    ASSERT_TRUE(session.WaitForWindowGone(kSubmenu, 5)) << "Escape left the menu open";

    // The pointer rests, over the picture, where the submenu's third item will be.
    BPoint rest(submenu.frame.left + 40, submenu.frame.top + 53);
    ASSERT_TRUE(window.frame.Contains(rest)) << "the picture is too small for the submenu to open over it";
    session.XDoTool("mousemove " + At(rest));
    snooze(kSettle);
    OpenSubmenuWithKeys(&submenu);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(submenu.frame.Contains(rest));
    snooze(kSettle);
    session.XDoTool("key Return");
    EXPECT_TRUE(Inverts()) << "Enter ran another add-on than the highlighted Invert";
}

INSTANTIATE_TEST_SUITE_P(Desktops, RestingPointer, ::testing::Values(Desktop::kBare, Desktop::kOpenbox),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return std::string(DesktopName(info.param));
                         });

}  // namespace

namespace {

enum class Outside { kDesktop, kOtherProgram };

void PrintTo(Outside outside, std::ostream* out)
{
    *out << (outside == Outside::kDesktop ? "desktop" : "xmessage");
}

class PressOutside : public MenuPointer, public ::testing::WithParamInterface<std::tuple<Desktop, Outside>> {};

TEST_P(PressOutside, ClosesTheMenuAndItsSubmenuChoosingNothing)
{
    Desktop desktop = std::get<0>(GetParam());
    Outside outside = std::get<1>(GetParam());
    StartViewer(desktop);
    if (IsSkipped() || HasFatalFailure())
        return;
    XWindow other;
    if (outside == Outside::kOtherProgram) {
        ASSERT_TRUE(StartOtherProgram(&other)) << "xmessage did not start";
    }
    BPoint press = outside == Outside::kDesktop ? BPoint(1000, 740) : other.frame.LeftTop() + BPoint(150, 30);
    const char* what = outside == Outside::kDesktop ? "the desktop" : "another program's window";
    int32 windows = CountProgramWindows(session);
    for (bool submenu : {false, true}) {
        SCOPED_TRACE(submenu ? "with the submenu open" : "with the menu open");
        ASSERT_TRUE(OpenMenu(submenu));
        session.XDoTool("mousemove " + At(press) + " click 1");
        EXPECT_TRUE(WaitForAtMostWindows(windows)) << "a press on " << what << " left the menu open";
        EXPECT_TRUE(WaitUntilShown(session, picture.get(), window.frame.LeftTop())) << "the picture changed";
    }
    if (outside == Outside::kOtherProgram) {
        EXPECT_FALSE(session.XDoTool("search --onlyvisible --name '^xmessage$'").empty())
            << "the press on xmessage's text did something else";
    }
    KeepScreenshot(session, std::string("menu-press-outside-") + DesktopName(desktop));
}

INSTANTIATE_TEST_SUITE_P(Desktops, PressOutside,
                         ::testing::Combine(::testing::Values(Desktop::kBare, Desktop::kOpenbox),
                                            ::testing::Values(Outside::kDesktop, Outside::kOtherProgram)),
                         [](const ::testing::TestParamInfo<std::tuple<Desktop, Outside>>& info) {
                             return std::string(DesktopName(std::get<0>(info.param)))
                                    + (std::get<1>(info.param) == Outside::kDesktop ? "_OnTheDesktop"
                                                                                    : "_OnAnotherProgram");
                         });

// Only a window manager moves the focus to another program with the keys.
TEST_F(MenuPointer, AnotherProgramTakingTheFocusClosesTheMenu)
{
    StartViewer(Desktop::kOpenbox);
    if (IsSkipped() || HasFatalFailure())
        return;
    XWindow other;
    ASSERT_TRUE(StartOtherProgram(&other)) << "xmessage did not start";
    int32 windows = CountProgramWindows(session);
    for (bool submenu : {false, true}) {
        SCOPED_TRACE(submenu ? "with the submenu open" : "with the menu open");
        ASSERT_TRUE(OpenMenu(submenu));
        session.XDoTool("keydown alt key Tab sleep 0.2 keyup alt");
        EXPECT_TRUE(WaitForAtMostWindows(windows)) << "Alt+Tab to xmessage left the menu open";
        EXPECT_EQ(session.XDoTool("getwindowfocus getwindowname"), "xmessage\n") << "Alt+Tab did not reach xmessage";
        EXPECT_TRUE(WaitUntilShown(session, picture.get(), window.frame.LeftTop())) << "the picture changed";
    }
}

}  // namespace
