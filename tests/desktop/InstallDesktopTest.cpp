// An installation, moved away from where it was installed, works on its own: the
// desktop entry launches it with files ("Open with"), and the running program has
// its kit libraries, translators and add-on library from the prefix and nothing
// from the build folder. The entry, icons and man page are what a desktop expects.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "OS.h"

using namespace desktop;

namespace {

// Runs a command through the shell and returns what it printed, trailing newline included, so
// callers compare with text such as "vistrel.desktop\n". The status is the exit code, or -1 when a
// signal ended the shell. If the pipe cannot be opened the status is left untouched, which is why
// callers that read it start it at -1.
std::string Output(const std::string& command, int* status)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return "";
    std::string text;
    char buffer[512];
    size_t got;
    // Reading to the end before pclose keeps the command from blocking on a full pipe.
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        text.append(buffer, got);
    int result = pclose(pipe);
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return text;
}

// Reads to the end of the stream instead of asking for a size, which suits /proc files as they
// report a size of 0. A file that cannot be opened gives "", so a search for expected text fails
// as it would on wrong content.
std::string Contents(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

class InstallDesktopTest : public ::testing::Test {
protected:
    // Installs into one folder and moves it to another, so that nothing can rely on
    // the path it was installed to.
    static void SetUpTestSuite()
    {
        // mkdtemp replaces the X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/vistrel-install-XXXXXX";
        sFolder = mkdtemp(pattern);
        std::string staged = sFolder + "/staged";
        int status = -1;
        sInstallLog = Output(
            std::string("'" VISTREL_CMAKE_COMMAND "' --install '" VISTREL_BUILD_DIR "' --prefix '") + staged + "'",
            &status);
        // Both names lie in the same new folder, so the rename stays on one file system. After a
        // failed install the rename is not tried.
        sInstalled = status == 0 && rename(staged.c_str(), (sFolder + "/moved").c_str()) == 0;
        sPrefix = sFolder + "/moved";
    }

    static void TearDownTestSuite() { std::filesystem::remove_all(sFolder); }

    // A failed assertion here keeps the test body from running, so each test reports the install
    // log instead of failing on missing files.
    void SetUp() override { ASSERT_TRUE(sInstalled) << "cmake --install failed:\n" << sInstallLog; }

    // Static, because SetUpTestSuite fills these before any test object exists and the tests share
    // the one installation.
    static std::string sFolder, sPrefix, sInstallLog;
    static bool sInstalled;
};

std::string InstallDesktopTest::sFolder, InstallDesktopTest::sPrefix, InstallDesktopTest::sInstallLog;
bool InstallDesktopTest::sInstalled = false;

// The process whose window this is, from the desktop's _NET_WM_PID.
pid_t WindowProcess(DesktopSession& session, const XWindow& window)
{
    // atoi ignores the trailing newline and gives 0 when the output holds no number. Callers must
    // check for that before kill, since process 0 there means the caller's whole process group.
    return pid_t(atoi(session.XDoTool("getwindowpid " + window.id).c_str()));
}

}  // namespace

