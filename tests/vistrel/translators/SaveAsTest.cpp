// Save As on the headless screen, from the image window's command to the file: the
// Select Format window and the save panel worked with real clicks and keys, the file
// written by the chosen fixture translator with its MIME type, the progress
// window's Stop, the alert on a failure, and an existing file that is replaced only
// by a complete new picture.
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Alert.h"
#include "Application.h"
#include "Bitmap.h"
#include "Button.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MyApplication.h"
#include "MyWindow.h"
#include "PanelTestSupport.h"
#include "Window.h"

using namespace paneltest;

namespace {

enum FormatItem {
    kWritesItem = 0,  // "Test picture": writes the whole picture
    kFailsItem = 1,   // "Failing picture": writes half of it, then fails
    kWaitsItem = 2    // "Waiting picture": reads until the save is stopped
};

const int32 kWidth = 64;
const int32 kHeight = 64;
const size_t kFileHeaderSize = 12;  // "VTST", width, height
const char* const kSaveError = "Error while saving bitmap.";
const char* const kOldBytes = "the user's old picture";

std::string MimeTypeOf(const std::string& path)
{
    char value[256];
    ssize_t length = getxattr(path.c_str(), "user.mime_type", value, sizeof(value));
    return length > 0 ? std::string(value, strnlen(value, size_t(length))) : std::string();
}

// The application's alerts that are up (built and running).
std::vector<BAlert*> AppAlerts()
{
    return Alerts();
}

class SaveAsTest : public PanelTest {
protected:
    static void SetUpTestSuite()
    {
        setenv("TRANSLATORS", TranslatorFolder("save").c_str(), 1);
        setenv("XDG_CONFIG_HOME", NewFolder("config").c_str(), 1);
        previousHome = getenv("HOME") != nullptr ? getenv("HOME") : "";
        signal(SIGXFSZ, SIG_IGN);
    }

    void SetUp() override
    {
        PanelTest::SetUp();
        MyWindow::WindowCount = 0;
        app = new MyApplication;
        folder = NewFolder("save-as");
        setenv("HOME", folder.c_str(), 1);
        // A first run started in the root folder: the save panel opens in the home folder.
        setenv("XDG_STATE_HOME", NewFolder("state").c_str(), 1);
        savedFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(0, chdir("/"));
        picture = MakePicture(kWidth, kHeight).release();
        pictureCopy.reset(new BBitmap(picture->Bounds(), picture->ColorSpace()));
        memcpy(pictureCopy->Bits(), picture->Bits(), picture->BitsLength());
        window = new MyWindow(picture, "Clip");
        ASSERT_TRUE(WaitUntil([&] {
            HeadlessWindowInfo info;
            return HeadlessDisplay::GetInfo(window, &info) == B_OK && info.visible;
        })) << "the image window did not show";
        Settle(window);
    }

    void TearDown() override
    {
        if (savedFolder >= 0) {
            EXPECT_EQ(0, fchdir(savedFolder));
            close(savedFolder);
        }
        if (window != nullptr) {
            EXPECT_TRUE(WaitUntil([&] { return !window->IsSaving(); }));
        }
        while (be_app->CountWindows() > 0) {
            BWindow* open = be_app->WindowAt(0);
            if (open != nullptr && open->Lock())
                open->Quit();
        }
        delete app;
    }

    static void TearDownTestSuite() { setenv("HOME", previousHome.c_str(), 1); }

    std::string PathOf(const char* name) const { return folder + "/" + name; }

