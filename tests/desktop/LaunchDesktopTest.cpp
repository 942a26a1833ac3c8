// Starting the viewer as a user does: with no path (the open panel, driven by the
// keyboard), as a slideshow, on a phone's HEIC photo, and on a file that cannot be
// loaded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "OS.h"

using namespace desktop;

namespace {

class LaunchDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string missing;
        if (!ToolsPresent(&missing))
            GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
        ASSERT_TRUE(session.StartServer(1024, 768)) << "Xvfb did not start";
        pictures = session.Folder() + "/pictures";
        mkdir(pictures.c_str(), 0755);
    }

    std::string Picture(const char* name, int32 width, int32 height, int32 seed)
    {
        std::string path = pictures + "/" + name;
        std::unique_ptr<BBitmap> picture(WriteGradientPng(path, width, height, seed));
        EXPECT_NE(nullptr, picture) << "cannot write " << path;
        return path;
    }

    DesktopSession session;
    std::string pictures;
};

}  // namespace

TEST_F(LaunchDesktopTest, OpenPanelChoosesTwoFilesWithTheKeyboard)
{
    Picture("a.png", 120, 90, 0);
    Picture("b.png", 140, 100, 80);
    // The panel starts in the home folder.
    setenv("HOME", pictures.c_str(), 1);
    ASSERT_TRUE(session.StartProgram({}));

    XWindow panel;
    ASSERT_TRUE(session.WaitForWindow("Open", &panel)) << "no open panel when started without a path";
    KeepScreenshot(session, "launch-open-panel");
    // Type-ahead picks a.png, Shift+Down adds b.png, Enter opens both.
    KeyTo(session, panel, "a");
    KeyTo(session, panel, "shift+Down");
    KeyTo(session, panel, "Return");

    XWindow a, b;
    EXPECT_TRUE(session.WaitForWindow("a.png", &a)) << "a.png did not open";
    EXPECT_TRUE(session.WaitForWindow("b.png", &b)) << "b.png did not open";
    EXPECT_TRUE(session.WaitForWindowGone("Open")) << "the panel stayed after choosing";
    KeepScreenshot(session, "launch-two-chosen");

    // The panel is hidden, so the last window closed ends the program.
    KeyTo(session, b, "Escape");
    ASSERT_TRUE(session.WaitForWindowGone("b.png"));
    EXPECT_TRUE(session.ProgramRunning());
    KeyTo(session, a, "Escape");
    EXPECT_EQ(0, session.WaitForProgramEnd()) << "the program did not end with its last window";
}

TEST_F(LaunchDesktopTest, SlideshowOpensEachPictureWhenThePreviousCloses)
{
    std::vector<std::string> names = {"one.png", "two.png", "three.png"};
    std::vector<std::string> arguments = {"-s"};
    for (size_t i = 0; i < names.size(); i++)
        arguments.push_back(Picture(names[i].c_str(), 100 + 20 * int32(i), 80, int32(60 * i)));
    ASSERT_TRUE(session.StartProgram(arguments));

    for (size_t i = 0; i < names.size(); i++) {
        XWindow shown;
        ASSERT_TRUE(session.WaitForWindow(names[i], &shown)) << names[i] << " did not open in its turn";
        snooze(200000);
        for (size_t other = 0; other < names.size(); other++) {
            if (other != i) {
                EXPECT_EQ(0, CountWindows(session, names[other])) << names[other] << " shows with " << names[i];
            }
        }
        KeepScreenshot(session, "slideshow-" + std::to_string(i + 1));
        EXPECT_TRUE(session.ProgramRunning());
        KeyTo(session, shown, "Escape");
        ASSERT_TRUE(session.WaitForWindowGone(names[i])) << "Escape did not close " << names[i];
    }
    EXPECT_EQ(0, session.WaitForProgramEnd()) << "the program did not end after the last picture";
}

// "vistrel photo.heic": a photo as phones store it, made by libheif's own encoder.
TEST_F(LaunchDesktopTest, AHEICPhotoOpensFromTheCommandLine)
{
    if (system("command -v heif-enc >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "heif-enc is not installed (scripts/setup.sh installs libheif-examples)";
    std::string png = Picture("source.png", 160, 120, 40);
    std::string photo = pictures + "/photo.heic";
    ASSERT_EQ(0, system(("heif-enc -q 90 -o '" + photo + "' '" + png + "' >/dev/null 2>&1").c_str()));
    std::unique_ptr<BBitmap> decoded(DecodePicture(photo));
    ASSERT_NE(nullptr, decoded) << "the HEIF translator does not read " << photo;
    ASSERT_TRUE(session.StartProgram({photo}));

    XWindow window;
    ASSERT_TRUE(session.WaitForWindow("photo.heic", &window)) << "no window for the photo";
    EXPECT_TRUE(WaitUntilShown(session, decoded.get(), window.frame.LeftTop()));
    KeepScreenshot(session, "launch-heic-photo");
    KeyTo(session, window, "Escape");
    EXPECT_EQ(0, session.WaitForProgramEnd()) << "the program did not end with its window";
}

TEST_F(LaunchDesktopTest, PictureThatFailsToLoadShowsTheAlertAndNoWindow)
{
    std::string broken = pictures + "/broken.png";
    std::ofstream(broken) << "\x89PNG\r\n\x1a\n but nothing a decoder can read";
    ASSERT_TRUE(session.StartProgram({broken}));

    // The alert is the only window the program shows.
    XWindow alert;
    ASSERT_TRUE(WaitForDialogWindow(session, &alert)) << "no alert for a picture that cannot be loaded";
    snooze(300000);
    KeepScreenshot(session, "load-failure-alert");
    EXPECT_EQ(0, CountWindows(session, "broken.png"));
    EXPECT_EQ(0, CountWindows(session, "Loading…"));
    EXPECT_LT(alert.frame.Width(), 600) << "the alert should be a small window";

    // OK closes the alert, the window goes with it, and nothing is left open.
    KeyTo(session, alert, "Return");
    EXPECT_EQ(0, session.WaitForProgramEnd()) << "the program stayed after the failed picture";
}
