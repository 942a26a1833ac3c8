// The application shell, running its own loop on the headless screen: the command
// line and its usage text, slideshows, the quit rule and the About box.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <thread>

#include "Alert.h"
#include "Application.h"
#include "InterfaceDefs.h"
#include "ListView.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MyApplication.h"
#include "MyWindow.h"
#include "TempFolder.h"
#include "ViewerSettings.h"
#include "WindowTestSupport.h"

using namespace wintest;

namespace {

// Tests hand Start() the command line, then act on the windows through HeadlessDisplay or post
// messages to be_app. The program's end is seen through WaitForEnd(), and its staying alive
// through the ended flag.
class ApplicationTest : public RunningApplicationTest {
protected:
    // The image window with this title once it shows, or nullptr.
    MyWindow* WaitForTitled(const std::string& title)
    {
        // The lambda runs on each poll and stores its hit here, so a timeout leaves nullptr. The
        // first visible match wins, which is why pictures opened together need different names.
        MyWindow* found = nullptr;
        WaitUntil([&] {
            for (MyWindow* window : ImageWindows()) {
                HeadlessWindowInfo info = InfoOf(window);
                if (info.visible && info.title == title) {
                    found = window;
                    return true;
                }
            }
            return false;
        });
        // Waiting for idle lets callers use the window at once, but it makes this helper unfit for
        // a test that needs the window while it is still loading.
        if (found != nullptr)
            WaitUntilIdle(found);
        return found;
    }

    std::string Picture(const std::string& name) { return WritePNG(name, MakePicture(30, 20).get()); }
};

// Runs the built program as a process of its own and collects its standard output only. The
// arguments pass through the shell unquoted, so they must hold no spaces or shell characters.
// exitStatus receives the wait status from pclose: 0 for a normal exit with code 0, but 256 for
// exit code 1.
std::string RunProgram(const std::string& arguments, int* exitStatus)
{
    std::string command = "VISTREL_DISPLAY=headless " + std::string(VISTREL_BUILD_DIR) + "/bin/vistrel " + arguments;
    FILE* output = popen(command.c_str(), "r");
    std::string text;
    char buffer[256];
    size_t got;
    // fread returns 0 at the end of the output, that is, once the writing side has closed. Text
    // longer than the buffer arrives in several rounds.
    while ((got = fread(buffer, 1, sizeof(buffer), output)) > 0)
        text.append(buffer, got);
    *exitStatus = pclose(output);
    return text;
}

}  // namespace

TEST_F(ApplicationTest, HelpPrintsTheUsageTextExactlyAndEnds)
{
    const char* const usage =
        "Usage: Vistrel [OPTION]... [PATH]...\n\n  -d   no dithering\n  -s   slideshow mode\n"
        "  -a   ask translator for 8-bit\n";
    // Starting from -1 keeps a status that was never set from passing as success.
    int status = -1;
    EXPECT_EQ(usage, RunProgram("--help", &status));
    EXPECT_EQ(0, status);
    // Here --help stands after an option and a valid path and before another option, and must
    // still win over all of them.
    std::string path = Picture("before-help.png");
    EXPECT_EQ(usage, RunProgram("-s " + path + " --help -a", &status));
    EXPECT_EQ(0, status);
}

TEST_F(ApplicationTest, HelpOpensNothingNotEvenThePathsBeforeIt)
{
    Start({Picture("a.png"), "--help", Picture("b.png")});
    ASSERT_TRUE(WaitForEnd()) << "the program did not end";
    EXPECT_EQ(0, MyWindow::WindowCount);
    // WindowCount covers the image windows; CountWindows would also reveal an alert or a panel.
    EXPECT_EQ(0, be_app->CountWindows());
}

TEST_F(ApplicationTest, OptionsSwitchOnWhereverTheyStand)
{
    std::string path = Picture("options.png");
    // The options follow the path and still count. One window in the end shows that none of the
    // three was taken for a file name.
    Start({path, "-d", "-m", "-a"});
    ASSERT_NE(nullptr, WaitForTitled("options.png"));
    EXPECT_TRUE(app->noDithering);
    EXPECT_TRUE(app->askFor8Bit);
    EXPECT_FALSE(app->slideshowMode);
    EXPECT_EQ(1, MyWindow::WindowCount);
}

TEST_F(ApplicationTest, AnArgumentThatOnlyStartsWithAnOptionIsAPath)
{
    // The text begins like the option -m but goes on, so the whole argument is treated as a file
    // name, and the alert must quote it in full.
    Start({"-mx"});
    BAlert* alert = WaitForAlert();
    ASSERT_NE(nullptr, alert);
    EXPECT_STREQ("Vistrel could not load bitmap from '-mx'.", alert->Text());
    ASSERT_TRUE(WaitForShown(alert));
    ASSERT_EQ(B_OK, HeadlessDisplay::Activate(alert));
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\n"));
    // The failed window closes, and with it the program.
    EXPECT_TRUE(WaitForEnd());
}

