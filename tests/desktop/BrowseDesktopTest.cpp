// Browsing a folder with real keys and buttons, bare and under openbox: `n` and `p`
// (and the mouse's side buttons) walk a folder of mixed formats in natural order in
// the same window, wrapping and passing over a file that is no picture; Delete,
// once confirmed, puts the picture into the trash with its .trashinfo.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "DesktopSession.h"
#include "OS.h"
#include "ScrollBar.h"

using namespace desktop;

namespace {

struct FolderPicture {
    const char* name;
    uint32 type;
    int32 width;
    int32 height;
};

// In natural order: img2 before Img3 before img10, whatever their case; the text
// file sorts among them and is passed over.
const FolderPicture kFolder[] = {
    {"img10.ppm", 'PPM ', 90, 60},
    {"img2.png", 'PNG ', 120, 80},
    {"Img3.jpg", 'JPEG', 100, 70},
};

class BrowseDesktopTest : public EachDesktopTest {
protected:
    void SetUp() override
    {
        EachDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        folder = session.Folder() + "/pictures";
        ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
        for (const FolderPicture& picture : kFolder) {
            std::unique_ptr<BBitmap> bitmap(test::MakeGradient(picture.width, picture.height, picture.width));
            ASSERT_TRUE(EncodePicture(bitmap.get(), picture.type, folder + "/" + picture.name));
        }
        std::ofstream(folder + "/img2b notes.txt") << "a note, not a picture";
    }

    // The program with a trash of its own on the pictures' file system.
    void Open(const std::string& name)
    {
        ASSERT_TRUE(program.Start(session, VISTREL_BUILD_DIR "/bin/vistrel", {folder + "/" + name},
                                  {"XDG_DATA_HOME=" + session.Folder() + "/data"}, session.Folder() + "/vistrel.log"));
        ASSERT_TRUE(session.WaitForWindow(name, &window, 30)) << "the picture did not open";
        ASSERT_TRUE(WaitUntilBarsShown(session, window, 30));
    }

    // The same window, now showing `name`, sized to it.
    void ExpectShown(const std::string& name, int32 width)
    {
        XWindow shown;
        ASSERT_TRUE(session.WaitForWindow(name, &shown, 15)) << "not shown: " << name;
        EXPECT_EQ(window.id, shown.id) << name << " opened in another window";
        bigtime_t deadline = system_time() + 5000000;
        while (system_time() < deadline) {
            ASSERT_TRUE(session.ReadGeometry(window.id, &shown));
            if (int32(shown.frame.Width()) + 1 == width + int32(B_V_SCROLL_BAR_WIDTH) + 1)
                break;
            snooze(100000);
        }
        EXPECT_EQ(width + int32(B_V_SCROLL_BAR_WIDTH) + 1, int32(shown.frame.Width()) + 1) << name;
        window.frame = shown.frame;
    }

    std::string folder;
    XWindow window;
    LaunchedProgram program;
};

TEST_P(BrowseDesktopTest, NextAndPreviousWalkTheFolderInNaturalOrderAndWrap)
{
    Open("img2.png");
    struct Step {
        const char* keys;
        const char* shown;
        int32 width;
    };
    const Step steps[] = {
        {"n", "Img3.jpg", 100}, {"n", "img10.ppm", 90}, {"n", "img2.png", 120},
        {"p", "img10.ppm", 90}, {"p", "Img3.jpg", 100},
    };
    for (const Step& step : steps) {
        KeyTo(session, window, step.keys);
        ExpectShown(step.shown, step.width);
    }

    // The side buttons: 9 is forward, 8 back.
    BPoint inside = window.frame.LeftTop() + BPoint(10, 10);
    session.XDoTool("mousemove " + std::to_string(int(inside.x)) + " " + std::to_string(int(inside.y)) + " click 9");
    ExpectShown("img10.ppm", 90);
    session.XDoTool("click 8");
    ExpectShown("Img3.jpg", 100);
    // Neither opened the menu.
    EXPECT_EQ(1, CountProgramWindows(session));
    KeepScreenshot(session, std::string("browse-") + DesktopName(GetParam()));

    KeyTo(session, window, "Escape");
    EXPECT_EQ(0, program.WaitForEnd(10));
}

TEST_P(BrowseDesktopTest, DeletePutsThePictureIntoTheTrashAndShowsTheNext)
{
    Open("img2.png");
    KeyTo(session, window, "Delete");
    XWindow question;
    ASSERT_TRUE(WaitForDialogWindow(session, &question));
    KeyTo(session, question, "Return");
    ExpectShown("Img3.jpg", 100);

    EXPECT_NE(0, access((folder + "/img2.png").c_str(), F_OK));
    std::string trash = session.Folder() + "/data/Trash";
    EXPECT_EQ(0, access((trash + "/files/img2.png").c_str(), F_OK));
    std::ifstream info(trash + "/info/img2.png.trashinfo");
    std::string contents((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, contents.find("[Trash Info]")) << contents;
    EXPECT_NE(std::string::npos, contents.find("img2.png")) << contents;

    KeyTo(session, window, "Escape");
    EXPECT_EQ(0, program.WaitForEnd(10));
}

INSTANTIATE_TEST_SUITE_P(Desktops, BrowseDesktopTest, ::testing::Values(Desktop::kBare, Desktop::kOpenbox),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return DesktopName(info.param); });

}  // namespace
