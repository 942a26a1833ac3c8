// Alerts and the progress window as a window manager sees them: dialog windows of
// the image window they belong to (transient for it, of the dialog type, over it),
// named after the program when their own title is empty, of a fixed size that
// cannot be resized or maximized; the progress window's title cut with a '…' to
// what its title bar shows. On a bare X server and under openbox, with screenshots.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "DesktopSession.h"
#include "ListItem.h"
#include "ListView.h"
#include "OS.h"
#include "OutputFormatWindow.h"
#include "ProgressiveBitmapStream.h"
#include "TranslatorRoster.h"

using namespace desktop;

namespace {

// Two folders joined by a colon. The program gets them through TRANSLATORS and SlowFormatIndex
// loads the same ones, so that both list the same formats.
const char kSlowTranslators[] = VISTREL_BUILD_DIR "/tests/slow-translator:" VISTREL_BUILD_DIR "/translators";

// xprop's "window id # 0x..." form of a window that xdotool names in decimal.
std::string HexId(const std::string& decimalId)
{
    char hex[32];
    // For example, "4194310" becomes "0x400006".
    snprintf(hex, sizeof(hex), "0x%lx", strtoul(decimalId.c_str(), nullptr, 10));
    return hex;
}

// The minimum and maximum sizes of WM_NORMAL_HINTS, as "WxH" each.
void SizeLimits(DesktopSession& session, const XWindow& window, std::string* minimum, std::string* maximum)
{
    std::string hints = WindowProperty(session, window.id, "WM_NORMAL_HINTS");
    int width = 0, height = 0;
    // A limit the window does not set leaves its string untouched, so callers pass empty strings
    // and can tell a missing limit. "minimum size: 320 by 120" gives "320x120".
    size_t at = hints.find("minimum size: ");
    if (at != std::string::npos && sscanf(hints.c_str() + at, "minimum size: %d by %d", &width, &height) == 2)
        *minimum = std::to_string(width) + "x" + std::to_string(height);
    at = hints.find("maximum size: ");
    if (at != std::string::npos && sscanf(hints.c_str() + at, "maximum size: %d by %d", &width, &height) == 2)
        *maximum = std::to_string(width) + "x" + std::to_string(height);
}

// Where the slow test format is in the Select Format list for a true-colour picture.
int32 SlowFormatIndex(const BBitmap* picture)
{
    // Builds the program's own format view here, over the same translators, and reads the row from
    // its list instead of assuming a fixed position. Returns -1 when the list or the format is not
    // there.
    BTranslatorRoster roster;
    roster.AddTranslators(kSlowTranslators);
    BBitmap copy(picture->Bounds(), B_RGB32);
    ProgressiveBitmapStream stream(&copy);
    OutputFormatView view(BRect(0, 0, 325, 277), &stream, nullptr, &roster);
    BListView* list = dynamic_cast<BListView*>(view.FindView("list"));
    for (int32 i = 0; list != nullptr && i < list->CountItems(); i++) {
        // 17 is the length of "Slow test picture", so text after it in the row does not matter.
        if (strncmp(static_cast<BStringItem*>(list->ItemAt(i))->Text(), "Slow test picture", 17) == 0)
            return i;
    }
    return -1;
}

// Gives each test a home folder of its own and adds the slow translator, whose saves last long
// enough for the progress window to be examined.
class DialogDesktopTest : public EachDesktopTest {
protected:
    void SetUp() override
    {
        EachDesktopTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked before the session is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        home = session.Folder() + "/home";
        ASSERT_EQ(0, mkdir(home.c_str(), 0755));
        // Launched programs inherit this environment and start in HOME, so both variables must be
        // set before StartProgram.
        setenv("HOME", home.c_str(), 1);
        setenv("TRANSLATORS", kSlowTranslators, 1);
    }

    // The variable belongs to the whole test process and would otherwise carry over into tests
    // that run later.
    void TearDown() override { unsetenv("TRANSLATORS"); }