TEST_F(ApplicationTest, PathsOpenCascadedAndClosingTheLastWindowEndsTheProgram)
{
    Start({Picture("first.png"), Picture("second.png")});
    MyWindow* first = WaitForTitled("first.png");
    MyWindow* second = WaitForTitled("second.png");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(BPoint(80, 26), InfoOf(first).frame.LeftTop());
    // Each further window is set 25 pixels right and down: 80 + 25 = 105 and 26 + 25 = 51. The
    // frames also show that the windows open in command line order.
    EXPECT_EQ(BPoint(105, 51), InfoOf(second).frame.LeftTop());

    ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(first));
    ASSERT_TRUE(WaitUntil([] { return MyWindow::WindowCount == 1; }));
    // Nothing signals that a program has not ended, so the test gives it 100 ms to end wrongly
    // before it reads the flag.
    snooze(100000);
    EXPECT_FALSE(ended);
    ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(second));
    EXPECT_TRUE(WaitForEnd()) << "the program did not end with its last window";
}

TEST_F(ApplicationTest, ASlideshowOpensOnePictureAtATimeAndEndsAfterTheLast)
{
    Start({"-s", Picture("one.png"), Picture("two.png"), Picture("three.png")});
    // Each round closes its window, and that close is what brings up the next picture; the close
    // in the last round has none left and ends the program.
    for (const char* name : {"one.png", "two.png", "three.png"}) {
        SCOPED_TRACE(name);
        MyWindow* window = WaitForTitled(name);
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(1, MyWindow::WindowCount);
        // The window before has gone: one picture at a time.
        EXPECT_TRUE(WaitUntil([] { return ImageWindows().size() == 1; }));
        ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(window));
    }
    EXPECT_TRUE(WaitForEnd()) << "the program did not end after the playlist";
}

TEST_F(ApplicationTest, ClosingAClipMovesTheSlideshowOn)
{
    Start({"-s", Picture("slide.png"), Picture("next.png")});
    MyWindow* slide = WaitForTitled("slide.png");
    ASSERT_NE(nullptr, slide);
    BMessage clip(MSG_TAKE_CLIP);
    // Inclusive edges make this a clip of 10 by 10 pixels. It opens as a window titled "Clip"
    // while the slide stays open.
    clip.AddRect("rect", BRect(0, 0, 9, 9));
    slide->PostMessage(&clip);
    MyWindow* clipWindow = WaitForTitled("Clip");
    ASSERT_NE(nullptr, clipWindow);
    ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(clipWindow));
    EXPECT_NE(nullptr, WaitForTitled("next.png"));
    // The two are slide.png, which was never closed, and next.png, which the clip's closing
    // brought up.
    EXPECT_EQ(2, MyWindow::WindowCount);
}

TEST_F(ApplicationTest, FilesDroppedOnAWindowOpenInWindowsOfTheirOwn)
{
    // This file is not on the command line, so a window with its title can only come from the
    // drop. A count of two then shows that the target kept its own window.
    std::string dropped = Picture("dropped.png");
    Start({Picture("target.png")});
    MyWindow* target = WaitForTitled("target.png");
    ASSERT_NE(nullptr, target);
    ASSERT_EQ(B_OK, HeadlessDisplay::DropFiles(target, {dropped}));
    EXPECT_NE(nullptr, WaitForTitled("dropped.png"));
    EXPECT_EQ(2, MyWindow::WindowCount);
}

TEST_F(ApplicationTest, AQuitRefusedByALoadingWindowKeepsTheProgramRunning)
{
    Start({WriteStaged("busy.staged", "hold", 40, 30, 5)});
    // WaitForTitled would wait until the window is idle, and the quit request has to arrive while
    // the file is still loading.
    MyWindow* window = WaitForImageWindow(0);
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForShown(window));
    be_app->PostMessage(B_QUIT_REQUESTED);
    // Once the load is over the refused request must not be carried out late, so the program is
    // watched for another 100 ms. Closing the window by hand then works and ends it.
    ASSERT_TRUE(WaitUntilIdle(window));
    snooze(100000);
    EXPECT_FALSE(ended);
    EXPECT_EQ(1, MyWindow::WindowCount);
    ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(window));
    EXPECT_TRUE(WaitForEnd());
}