    // Save As as the user does it: a double click on a format in Select Format, then
    // the name typed into the save panel and Save, agreeing to replace a file of that
    // name. The panel starts in the user's home folder, the test's folder here.
    void StartSaveAs(FormatItem item, const char* name)
    {
        ASSERT_EQ(B_OK, window->PostMessage(MSG_SAVE_IMAGE));
        BWindow* formats = WaitForWindow("Select Format");
        ASSERT_NE(nullptr, formats) << "Select Format did not open";
        ClickItem(formats, item, 2);
        ASSERT_TRUE(WaitUntilGone(formats)) << "Select Format did not close after the choice";

        BWindow* panel = WaitForWindow("Save");
        ASSERT_NE(nullptr, panel) << "the save panel did not open";
        ASSERT_TRUE(WaitUntil([&] { return HeadlessDisplay::FocusedWindow() == panel; }));
        for (const char* c = name; *c != '\0'; c++)
            ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey(std::string(1, *c).c_str()));
        bool replacing = access(PathOf(name).c_str(), F_OK) == 0;
        ASSERT_EQ(B_OK, HeadlessDisplay::Click(ScreenCenterOf(ViewNamed(panel, "default"))));
        if (replacing)
            ConfirmReplace();
        ASSERT_TRUE(WaitUntil([&] {
            HeadlessWindowInfo info;
            return HeadlessDisplay::GetInfo(panel, &info) == B_OK && !info.visible;
        })) << "the save panel did not hide after Save";
        Settle(window);
    }

    void ConfirmReplace()
    {
        BAlert* question = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            for (BAlert* alert : AppAlerts()) {
                if (strstr(alert->Text(), "replace") != nullptr)
                    question = alert;
            }
            return question != nullptr;
        })) << "the panel did not ask to replace the file";
        ASSERT_TRUE(WaitUntil([&] {
            HeadlessWindowInfo info;
            return HeadlessDisplay::GetInfo(question, &info) == B_OK && info.visible;
        }));
        Settle(question);
        ASSERT_TRUE(question->Lock());
        BButton* replace = question->ButtonAt(1);
        question->Unlock();
        ASSERT_NE(nullptr, replace);
        ASSERT_EQ(B_OK, HeadlessDisplay::Click(ScreenCenterOf(replace)));
        ASSERT_TRUE(WaitUntilGone(question));
    }

    void WaitForTheSave()
    {
        ASSERT_TRUE(WaitUntil([&] { return !window->IsSaving(); })) << "the save did not end";
        Settle(window);
    }

    void SaveAs(FormatItem item, const char* name)
    {
        StartSaveAs(item, name);
        WaitForTheSave();
    }

    void ExpectSaveErrorAlert()
    {
        ASSERT_TRUE(WaitUntil([&] { return !AppAlerts().empty(); })) << "no alert";
        std::vector<BAlert*> alerts = AppAlerts();
        ASSERT_EQ(1u, alerts.size());
        EXPECT_STREQ(kSaveError, alerts[0]->Text());
        EXPECT_EQ(B_WARNING_ALERT, alerts[0]->Type());
        EXPECT_TRUE(WaitUntil([&] {
            HeadlessWindowInfo info;
            return HeadlessDisplay::GetInfo(alerts[0], &info) == B_OK && info.visible;
        })) << "the alert is shown";
    }

    // "VTST", the size, then the pixels: what the fixture writer makes of the picture.
    std::string ExpectedFile(int32 rows) const
    {
        std::string bytes("VTST");
        for (uint32 value : {uint32(kWidth), uint32(kHeight)}) {
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(char(value >> shift));
        }
        bytes.append(static_cast<const char*>(pictureCopy->Bits()), size_t(rows) * pictureCopy->BytesPerRow());
        return bytes;
    }

    MyApplication* app = nullptr;
    MyWindow* window = nullptr;
    BBitmap* picture = nullptr;  // the window's
    std::unique_ptr<BBitmap> pictureCopy;
    std::string folder;
    int savedFolder = -1;  // the current folder before the test
    static std::string previousHome;
};

std::string SaveAsTest::previousHome;

