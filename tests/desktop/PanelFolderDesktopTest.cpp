// The open panel remembers its folder across runs, bare and under openbox: the
// first run starts in the home folder (where the desktop starts programs), the user
// goes into a folder and opens a picture there; the next run's panel starts in that
// folder, so the same keys open a picture of it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "Bitmap.h"
#include "DesktopScenario.h"

using namespace desktop;

namespace {

class PanelFolderDesktopTest : public EachDesktopTest {
protected:
    void SetUp() override
    {
        EachDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        home = session.Folder() + "/home";
        ASSERT_EQ(0, mkdir(home.c_str(), 0755));
        ASSERT_EQ(0, mkdir((home + "/trip").c_str(), 0755));
        setenv("HOME", home.c_str(), 1);
        ASSERT_NE(nullptr, WriteGradientPng(home + "/trip/coast.png", 120, 90, 10));
        ASSERT_NE(nullptr, WriteGradientPng(home + "/trip/dunes.png", 130, 80, 50));
    }

    // Starts the program without a picture and waits for its open panel.
    bool StartWithPanel(LaunchedProgram* program, XWindow* panel, const char* log)
    {
        return program->Start(session, VISTREL_BUILD_DIR "/bin/vistrel", {}, {}, session.Folder() + "/" + log)
               && session.WaitForWindow("Open", panel);
    }

    // Types a name's first letter and Enter in the panel until that picture opens: on
    // a loaded machine the panel may not have listed its folder yet when the keys come.
    bool OpenByTyping(const XWindow& panel, const std::string& keys, const char* title)
    {
        for (int attempt = 0; attempt < 3; attempt++) {
            KeyTo(session, panel, keys);
            if (session.WaitForWindow(title, &shown, 4))
                return true;
            // Past the type-ahead's pause, so that the letter starts a new name.
            snooze(1300000);
        }
        return false;
    }

    void CloseAndEnd(LaunchedProgram* program)
    {
        KeyTo(session, shown, "Escape");
        EXPECT_EQ(0, program->WaitForEnd(10)) << "the program did not end with its last window";
    }

    XWindow shown;
    std::string home;
};

TEST_P(PanelFolderDesktopTest, NextRunStartsWhereAPictureWasLastOpened)
{
    LaunchedProgram first;
    XWindow panel;
    ASSERT_TRUE(StartWithPanel(&first, &panel, "first.log")) << "no open panel";
    snooze(1000000);
    // Type-ahead picks the folder "trip"; Enter goes into it; then coast.png opens.
    KeyTo(session, panel, "t Return");
    snooze(1300000);
    ASSERT_TRUE(OpenByTyping(panel, "c Return", "coast.png")) << "coast.png did not open";
    CloseAndEnd(&first);
    std::ifstream state(session.Folder() + "/state/vistrel/panel-folder");
    std::string remembered;
    std::getline(state, remembered);
    EXPECT_EQ(home + "/trip", remembered);

    LaunchedProgram second;
    ASSERT_TRUE(StartWithPanel(&second, &panel, "second.log")) << "no open panel on the next run";
    snooze(1000000);
    KeepScreenshot(session, std::string("panel-remembered-folder-") + DesktopName(GetParam()));
    // In the home folder "d" would pick nothing; in "trip" it picks dunes.png.
    ASSERT_TRUE(OpenByTyping(panel, "d Return", "dunes.png")) << "the panel did not start in the folder used last";
    CloseAndEnd(&second);
}

INSTANTIATE_TEST_SUITE_P(Desktops, PanelFolderDesktopTest, ::testing::Values(Desktop::kBare, Desktop::kOpenbox),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return DesktopName(info.param); });

}  // namespace