TEST_F(ApplicationTest, TheAboutBoxIsAnInformationAlert)
{
    Start({Picture("about.png")});
    ASSERT_NE(nullptr, WaitForTitled("about.png"));
    be_app->PostMessage(B_ABOUT_REQUESTED);
    BAlert* alert = WaitForAlert();
    ASSERT_NE(nullptr, alert);
    EXPECT_EQ(B_INFO_ALERT, alert->Type());
    EXPECT_EQ(1, alert->CountButtons());
    EXPECT_STREQ("About", alert->Title());
    EXPECT_NE(nullptr, strstr(alert->Text(), "Vistrel"));
    EXPECT_NE(nullptr, strstr(alert->Text(), "Freeware"));
}

TEST_F(ApplicationTest, EveryTranslatorSettingsRequestOpensOneMoreWindow)
{
    Start({Picture("settings.png")});
    ASSERT_NE(nullptr, WaitForTitled("settings.png"));
    // Counts by title over all windows of the display, since these are not image windows. Two
    // requests posted back to back must give two windows, not one that is reused.
    auto count = [] {
        int32 windows = 0;
        for (BWindow* window : HeadlessDisplay::Windows()) {
            if (InfoOf(window).title == "Translator Settings")
                windows++;
        }
        return windows;
    };
    be_app->PostMessage(MSG_TRANSLATOR_SETTINGS);
    be_app->PostMessage(MSG_TRANSLATOR_SETTINGS);
    EXPECT_TRUE(WaitUntil([&] { return count() == 2; }));
}

TEST_F(ApplicationTest, TheFitDefaultIsSavedEachTimeItChanges)
{
    Start({Picture("fit-default.png")});
    ASSERT_NE(nullptr, WaitForTitled("fit-default.png"));
    // With any earlier settings file gone, what saved() reads after a change has to come from the
    // running program.
    std::remove(ViewerSettingsPath().c_str());
    bool startedWith = app->fitLargePictures;
    auto saved = [] { return LoadViewerSettings().fitLargePictures; };
    be_app->PostMessage(MSG_TOGGLE_FIT_DEFAULT);
    // The starting value may be either one, so each toggle is judged against it. The message is
    // handled in the application's loop, so the flag and the file are polled together; the second
    // toggle must bring both back.
    EXPECT_TRUE(WaitUntil([&] { return app->fitLargePictures != startedWith && saved() != startedWith; }));
    be_app->PostMessage(MSG_TOGGLE_FIT_DEFAULT);
    EXPECT_TRUE(WaitUntil([&] { return app->fitLargePictures == startedWith && saved() == startedWith; }));
}

// #pragma mark - the open panel

namespace {

// Adds a home folder with three known pictures for the open panel. Choose() relies on their order:
// a.png, b.png and c.png are expected at entries 0, 1 and 2 of the panel's list.
class OpenPanelTest : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // The open panel starts in the home folder (for a program started in the root
        // folder, with no folder remembered): one that holds the pictures.
        std::string folder = std::string("home-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The test's name is part of the path, so the panel never lists pictures left by another
        // test. The variables are set before Start(), so the program finds them in place when it
        // begins.
        std::string home = TempFolder() + "/" + folder;
        mkdir(home.c_str(), 0755);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
        inRoot.reset(new test::CurrentFolder("/"));
        for (const char* name : {"a.png", "b.png", "c.png"})
            WritePNG(folder + "/" + name, MakePicture(30, 20).get());
    }

    // Returns nullptr both when the panel never shows and when its entries do not arrive in time,
    // so one check by the caller covers both.
    BWindow* WaitForPanel()
    {
        BWindow* panel = nullptr;
        WaitUntil([&] {
            panel = HeadlessDisplay::FindWindow("Open");
            return panel != nullptr && InfoOf(panel).visible;
        });
        // The panel reads its folder after it shows; wait for the pictures' entries.
        if (panel != nullptr && !WaitUntil([&] { return CountListed(panel) >= 3; }))
            return nullptr;
        return panel;
    }

    // The index of the panel list's n-th selected entry, or -1.
    static int32 SelectedEntry(BWindow* panel, int32 n)
    {
        // CurrentSelection(n) counts from 0 and gives a negative value when fewer than n + 1
        // entries are selected. The -1 also stands if the panel cannot be locked or holds no list.
        int32 selected = -1;
        ForEachList(panel, [&](BListView* list) { selected = list->CurrentSelection(n); });
        return selected;
    }

    static int32 CountListed(BWindow* panel)
    {
        // Takes the longest list found in the panel; 0 means no list, an empty one, or a panel
        // that could not be locked.
        int32 most = 0;
        ForEachList(panel, [&](BListView* list) { most = std::max(most, list->CountItems()); });
        return most;
    }