// A new name and the name of an existing file alike end with the whole picture in
// the chosen format, typed with the format's MIME type; the replaced file keeps its
// permissions and nothing else is left in the folder.
TEST_F(SaveAsTest, WritesThePictureInTheChosenFormatWithItsMimeType)
{
    WriteFile(PathOf("existing.tst"), kOldBytes);
    ASSERT_EQ(0, chmod(PathOf("existing.tst").c_str(), 0600));
    for (const char* name : {"new.tst", "existing.tst"}) {
        SaveAs(kWritesItem, name);
        EXPECT_EQ(ExpectedFile(kHeight), ReadFile(PathOf(name))) << name;
        EXPECT_EQ("image/x-vistrel-test", MimeTypeOf(PathOf(name))) << name;
        EXPECT_STREQ("Clip", window->Title());
        EXPECT_TRUE(AppAlerts().empty()) << name;
    }
    struct stat st;
    ASSERT_EQ(0, stat(PathOf("existing.tst").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_EQ((std::vector<std::string>{"existing.tst", "new.tst"}), FolderEntries(folder));
}

TEST_F(SaveAsTest, AFailingTranslatorRaisesTheAlertAndKeepsTheOldFile)
{
    WriteFile(PathOf("existing.tst"), kOldBytes);
    SaveAs(kFailsItem, "existing.tst");
    ExpectSaveErrorAlert();
    EXPECT_EQ(kOldBytes, ReadFile(PathOf("existing.tst"))) << "the old file is as it was";
    EXPECT_EQ((std::vector<std::string>{"existing.tst"}), FolderEntries(folder)) << "no temporary file is left";
}

TEST_F(SaveAsTest, AFailedSaveUnderANewNameKeepsWhatWasWritten)
{
    SaveAs(kFailsItem, "new.tst");
    ExpectSaveErrorAlert();
    EXPECT_EQ(ExpectedFile(kHeight / 2), ReadFile(PathOf("new.tst")));
}

TEST_F(SaveAsTest, StopEndsTheSaveWithoutAnAlertAndKeepsTheOldFile)
{
    WriteFile(PathOf("existing.tst"), kOldBytes);
    StartSaveAs(kWaitsItem, "existing.tst");
    BWindow* progress = WaitForWindow("Saving as 'existing.tst'\xE2\x80\xA6");
    ASSERT_NE(nullptr, progress) << "no progress window";
    BButton* stop = nullptr;
    ASSERT_TRUE(progress->Lock());
    BView* background = progress->ChildAt(0);
    for (int32 i = 0; background != nullptr && i < background->CountChildren(); i++) {
        if (BButton* button = dynamic_cast<BButton*>(background->ChildAt(i)))
            stop = button;
    }
    progress->Unlock();
    ASSERT_NE(nullptr, stop);
    ASSERT_EQ(B_OK, HeadlessDisplay::Click(ScreenCenterOf(stop)));
    WaitForTheSave();
    EXPECT_TRUE(WaitUntilGone(progress)) << "the progress window closes with the save";
    EXPECT_TRUE(AppAlerts().empty()) << "a stopped save shows no alert";
    EXPECT_EQ(kOldBytes, ReadFile(PathOf("existing.tst")));
    EXPECT_EQ((std::vector<std::string>{"existing.tst"}), FolderEntries(folder));
}

// A disk that fills up during the save, seen as the file size limit of this process.
TEST_F(SaveAsTest, AFullDiskRaisesTheAlertAndKeepsTheOldFile)
{
    WriteFile(PathOf("existing.tst"), kOldBytes);
    struct rlimit previous;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &previous));
    struct rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    SaveAs(kWritesItem, "new.tst");
    SaveAs(kWritesItem, "existing.tst");
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &previous));

    ASSERT_TRUE(WaitUntil([&] { return AppAlerts().size() == 2; })) << "one alert for each failed save";
    for (BAlert* alert : AppAlerts())
        EXPECT_STREQ(kSaveError, alert->Text());
    EXPECT_EQ(4096u, ReadFile(PathOf("new.tst")).size()) << "a new file keeps what fitted";
    EXPECT_EQ(kOldBytes, ReadFile(PathOf("existing.tst")));
    EXPECT_EQ((std::vector<std::string>{"existing.tst", "new.tst"}), FolderEntries(folder));
}

// A folder where no file can be made: the save cannot start, and the user is told.
TEST_F(SaveAsTest, AReadOnlyFolderRaisesTheAlert)
{
    ASSERT_EQ(0, chmod(folder.c_str(), 0555));
    // Permissions do not hold back the superuser: save as somebody else then.
    uid_t user = geteuid();
    if (user == 0 && seteuid(65534) != 0)
        GTEST_SKIP() << "cannot leave the superuser's rights";
    SaveAs(kWritesItem, "new.tst");
    if (user == 0) {
        ASSERT_EQ(0, seteuid(0));
    }
    chmod(folder.c_str(), 0755);
    ExpectSaveErrorAlert();
    EXPECT_TRUE(FolderEntries(folder).empty());
}

}  // namespace
