// Delete's question and its outcome: the question names the file, Move puts the file
// into the trash, and a file the trash refuses stays, with an alert that says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Alert.h"
#include "Button.h"
#include "Errors.h"
#include "PictureTrash.h"
#include "WindowTestSupport.h"

namespace {

class PictureTrashTest : public wintest::ImageWindowTest {
protected:
    // GLib reads XDG_DATA_HOME once a process; the trash shares the files' file system.
    static void SetUpTestSuite() { setenv("XDG_DATA_HOME", (wintest::TempFolder() + "/data").c_str(), 1); }

    static std::string TrashFolder() { return wintest::TempFolder() + "/data/Trash"; }
};

TEST_F(PictureTrashTest, QuestionNamesTheFileAndDefaultsToMoving)
{
    BAlert* alert = PictureTrash::MakeQuestion("holiday 3.jpg");
    EXPECT_NE(std::string(alert->Text()).find("\xE2\x80\x9Choliday 3.jpg\xE2\x80\x9D"), std::string::npos);
    ASSERT_EQ(alert->CountButtons(), 2);
    EXPECT_STREQ(alert->ButtonAt(PictureTrash::kCancelButton)->Label(), "Cancel");
    EXPECT_STREQ(alert->ButtonAt(PictureTrash::kMoveButton)->Label(), "Move to Trash");
    EXPECT_EQ(alert->Shortcut(PictureTrash::kCancelButton), B_ESCAPE);
    EXPECT_EQ(alert->Type(), B_WARNING_ALERT);
    delete alert;

    // A name that is not UTF-8 is shown, not passed on as bytes.
    BAlert* odd = PictureTrash::MakeQuestion("bad\xFFname.png");
    EXPECT_NE(std::string(odd->Text()).find("bad\xEF\xBF\xBDname.png"), std::string::npos);
    delete odd;
}

TEST_F(PictureTrashTest, MoveSendsTheFileToTheTrash)
{
    std::string path = wintest::WriteBytes("to be trashed.png", "bytes");
    EXPECT_EQ(PictureTrash::Move(path.c_str(), "to be trashed.png"), B_OK);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(TrashFolder() + "/files/to be trashed.png"));
    EXPECT_TRUE(std::filesystem::exists(TrashFolder() + "/info/to be trashed.png.trashinfo"));
    EXPECT_EQ(wintest::CountAlerts(), 0);
}

TEST_F(PictureTrashTest, RefusedFileStaysAndTheAlertSaysSo)
{
    std::string path = "/dev/shm/vistrel-picture-trash-" + std::to_string(getpid()) + ".png";
    if (!std::filesystem::exists("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm here";
    {
        std::ofstream(path) << "kept";
    }
    status_t status = PictureTrash::Move(path.c_str(), "kept.png");
    bool stayed = std::filesystem::exists(path);
    unlink(path.c_str());
    EXPECT_NE(status, B_OK);
    EXPECT_TRUE(stayed);
    BAlert* alert = wintest::WaitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(std::string(alert->Text()).rfind("\xE2\x80\x9Ckept.png\xE2\x80\x9D could not be moved to the Trash.", 0),
              0u)
        << alert->Text();
    alert->PostMessage(B_QUIT_REQUESTED);
}

}  // namespace