TEST_F(InstallDesktopTest, InstallsTheDesktopEntryIconsAndManPage)
{
    std::string entry = sPrefix + "/share/applications/vistrel.desktop";
    int status = -1;
    std::string complaints = Output("desktop-file-validate '" + entry + "'", &status);
    EXPECT_EQ(0, status) << complaints;
    // The validator can print warnings or hints and still exit with 0, so its output has to be
    // empty too.
    EXPECT_EQ("", complaints);
    std::string text = Contents(entry);
    // The newlines on both sides make this match a whole line, not the start of a longer command.
    EXPECT_NE(std::string::npos, text.find("\nExec=vistrel %F\n")) << text;
    for (const char* type : {"image/png;", "image/jpeg;", "image/gif;", "image/bmp;", "image/tiff;", "image/webp;"})
        EXPECT_NE(std::string::npos, text.find(type)) << "the entry does not offer to open " << type;

    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        std::string icon =
            sPrefix + "/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/vistrel.png";
        std::unique_ptr<BBitmap> picture(DecodePicture(icon));
        ASSERT_NE(nullptr, picture) << icon << " is missing or not a picture";
        // BRect edges are inclusive: the 16x16 icon has bounds from 0 to 15.
        EXPECT_EQ(BRect(0, 0, size - 1, size - 1), picture->Bounds()) << icon;
    }
    EXPECT_TRUE(Exists(sPrefix + "/share/icons/hicolor/scalable/apps/vistrel.svg"));

    // The man page names every option of the usage text, with its meaning.
    std::string page = Contents(sPrefix + "/share/man/man1/vistrel.1");
    std::string usage = Output("VISTREL_DISPLAY=headless '" + sPrefix + "/bin/vistrel' --help", &status);
    EXPECT_EQ(0, status);
    std::istringstream lines(usage);
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
        char option[8], meaning[64];
        // A line "  -s some words" gives option "s" and meaning "some words", and the page must
        // then hold ".B \-s" with "some words" starting the next line. Lines without both parts
        // are skipped. The widths leave room for the terminating zero, and a meaning over 63
        // characters is compared by its first 63.
        if (sscanf(line.c_str(), "  -%7s %63[^\n]", option, meaning) != 2)
            continue;
        options++;
        EXPECT_NE(std::string::npos, page.find(std::string(".B \\-") + option + "\n" + meaning))
            << "the man page does not describe -" << option << " as \"" << meaning << "\"";
    }
    // Without this count, usage text that no longer parses would pass with nothing compared.
    EXPECT_EQ(3, options) << usage;
    for (const char* setting : {"TRANSLATORS", "LIBRARY_PATH", "VISTREL_DISPLAY", "VISTREL_SCREEN_DEPTH"})
        EXPECT_NE(std::string::npos, page.find(setting)) << "the man page does not explain " << setting;
    int manStatus = -1;
    std::string warnings =
        Output("man --warnings -l '" + sPrefix + "/share/man/man1/vistrel.1' >/dev/null", &manStatus);
    EXPECT_EQ("", warnings);
}

