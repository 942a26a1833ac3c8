// The translator panels opened from a picture, with and without a window manager:
// the first translator's information reads whole, so the right margin under it is
// clear of text, and the window stays on the screen. Screenshots are kept.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "OutputFormatWindow.h"
#include "ProgressiveBitmapStream.h"
#include "TranslatorRoster.h"
#include "XlatSettingsWindow.h"

using namespace desktop;

namespace {

// Starts the program on a small picture, opens one of two panels from it and judges the panel by
// the pixels of a screenshot. InfoLinesFrame builds the same panel view inside the test process to
// learn where the information lines lie, and ContentFrame finds where the real window's content
// sits on the screen. The test moves the first rectangle by the second one's corner, then looks
// for dark pixels at the left end of the lines, where text must be, and in the right margin, where
// none may be.
const int32 kScreenWidth = 1024;
const int32 kMargin = 12;  // of the 16 pixels right of the longest line, away from the frame

// Where the information lines lie in a panel's content, as the program lays it out.
BRect InfoLinesFrame(bool selectFormat)
{
    // The roster, picture and stream are declared before the view because the view is given
    // pointers to them: locals are destroyed in reverse order, so the view goes first.
    BTranslatorRoster roster;
    roster.AddTranslators(VISTREL_BUILD_DIR "/translators");
    BBitmap picture(BRect(0, 0, 15, 15), B_RGB32);
    ProgressiveBitmapStream stream(&picture);
    std::unique_ptr<BView> view;
    if (selectFormat)
        view.reset(new OutputFormatView(BRect(0, 0, 325, 277), &stream, nullptr, &roster));
    else
        view.reset(new XlatSettingsView(BRect(0, 0, 325, 277), &roster));
    return view->FindView("info")->Frame();
}

// A pixel is dark only when red, green and blue are all below 128, so 0x404040 counts and pure
// red, 0xff0000, does not. Both edges of the area are searched, and an area with right below left
// yields false.
bool HasDarkPixel(const BBitmap* screen, BRect area)
{
    for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
        for (int32 x = int32(area.left); x <= int32(area.right); x++) {
            uint32 colour = ScreenColor(screen, x, y);
            if (((colour >> 16) & 0xff) < 128 && ((colour >> 8) & 0xff) < 128 && (colour & 0xff) < 128)
                return true;
        }
    }
    return false;
}

// The window's content as X places it: xwininfo's absolute corner, which stays right
// when a window manager has reparented the window into its frame.
BRect ContentFrame(DesktopSession& session, const XWindow& window)
{
    std::string command = "DISPLAY=" + session.Display() + " xwininfo -id " + window.id + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return window.frame;
    // These starting values mean "not read yet"; if any of them is left after the loop, the frame
    // found by WaitForWindow is used instead.
    int left = -1, top = -1, width = 0, height = 0;
    char line[256];
    while (fgets(line, sizeof(line), pipe) != nullptr) {
        // Each output line is tried against all four patterns. sscanf stores a number only after
        // the literal text before it has matched, so lines that don't fit leave the variables as
        // they were.
        sscanf(line, " Absolute upper-left X: %d", &left);
        sscanf(line, " Absolute upper-left Y: %d", &top);
        sscanf(line, " Width: %d", &width);
        sscanf(line, " Height: %d", &height);
    }
    pclose(pipe);
    if (left < 0 || top < 0 || width <= 0 || height <= 0)
        return window.frame;
    // BRect edges are inclusive: left 100 and width 326 give right 425.
    return BRect(left, top, left + width - 1, top + height - 1);
}

struct PanelCase {
    const char* title;
    bool selectFormat;
};

class PanelInfoDesktopTest : public ::testing::TestWithParam<std::tuple<Desktop, PanelCase>> {};

TEST_P(PanelInfoDesktopTest, TheInformationReadsWholeAtTheFirstSize)
{
    const Desktop desktop = std::get<0>(GetParam());
    const PanelCase panel = std::get<1>(GetParam());
    std::string missing;
    if (!ToolsPresent(&missing))
        GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
    DesktopSession session;
    ASSERT_TRUE(StartDesktop(session, desktop, kScreenWidth, 768));
    std::string path = session.Folder() + "/picture.png";
    std::unique_ptr<BBitmap> picture(WriteGradientPng(path, 120, 90, 3));
    ASSERT_TRUE(session.StartProgram({path}));
    XWindow image;
    ASSERT_TRUE(session.WaitForWindow("picture.png", &image)) << "the picture did not open";

    if (panel.selectFormat)
        KeyTo(session, image, "ctrl+s");
    else
        ChooseMenuItem(session, image, kTranslatorSettingsItem);
    XWindow window;
    ASSERT_TRUE(session.WaitForWindow(panel.title, &window)) << panel.title << " did not open";
    snooze(500000);
    // The window is looked up again after the pause, so the fallback frame in ContentFrame is the
    // later one.
    ASSERT_TRUE(session.WaitForWindow(panel.title, &window));
    const BRect frame = ContentFrame(session, window);
    std::string name =
        std::string(panel.selectFormat ? "select-format-" : "translator-settings-") + DesktopName(desktop);
    std::unique_ptr<BBitmap> shot = KeepScreenshot(session, name);
    ASSERT_NE(nullptr, shot);

    BRect lines = InfoLinesFrame(panel.selectFormat).OffsetByCopy(frame.left, frame.top);
    // The right edge is the last column covered, so 1023 still fits and 1024 fails.
    EXPECT_LT(frame.right, kScreenWidth) << "the window runs off the screen";
    // Without this check an empty panel would pass the margin check below.
    EXPECT_TRUE(HasDarkPixel(shot.get(), BRect(lines.left, lines.top, lines.left + 100, lines.bottom)))
        << "no information is shown";
    // With a right edge of 425 this searches columns 413 to 425.
    EXPECT_FALSE(HasDarkPixel(shot.get(), BRect(frame.right - kMargin, lines.top, frame.right, lines.bottom)))
        << "a line runs into the window's right edge: it is cut off; window (" << frame.left << ", " << frame.top
        << ", " << frame.right << ", " << frame.bottom << ")";
}

// The title finds the window; the flag chooses both the way the panel is opened and the view that
// InfoLinesFrame builds.
const PanelCase kPanels[] = {{"Select Format", true}, {"Translator Settings", false}};

INSTANTIATE_TEST_SUITE_P(Desktops, PanelInfoDesktopTest,
                         ::testing::Combine(::testing::Values(Desktop::kBare, Desktop::kOpenbox),
                                            ::testing::ValuesIn(kPanels)),
                         [](const ::testing::TestParamInfo<std::tuple<Desktop, PanelCase>>& info) {
                             // GoogleTest allows no spaces in these names, so the window title
                             // can't serve as one.
                             return std::string(DesktopName(std::get<0>(info.param)))
                                    + (std::get<1>(info.param).selectFormat ? "SelectFormat" : "TranslatorSettings");
                         });

}  // namespace
