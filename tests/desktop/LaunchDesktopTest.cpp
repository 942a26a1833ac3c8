// Starting the viewer as a user does: with no path (the open panel, driven by the
// keyboard), as a slideshow, on a phone's HEIC photo, and on a file that cannot be
// loaded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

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

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// The lines of the program's output that name this file.
int32 LinesNaming(const std::string& output, const std::string& path)
{
    std::istringstream lines(output);
    int32 count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find(path) != std::string::npos;
    return count;
}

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

// A dead key composes with the next one through the input method: type-ahead with
// dead acute and e picks "é.png" rather than "e.png".
TEST_F(LaunchDesktopTest, ADeadKeyComposesInTheOpenPanel)
{
    Picture("e.png", 120, 90, 0);
    Picture("\xC3\xA9.png", 140, 100, 80);
    setenv("HOME", pictures.c_str(), 1);
    ASSERT_TRUE(session.StartProgram({}));

    XWindow panel;
    ASSERT_TRUE(session.WaitForWindow("Open", &panel)) << "no open panel when started without a path";
    snooze(300000);
    KeyTo(session, panel, "dead_acute e");
    KeyTo(session, panel, "Return");
    XWindow chosen;
    EXPECT_TRUE(WaitForUtf8Window(session, "\xC3\xA9.png", &chosen)) << "dead acute and e did not make \xC3\xA9";
    session.XDoTool("key --window " + chosen.id + " Escape");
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

// An interrupted copy left a translator and the add-on library cut short, and a
// translator built for another machine lies beside them: the viewer starts anyway,
// shows the picture through the good translators, and names each skipped file once.
TEST_F(LaunchDesktopTest, CutShortAddOnsAreSkippedAndNamed)
{
    const std::string build = VISTREL_BUILD_DIR;
    const std::string broken = session.Folder() + "/broken-translators";
    const std::string brokenLibrary = session.Folder() + "/broken-lib";
    mkdir(broken.c_str(), 0755);
    mkdir(brokenLibrary.c_str(), 0755);
    // 32 KiB of these files end inside their code: the loader's read of the rest faults.
    const std::string cut = broken + "/BMPTranslator.so";
    WriteBytes(cut, FileBytes(build + "/translators/BMPTranslator.so").substr(0, 32768));
    const std::string library = brokenLibrary + "/libimagemanip.so";
    WriteBytes(library, FileBytes(build + "/lib/libimagemanip.so").substr(0, 32768));
    const std::string foreign = broken + "/JPEGTranslator.so";
    std::string jpeg = FileBytes(build + "/translators/JPEGTranslator.so");
    ASSERT_GT(jpeg.size(), 20u);
    jpeg[18] = char(jpeg[18] + 1);  // e_machine
    WriteBytes(foreign, jpeg);

    std::unique_ptr<BBitmap> picture(WriteGradientPng(pictures + "/shown.png", 160, 100, 20));
    ASSERT_NE(nullptr, picture);
    setenv("TRANSLATORS", (broken + ":" + build + "/translators").c_str(), 1);
    // The bare name of the add-on library finds the cut-short copy first; the search
    // along LIBRARY_PATH then finds the good one.
    setenv("LD_LIBRARY_PATH", brokenLibrary.c_str(), 1);
    setenv("LIBRARY_PATH", (build + "/lib").c_str(), 1);
    const bool started = session.StartProgram({pictures + "/shown.png"});
    unsetenv("LD_LIBRARY_PATH");
    unsetenv("LIBRARY_PATH");
    unsetenv("TRANSLATORS");
    ASSERT_TRUE(started);

    XWindow window;
    ASSERT_TRUE(session.WaitForWindow("shown.png", &window)) << "the viewer did not start";
    EXPECT_TRUE(WaitUntilShown(session, picture.get(), window.frame.LeftTop()));
    const std::string output = FileBytes(session.Folder() + "/vistrel.log");
    for (const std::string& skipped : {cut, foreign, library})
        EXPECT_EQ(1, LinesNaming(output, skipped)) << skipped << " in:\n" << output;
    KeyTo(session, window, "Escape");
    EXPECT_EQ(0, session.WaitForProgramEnd()) << "the program did not end with its window";
}

// Started by a user where no display can be opened, the viewer says so in one line and
// ends with a failure status instead of running unseen; the headless screen is only
// for those who ask for it by name.
TEST(LaunchWithoutADisplay, SaysSoInOneLineAndFails)
{
    char pattern[] = "/tmp/vistrel-no-display-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string path = std::string(pattern) + "/photo.png";
    std::unique_ptr<BBitmap> picture(WriteGradientPng(path, 40, 30, 1));
    ASSERT_NE(nullptr, picture);
    struct Case {
        const char* environment;
        const char* expected;
    };
    const Case cases[] = {
        {"-u DISPLAY -u WAYLAND_DISPLAY -u VISTREL_DISPLAY",
         "Vistrel: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set\n"},
        {"-u DISPLAY -u WAYLAND_DISPLAY VISTREL_DISPLAY=sdl",
         "Vistrel: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set\n"},
        {"-u WAYLAND_DISPLAY -u VISTREL_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=:987",
         "Vistrel: cannot open the display \":987\"\n"},
    };
    for (const Case& c : cases) {
        std::string command = std::string("env ") + c.environment + " timeout 10 " VISTREL_BUILD_DIR "/bin/vistrel '"
                              + path + "' 2>&1 >/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(nullptr, pipe);
        std::string said;
        char buffer[256];
        size_t got;
        while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            said.append(buffer, got);
        int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << c.environment;
        EXPECT_EQ(1, WEXITSTATUS(status)) << c.environment << ": 124 means it ran until killed";
        EXPECT_EQ(c.expected, said) << c.environment;
    }
    std::remove(path.c_str());
    rmdir(pattern);
}
