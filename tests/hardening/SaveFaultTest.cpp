// Saving when things go wrong, through the real program on the headless screen: a
// folder that cannot be written, a file system that fills up, a translator that
// fails halfway. Each ends with the save alert, and a file that was there before
// is still there, byte for byte.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include <memory>
#include <string>

#include "Alert.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "Path.h"
#include "LoadOutcome.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MyWindow.h"
#include "TranslatorRoster.h"
#include "TranslatorRosterAccess.h"
#include "WindowTestSupport.h"

using namespace hardening;
using namespace wintest;

namespace {

const char* const kSaveAlert = "Error while saving bitmap.";

// A folder of its own: a small tmpfs, mounted read-only or of a given size, where
// the test may mount (as root); else a plain folder.
class Folder {
public:
    explicit Folder(const std::string& name) : path(TempFolder() + "/" + name) { mkdir(path.c_str(), 0700); }
    ~Folder()
    {
        if (mounted)
            umount2(path.c_str(), MNT_DETACH);
    }

    bool MountSmall(size_t bytes, bool readOnly)
    {
        std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        mounted = mount("tmpfs", path.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0;
        return mounted;
    }

    std::string path;
    bool mounted = false;
};

class SaveFaultTest : public ImageWindowTest {
protected:
    // A window on a noisy picture (it does not compress), with `type` of
    // `translator` chosen in Select Format.
    void OpenAndChoose(const char* translatorName, uint32 type, int32 side)
    {
        Open(side);
        Choose(translatorName, type);
    }

    void Open(int32 side)
    {
        BBitmap* picture = MakePicture(side, side).release();
        uint8* bits = static_cast<uint8*>(picture->Bits());
        uint32 seed = 12345;
        for (int32 i = 0; i < picture->BitsLength(); i++) {
            seed = seed * 1103515245 + 12345;
            bits[i] = uint8(seed >> 16);
        }
        window = new MyWindow(picture, "Clip");
        ASSERT_TRUE(WaitForShown(window));
    }

    // Save As, and `type` of `translator` chosen in Select Format. Every save
    // begins so: a save ends Save As.
    void Choose(const char* translatorName, uint32 type) { ChooseOutputFormat(window, translatorName, type); }

    // The save panel's answer, as the panel posts it: save as `name` in `folder`.
    void ConfirmSave(const std::string& folder, const char* name)
    {
        entry_ref folderRef;
        EXPECT_EQ(B_OK, get_ref_for_path(folder.c_str(), &folderRef));
        BMessage confirmed(MSG_SAVE_REQUESTED);
        confirmed.AddRef("directory", &folderRef);
        confirmed.AddString("name", name);
        window->PostMessage(&confirmed);
    }

    // The save panel's answer; then the alert it gave.
    std::string SaveAs(const std::string& folder, const char* name)
    {
        ConfirmSave(folder, name);
        BAlert* alert = WaitForAlert();
        EXPECT_TRUE(WaitUntilIdle(window));
        // An alert is listed while it is still being made: it is read once it shows.
        if (alert == nullptr || !WaitForShown(alert))
            return "";
        std::string text = alert->Text();
        // Dismissed as the user would, so that the next save's alert is its own.
        EXPECT_EQ(B_OK, HeadlessDisplay::Activate(alert));
        EXPECT_EQ(B_OK, HeadlessDisplay::TypeKey("\n"));
        EXPECT_TRUE(WaitUntil([] { return CountAlerts() == 0; }));
        return text;
    }

    // The user's saved settings of a translator, as its settings view saves them.
    void SaveTranslatorSettings(const char* settingsName, const BMessage& settings)
    {
        BPath folder;
        ASSERT_EQ(B_OK, find_directory(B_USER_SETTINGS_DIRECTORY, &folder, true));
        std::string path = std::string(folder.Path()) + "/vistrel";
        mkdir(path.c_str(), 0700);
        path += "/translators";
        mkdir(path.c_str(), 0700);
        ssize_t size = settings.FlattenedSize();
        std::string flat((size_t)size, '\0');
        ASSERT_EQ(B_OK, settings.Flatten(&flat[0], size));
        std::ofstream(path + "/" + settingsName + ".settings", std::ios::binary) << flat;
    }

    // Save As into `folder` as `name`, a save that should succeed: true once it has
    // ended without an alert.
    bool SavesWithoutAlert(const std::string& folder, const char* name)
    {
        ConfirmSave(folder, name);
        struct stat st;
        std::string path = folder + "/" + name;
        bool written = WaitUntil([&] { return stat(path.c_str(), &st) == 0 && st.st_size > 0; });
        return written && WaitUntilIdle(window) && CountAlerts() == 0;
    }