    // What every dialog of the image window must be, whatever frames it.
    void ExpectDialogOf(const XWindow& dialog, const XWindow& image, const std::string& what)
    {
        EXPECT_NE(std::string::npos,
                  WindowProperty(session, dialog.id, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"))
            << what;
        EXPECT_EQ("WM_TRANSIENT_FOR(WINDOW): window id # " + HexId(image.id),
                  WindowProperty(session, dialog.id, "WM_TRANSIENT_FOR"))
            << what;
        std::string minimum, maximum;
        SizeLimits(session, dialog, &minimum, &maximum);
        // Two missing limits would compare equal below, so their presence is checked first. Equal
        // minimum and maximum sizes are what makes a window fixed.
        EXPECT_FALSE(minimum.empty()) << what << " has no size limits";
        EXPECT_EQ(minimum, maximum) << what << " can be resized";
        // The window manager writes this property, so a bare server has none to check.
        if (GetParam() == Desktop::kOpenbox) {
            std::string actions = WindowProperty(session, dialog.id, "_NET_WM_ALLOWED_ACTIONS");
            // Finding the move action proves that the property was read; without it, the two
            // checks for absent actions would also pass on empty output. "MAXIMIZE" covers the
            // horizontal and the vertical action.
            EXPECT_NE(std::string::npos, actions.find("_NET_WM_ACTION_MOVE")) << actions;
            EXPECT_EQ(std::string::npos, actions.find("MAXIMIZE")) << what << ": " << actions;
            EXPECT_EQ(std::string::npos, actions.find("_NET_WM_ACTION_RESIZE")) << what << ": " << actions;
        }
    }

    std::string home;
};

TEST_P(DialogDesktopTest, PictureInformationIsADialogOverItsWindowNamedAfterTheProgram)
{
    std::string path = session.Folder() + "/picture.png";
    std::unique_ptr<BBitmap> picture(WriteGradientPng(path, 500, 360, 30));
    ASSERT_NE(nullptr, picture);
    ASSERT_TRUE(session.StartProgram({path}));
    XWindow image;
    ASSERT_TRUE(session.WaitForWindow("picture.png", &image));
    // Moved away from the screen's centre, where an alert placed for the screen would land.
    session.XDoTool("windowmove " + image.id + " 420 300");
    snooze(400000);
    // Reads the geometry again, because `image` still holds the place from before the move and the
    // alert is compared with the new one.
    ASSERT_TRUE(session.WaitForWindow("picture.png", &image));

    KeyTo(session, image, "ctrl+i");
    XWindow alert;
    ASSERT_TRUE(WaitForDialogWindow(session, &alert)) << "Picture Information is no dialog window";
    snooze(300000);
    KeepScreenshot(session, std::string("alert-picture-information-") + DesktopName(GetParam()));
    ExpectDialogOf(alert, image, "the alert");
    EXPECT_EQ("_NET_WM_NAME(UTF8_STRING) = \"Vistrel\"", WindowProperty(session, alert.id, "_NET_WM_NAME"));
    // The alert's middle must fall inside the image window, and its x must match that window's
    // within 2 pixels, which leaves room for rounding to whole pixels.
    BPoint middle((alert.frame.left + alert.frame.right) / 2, (alert.frame.top + alert.frame.bottom) / 2);
    EXPECT_TRUE(image.frame.Contains(middle)) << "the alert is not over its window";
    EXPECT_NEAR((image.frame.left + image.frame.right) / 2, middle.x, 2) << "the alert is not centred on its window";

    // Return closes the alert and Escape then the image window, after which the program must end
    // by itself with status 0.
    KeyTo(session, alert, "Return");
    KeyTo(session, image, "Escape");
    EXPECT_EQ(0, session.WaitForProgramEnd());
}

TEST_P(DialogDesktopTest, ProgressWindowIsAFixedDialogOfItsWindowWithATitleCutToFit)
{
    std::string path = session.Folder() + "/picture.png";
    std::unique_ptr<BBitmap> picture(WriteGradientPng(path, 160, 120, 70));
    ASSERT_NE(nullptr, picture);
    // Found before the program starts, so a missing slow translator fails here and not as a wrong
    // choice in the dialog.
    int32 slowIndex = SlowFormatIndex(picture.get());
    ASSERT_GE(slowIndex, 0) << "the slow test translator offers no format";
    ASSERT_TRUE(session.StartProgram({path}));
    XWindow image;
    ASSERT_TRUE(session.WaitForWindow("picture.png", &image));

    KeyTo(session, image, "ctrl+s");
    XWindow formats;
    ASSERT_TRUE(session.WaitForWindow("Select Format", &formats)) << "Ctrl+S did not open Select Format";
    snooze(300000);
    // One Down per row, counted from the top: index 2 sends "Down Down Return". The delay spaces
    // the keys out.
    std::string keys = "--delay 40";
    for (int32 i = 0; i < slowIndex; i++)
        keys += " Down";
    KeyTo(session, formats, keys + " Return");
    ASSERT_TRUE(session.WaitForWindowGone("Select Format"));
    XWindow panel;
    ASSERT_TRUE(session.WaitForWindow("Save", &panel)) << "no save panel";
    snooze(300000);
    const std::string name = "a picture saved under a rather long name.pic";
    // The name is typed inside single quotes for the shell, so it must not contain one itself. It
    // is long on purpose, to overflow the title bar.
    session.XDoTool("windowfocus " + panel.id + " type --delay 20 '" + name + "'");
    KeyTo(session, panel, "Return");

    XWindow progress;
    ASSERT_TRUE(WaitForDialogWindow(session, &progress)) << "the progress window is no dialog window";
    snooze(300000);
    KeepScreenshot(session, std::string("progress-window-") + DesktopName(GetParam()));
    ExpectDialogOf(progress, image, "the progress window");

    // The three escaped bytes are '…' in UTF-8. With the 44-byte name the full title is 59 bytes
    // long.
    const std::string full = "Saving as '" + name + "'\xE2\x80\xA6";
    std::string title = WindowProperty(session, progress.id, "_NET_WM_NAME");
    const std::string prefix = "_NET_WM_NAME(UTF8_STRING) = \"";
    ASSERT_EQ(0u, title.find(prefix)) << title;
    // Drops the prefix and the closing quote that xprop prints around the value.
    title = title.substr(prefix.size(), title.size() - prefix.size() - 1);
    // Requires more than ten bytes of text besides the three of the '…', which also keeps the
    // size() - 3 below from wrapping around.
    ASSERT_GT(title.size(), 3u + 10u) << title;
    EXPECT_LT(title.size(), full.size()) << "the title was not cut: " << title;
    EXPECT_EQ("\xE2\x80\xA6", title.substr(title.size() - 3)) << "no trailing '…': " << title;
    // What precedes the '…' must be the unchanged start of the full title: a 30-byte title is
    // compared over its first 27 bytes.
    EXPECT_EQ(full.substr(0, title.size() - 3), title.substr(0, title.size() - 3)) << title;

    EXPECT_TRUE(session.WaitForWindow("picture.png", &image, 20)) << "the save did not end";
    KeyTo(session, image, "Escape");
    EXPECT_EQ(0, session.WaitForProgramEnd());
}

// Runs each test once per desktop, with "bare" or "openbox" at the end of its name.
INSTANTIATE_TEST_SUITE_P(Desktops, DialogDesktopTest, ::testing::Values(Desktop::kBare, Desktop::kOpenbox),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return DesktopName(info.param); });

}  // namespace