// The install leaves the desktop's caches up to date, so xdg-mime and xdg-open know
// Vistrel for pictures in the prefix at once and a user can make it the default.
TEST_F(InstallDesktopTest, TheDesktopKnowsVistrelForPicturesAfterTheInstall)
{
    int status = -1;
    Output("command -v xdg-mime", &status);
    if (status != 0)
        GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
    std::string cache = Contents(sPrefix + "/share/applications/mimeinfo.cache");
    EXPECT_NE(std::string::npos, cache.find("\nimage/png=vistrel.desktop;")) << "no MIME cache lists Vistrel:\n"
                                                                             << cache;
    EXPECT_TRUE(Exists(sPrefix + "/share/icons/hicolor/icon-theme.cache")) << "the icon cache was not made";

    // Only the prefix's data and a configuration of this test's own.
    std::string config = sFolder + "/config";
    std::filesystem::create_directories(config);
    std::string environment = "env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION XDG_DATA_HOME='" + sPrefix
                              + "/share' XDG_DATA_DIRS='" + sFolder + "/none' XDG_CONFIG_HOME='" + config + "' ";
    // Nothing has been written to the configuration yet, so this answer must come from the
    // installed data. The query after "xdg-mime default" checks the user's recorded choice.
    EXPECT_EQ("vistrel.desktop\n", Output(environment + "xdg-mime query default image/png", &status))
        << "xdg-mime does not find Vistrel from the installed entry";
    Output(environment + "xdg-mime default vistrel.desktop image/png", &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ("vistrel.desktop\n", Output(environment + "xdg-mime query default image/png", &status));
    EXPECT_EQ(0, status);
}

TEST_F(InstallDesktopTest, OpenWithLaunchesTheInstalledProgramOnTheFiles)
{
    std::string missing;
    if (!ToolsPresent(&missing))
        GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
    int status = -1;
    Output("command -v gio", &status);
    if (status != 0)
        GTEST_SKIP() << "gio (libglib2.0-bin) is not installed; it launches desktop entries as a desktop does";
    DesktopSession session;
    ASSERT_TRUE(session.StartServer(1024, 768)) << "Xvfb did not start";
    std::string first = session.Folder() + "/holiday.png";
    std::string second = session.Folder() + "/garden.png";
    std::unique_ptr<BBitmap> picture(WriteGradientPng(first, 60, 40, 10));
    std::unique_ptr<BBitmap> other(WriteGradientPng(second, 150, 110, 100));
    ASSERT_TRUE(picture && other);

    // The desktop finds the program on PATH, as Exec=vistrel asks.
    LaunchedProgram launcher;
    // The prefix comes first, so its program wins over another vistrel on PATH.
    std::string path = "PATH=" + sPrefix + "/bin:" + getenv("PATH");
    ASSERT_TRUE(launcher.Start(session, "gio",
                               {"launch", sPrefix + "/share/applications/vistrel.desktop", first, second},
                               {path, "XDG_DATA_DIRS=" + sPrefix + "/share"}, session.Folder() + "/gio.log"));
    EXPECT_EQ(0, launcher.WaitForEnd(10)) << Contents(session.Folder() + "/gio.log");

    XWindow window, otherWindow;
    ASSERT_TRUE(session.WaitForWindow("holiday.png", &window)) << "the launched program opened no window";
    EXPECT_TRUE(session.WaitForWindow("garden.png", &otherWindow)) << "the second file did not open";
    // What the first window cannot cover of the second, whichever came up first.
    BRect uncovered(window.frame.right - otherWindow.frame.left + 1, window.frame.bottom - otherWindow.frame.top + 1,
                    149, 109);
    // The rectangle is in the second picture's own coordinates. With the first window's right edge
    // at 259 and the second's left at 200, it starts at column 259 - 200 + 1 = 60 and runs to the
    // last column, 149; rows work the same way up to 109.
    EXPECT_TRUE(WaitUntilPartShown(session, other.get(), otherWindow.frame.LeftTop(), uncovered));
    KeepScreenshot(session, "installed-open-with");

    pid_t program = WindowProcess(session, window);
    ASSERT_GT(program, 0);
    // The kernel lists each mapped file here by its full path, including libraries loaded while
    // the program runs.
    std::string maps = Contents("/proc/" + std::to_string(program) + "/maps");
    EXPECT_NE(std::string::npos, maps.find(sPrefix + "/bin/vistrel")) << "not the installed program";
    EXPECT_NE(std::string::npos, maps.find(sPrefix + "/lib/libvistrel-interface.so"));
    EXPECT_NE(std::string::npos, maps.find(sPrefix + "/lib/libimagemanip.so")) << "the add-on library is not loaded";
    EXPECT_NE(std::string::npos, maps.find(sPrefix + "/lib/vistrel/translators/PNGTranslator.so"));
    // This would also hold for an empty text; the searches above show that the map was read. The
    // slash keeps a folder whose name merely begins like the build folder's from matching.
    EXPECT_EQ(std::string::npos, maps.find(VISTREL_BUILD_DIR "/")) << "the installed program uses the build folder";

    KeyTo(session, otherWindow, "Escape");
    ASSERT_TRUE(session.WaitForWindowGone("garden.png"));
    KeyTo(session, window, "Escape");
    bool ended = false;
    // gio started the program, so it is no child to wait for here. Signal 0 delivers nothing and
    // only tells whether the process exists; it is asked every 50 ms for up to 10 s.
    for (bigtime_t end = system_time() + 10000000; !ended && system_time() < end; snooze(50000))
        ended = kill(program, 0) != 0;
    EXPECT_TRUE(ended) << "the program did not end with its last window";
    // Keeps a program that did not end from outliving the test.
    if (!ended)
        kill(program, SIGKILL);
}