    MyWindow* window = nullptr;
};

}  // namespace

TEST_F(SaveFaultTest, AFolderThatCannotBeWrittenGivesTheSaveAlert)
{
    Folder folder("read-only");
    std::string kept = WriteBytes("read-only/kept.png", "the picture that was here");
    if (geteuid() == 0) {
        // Root writes into any folder its permissions forbid: a read-only mount stops it.
        if (!folder.MountSmall(1 << 20, true))
            GTEST_SKIP() << "a read-only tmpfs cannot be mounted here";
        kept.clear();
    } else {
        ASSERT_EQ(0, chmod(folder.path.c_str(), 0500));
    }
    OpenAndChoose("PNG images", 'PNG ', 64);
    EXPECT_EQ(kSaveAlert, SaveAs(folder.path, "new.png"));
    struct stat st;
    EXPECT_NE(0, stat((folder.path + "/new.png").c_str(), &st)) << "a file was made in a read-only folder";
    if (!kept.empty()) {
        Choose("PNG images", 'PNG ');
        EXPECT_EQ(kSaveAlert, SaveAs(folder.path, "kept.png"));
        EXPECT_EQ("the picture that was here", FileBytes(kept));
    }
    chmod(folder.path.c_str(), 0700);
}

TEST_F(SaveFaultTest, AFullFileSystemGivesTheSaveAlertAndKeepsTheOldFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    Folder folder("full");
    if (!folder.MountSmall(256 << 10, false))
        GTEST_SKIP() << "a tmpfs cannot be mounted here";
    const std::string old = "the picture that was here before";
    std::string kept = WriteBytes("full/kept.png", old);

    // 512 x 512 pixels of noise take 1 MiB as PNG: more than the 256 KiB there are.
    OpenAndChoose("PNG images", 'PNG ', 512);
    EXPECT_EQ(kSaveAlert, SaveAs(folder.path, "kept.png"));
    EXPECT_EQ(old, FileBytes(kept)) << "the old file was lost";
    Choose("PNG images", 'PNG ');
    EXPECT_EQ(kSaveAlert, SaveAs(folder.path, "new.png"));
    EXPECT_EQ(old, FileBytes(kept));
}

TEST_F(SaveFaultTest, ATranslatorThatFailsHalfwayKeepsTheOldFile)
{
    const std::string old = "the picture that was here before";
    std::string kept = WriteBytes("kept.vtfl", old);
    OpenAndChoose("Staged pictures", 'VTFL', 64);
    EXPECT_EQ(kSaveAlert, SaveAs(TempFolder(), "kept.vtfl"));
    EXPECT_EQ(old, FileBytes(kept)) << "the old file was lost";
}

// "Replace" over what is no regular file: writing into a FIFO would block the save
// for good, a device would swallow the picture. Each ends with the save alert within
// the deadline, leaves the thing as it was, and the window still closes.
TEST_F(SaveFaultTest, ANameThatIsNoRegularFileGivesTheSaveAlert)
{
    Folder folder("special");
    ASSERT_EQ(0, symlink("/dev/null", (folder.path + "/null.png").c_str()));
    ASSERT_EQ(0, mkdir((folder.path + "/folder.png").c_str(), 0755));
    ASSERT_EQ(0, mkfifo((folder.path + "/pipe.png").c_str(), 0644));
    // 512 x 512 pixels of noise: far more than a pipe holds.
    Open(512);
    for (const char* name : {"null.png", "folder.png", "pipe.png"}) {
        Choose("PNG images", 'PNG ');
        EXPECT_EQ(kSaveAlert, SaveAs(folder.path, name)) << name;
    }
    struct stat st;
    EXPECT_EQ(0, lstat((folder.path + "/null.png").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(0, lstat((folder.path + "/pipe.png").c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    window->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitUntil([] { return MyWindow::WindowCount == 0; })) << "the window did not close";
    window = nullptr;
}

// libjxl 0.7's lossless encoder at efforts 8 and 9 aborts the whole process on the
// smallest grey pictures (flat ones of up to 96 pixels); the viewer must write them.
// Each save runs in a child process, so an abort fails the case, not the suite.
TEST_F(SaveFaultTest, TinyGreyPicturesSaveAsLosslessJPEGXLAtTheHighestEfforts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int32 width, height, effort;
    } cases[] = {{1, 1, 9}, {1, 33, 8}, {33, 1, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " at effort " << c.effort);
        EXPECT_EXIT(
            {
                BMessage settings;
                settings.AddBool("lossless", true);
                settings.AddInt32("effort", c.effort);
                SaveTranslatorSettings("JPEG XL", settings);
                BBitmap* picture = MakePicture(c.width, c.height).release();
                memset(picture->Bits(), 0xff, picture->BitsLength());
                window = new MyWindow(picture, "Tiny");
                if (!WaitForShown(window))
                    std::exit(2);
                Choose("JPEG XL images", 'JXL ');
                std::exit(SavesWithoutAlert(TempFolder(), "tiny.jxl") ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