    template <class Action>
    static void ForEachList(BWindow* panel, const Action& action)
    {
        // If the lock fails the action is never called, and the callers' starting values stand.
        // The lock is held for the whole walk, so an action must not wait for the panel's own
        // thread.
        if (!panel->Lock())
            return;
        std::vector<BView*> views;
        for (int32 i = 0; i < panel->CountChildren(); i++)
            views.push_back(panel->ChildAt(i));
        // Walks the view tree with a stack instead of recursion, so a list is found however deeply
        // it is nested. A list's own children are visited too.
        while (!views.empty()) {
            BView* view = views.back();
            views.pop_back();
            if (BListView* list = dynamic_cast<BListView*>(view))
                action(list);
            for (int32 i = 0; i < view->CountChildren(); i++)
                views.push_back(view->ChildAt(i));
        }
        panel->Unlock();
    }

    // Chooses `count` files from a.png on, as the user does with the keyboard.
    void Choose(BWindow* panel, int count)
    {
        ASSERT_EQ(B_OK, HeadlessDisplay::Activate(panel));
        ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("a"));
        // 0x1f is the down arrow; with Shift it extends the selection by one entry. For a count of
        // 2 it is typed once, which selects a.png and b.png.
        for (int i = 1; i < count; i++)
            ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1f", B_SHIFT_KEY));
        // For a count of 2 this waits until the second selected entry is entry 1. Enter typed any
        // earlier could open fewer files than asked for.
        ASSERT_TRUE(WaitUntil([&] { return SelectedEntry(panel, count - 1) == count - 1; }));
        ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(panel));
        ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\n"));
    }

    // Kept as a member because a local object would be destroyed at the end of SetUp, before the
    // program starts.
    std::unique_ptr<test::CurrentFolder> inRoot;
};

}  // namespace

TEST_F(OpenPanelTest, WithoutPathsThePanelShowsAndItsFilesPlayAsASlideshow)
{
    Start({"-s"});
    BWindow* panel = WaitForPanel();
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(0, MyWindow::WindowCount);
    Choose(panel, 2);
    MyWindow* first = WaitForTitled("a.png");
    ASSERT_NE(nullptr, first);
    // The panel hides after the files are chosen, and the quit rule is put to the test at that
    // moment: the open picture must keep the program alive.
    EXPECT_TRUE(WaitUntil([&] { return !InfoOf(panel).visible; }));
    snooze(100000);
    EXPECT_FALSE(ended) << "hiding the panel with a window open ended the program";
    EXPECT_EQ(1, MyWindow::WindowCount);

    ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(first));
    MyWindow* second = WaitForTitled("b.png");
    ASSERT_NE(nullptr, second);
    ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(second));
    EXPECT_TRUE(WaitForEnd()) << "the program did not end after the chosen files";
}

TEST_F(OpenPanelTest, ClosingTheLastWindowWhileThePanelShowsEndsNothingUntilThePanelHides)
{
    Start({Picture("open.png")});
    MyWindow* window = WaitForTitled("open.png");
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(nullptr, HeadlessDisplay::FindWindow("Open")) << "the panel shows although a path was given";

    ASSERT_EQ(B_OK, HeadlessDisplay::Activate(window));
    // Command-O reaches the panel through the image window, so that window has to be active. The
    // panel must be showing before the window closes, or the program would rightly end there.
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("o", B_COMMAND_KEY));
    BWindow* panel = WaitForPanel();
    ASSERT_NE(nullptr, panel);
    ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(window));
    ASSERT_TRUE(WaitUntil([] { return MyWindow::WindowCount == 0; }));
    snooze(100000);
    EXPECT_FALSE(ended) << "the program ended while its open panel showed";

    ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(panel));
    EXPECT_TRUE(WaitForEnd()) << "hiding the panel with no window open did not end the program";
}

TEST_F(OpenPanelTest, FilesChosenWhileWindowsAreOpenAddWindows)
{
    Start({Picture("open.png")});
    MyWindow* window = WaitForTitled("open.png");
    ASSERT_NE(nullptr, window);
    be_app->PostMessage(MSG_SHOW_OPEN_PANEL);
    BWindow* panel = WaitForPanel();
    ASSERT_NE(nullptr, panel);
    Choose(panel, 3);
    for (const char* name : {"a.png", "b.png", "c.png"})
        EXPECT_NE(nullptr, WaitForTitled(name)) << name;
    // The window of open.png plus one for each of the three files: without -s they all open at
    // once, and none replaces the picture already shown.
    EXPECT_EQ(4, MyWindow::WindowCount);
}
