// The file Save As writes: an existing file is replaced only by a complete new one,
// keeps its permissions and user attributes, and is left byte for byte as it was when
// the save fails; a new name keeps whatever was written; a save killed midway leaves
// nothing behind; names that are no regular file are refused.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AppFileInfo.h"
#include "Entry.h"
#include "OS.h"
#include "PanelTestSupport.h"
#include "SafeSaveFile.h"

using namespace paneltest;

namespace {

class SafeSaveFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = NewFolder("safe-save");
        ASSERT_EQ(B_OK, get_ref_for_path(folder.c_str(), &folderRef));
    }

    std::string PathOf(const char* name) const { return folder + "/" + name; }

    static void Write(SafeSaveFile& file, const std::string& bytes)
    {
        ASSERT_EQ((ssize_t)bytes.size(), file.Write(bytes.data(), bytes.size()));
    }

    static mode_t PermissionsOf(const std::string& path)
    {
        struct stat st;
        EXPECT_EQ(0, stat(path.c_str(), &st));
        return st.st_mode & 07777;
    }

    std::string folder;
    entry_ref folderRef;
};

TEST_F(SafeSaveFileTest, CommitReplacesAnExistingFileWithItsPermissions)
{
    WriteFile(PathOf("picture.png"), "the old picture");
    ASSERT_EQ(0, chmod(PathOf("picture.png").c_str(), 0640));
    {
        SafeSaveFile file;
        ASSERT_EQ(B_OK, file.CreateIn(&folderRef, "picture.png"));
        EXPECT_TRUE(file.ReplacesExistingFile());
        Write(file, "new");
        EXPECT_EQ("the old picture", ReadFile(PathOf("picture.png"))) << "untouched until the commit";
        EXPECT_EQ((std::vector<std::string>{"picture.png"}), FolderEntries(folder))
            << "the new picture goes to a file without a name until the commit";
        ASSERT_EQ(B_OK, file.Commit());
    }
    EXPECT_EQ("new", ReadFile(PathOf("picture.png")));
    EXPECT_EQ(0640u, PermissionsOf(PathOf("picture.png")));
    EXPECT_EQ((std::vector<std::string>{"picture.png"}), FolderEntries(folder));
}

// Abandoned explicitly or by going away uncommitted (a failed or stopped save).
TEST_F(SafeSaveFileTest, AnAbandonedReplacementLeavesTheOldFileAsItWas)
{
    for (bool explicitly : {true, false}) {
        const char oldBytes[] = "\x89PNG\r\n\x1a\n the old bytes \0 kept";
        const std::string old(oldBytes, sizeof(oldBytes) - 1);
        WriteFile(PathOf("picture.png"), old);
        {
            SafeSaveFile file;
            ASSERT_EQ(B_OK, file.CreateIn(&folderRef, "picture.png"));
            Write(file, "half a pict");
            if (explicitly)
                file.Abandon();
        }
        EXPECT_EQ(old, ReadFile(PathOf("picture.png"))) << explicitly;
        EXPECT_EQ((std::vector<std::string>{"picture.png"}), FolderEntries(folder)) << "the temporary file is gone";
    }
}

TEST_F(SafeSaveFileTest, ANewNameKeepsWhatWasWrittenWhenAbandoned)
{
    {
        SafeSaveFile file;
        ASSERT_EQ(B_OK, file.CreateIn(&folderRef, "new.png"));
        EXPECT_FALSE(file.ReplacesExistingFile());
        Write(file, "half a pict");
        file.Abandon();
    }
    EXPECT_EQ("half a pict", ReadFile(PathOf("new.png")));
    EXPECT_EQ((std::vector<std::string>{"new.png"}), FolderEntries(folder));
}

// A name that is a link to a file replaces the file it leads to; the link stays.
TEST_F(SafeSaveFileTest, ALinkKeepsLeadingToTheReplacedFile)
{
    std::string elsewhere = NewFolder("link-target");
    WriteFile(elsewhere + "/real.png", "old");
    ASSERT_EQ(0, symlink((elsewhere + "/real.png").c_str(), PathOf("link.png").c_str()));
    {
        SafeSaveFile file;
        ASSERT_EQ(B_OK, file.CreateIn(&folderRef, "link.png"));
        Write(file, "new");
        ASSERT_EQ(B_OK, file.Commit());
    }
    struct stat st;
    ASSERT_EQ(0, lstat(PathOf("link.png").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ("new", ReadFile(elsewhere + "/real.png"));
    EXPECT_EQ((std::vector<std::string>{"real.png"}), FolderEntries(elsewhere));
}

// Writing into a FIFO would block for good, into a device throw the picture away.
TEST_F(SafeSaveFileTest, NamesThatAreNoRegularFileAreRefused)
{
    ASSERT_EQ(0, mkdir(PathOf("a folder").c_str(), 0755));
    ASSERT_EQ(0, mkfifo(PathOf("a fifo").c_str(), 0644));
    ASSERT_EQ(0, symlink("/dev/null", PathOf("null link").c_str()));
    ASSERT_EQ(0, symlink(PathOf("nowhere").c_str(), PathOf("dangling link").c_str()));
    for (const char* name : {"", "a/b", ".", "..", "a folder", "a fifo", "null link", "dangling link"}) {
        SafeSaveFile file;
        EXPECT_NE(B_OK, file.CreateIn(&folderRef, name)) << "'" << name << "'";
    }
    struct stat st;
    EXPECT_NE(0, stat(PathOf("nowhere").c_str(), &st)) << "the link's target was made";
}

// Write protection holds although the folder would let a new file take the old one's
// place.
TEST_F(SafeSaveFileTest, AFileTheUserMayNotWriteIsNotReplaced)
{
    WriteFile(PathOf("protected.png"), "kept");
    ASSERT_EQ(0, chmod(PathOf("protected.png").c_str(), 0444));
    ASSERT_EQ(0, chmod(folder.c_str(), 0777));
    // Permissions do not hold back the superuser: try as somebody else then.
    uid_t user = geteuid();
    if (user == 0 && seteuid(65534) != 0)
        GTEST_SKIP() << "cannot leave the superuser's rights";
    status_t status;
    {
        SafeSaveFile file;
        status = file.CreateIn(&folderRef, "protected.png");
    }
    if (user == 0) {
        ASSERT_EQ(0, seteuid(0));
    }
    EXPECT_EQ(B_PERMISSION_DENIED, status);
    EXPECT_EQ("kept", ReadFile(PathOf("protected.png")));
    EXPECT_EQ((std::vector<std::string>{"protected.png"}), FolderEntries(folder));
}

// Where the file system makes no file without a name, the temporary file is named
// from the start, and still goes when the save is abandoned.
int RefuseUnnamedFiles(const char*, int, mode_t)
{
    errno = EOPNOTSUPP;
    return -1;
}

int RefuseUnnamedFilesAsOldKernels(const char*, int, mode_t)
{
    errno = EISDIR;
    return -1;
}

TEST_F(SafeSaveFileTest, WithoutUnnamedFilesTheTemporaryFileIsNamedAndStillGoes)
{
    for (SafeSaveFile::UnnamedFileOpener opener : {RefuseUnnamedFiles, RefuseUnnamedFilesAsOldKernels}) {
        SafeSaveFile::SetUnnamedFileOpener(opener);
        for (bool commit : {true, false}) {
            WriteFile(PathOf("picture.png"), "old");
            {
                SafeSaveFile file;
                ASSERT_EQ(B_OK, file.CreateIn(&folderRef, "picture.png"));
                Write(file, "new");
                std::vector<std::string> entries = FolderEntries(folder);
                ASSERT_EQ(2u, entries.size());
                EXPECT_EQ(0u, entries[0].find(".picture.png.vistrel-")) << entries[0];
                if (commit) {
                    ASSERT_EQ(B_OK, file.Commit());
                }
            }
            EXPECT_EQ(commit ? "new" : "old", ReadFile(PathOf("picture.png")));
            EXPECT_EQ((std::vector<std::string>{"picture.png"}), FolderEntries(folder));
        }
    }
    SafeSaveFile::SetUnnamedFileOpener(nullptr);
}

// A process id that no process has now: a child that has ended and been reaped.
pid_t GoneProcess()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(SafeSaveFileTest, LeftoversOfProcessesThatAreGoneAreRemovedByTheNextSave)
{
    const std::string gone = ".picture.png.vistrel-" + std::to_string(GoneProcess()) + "-0-0";
    const std::string living = ".picture.png.vistrel-" + std::to_string(getpid()) + "-3-0";
    // Not ours: another pattern, or a name ours could end but does not.
    const std::string others[] = {".picture.png.vistrel-notes", ".picture.png.vistrel-1-2", "picture.vistrel-x"};
    for (const std::string& name : {gone, living})
        WriteFile(PathOf(name.c_str()), std::string(1000, 'x'));
    for (const std::string& name : others)
        WriteFile(PathOf(name.c_str()), "kept");
    {
        SafeSaveFile file;
        ASSERT_EQ(B_OK, file.CreateIn(&folderRef, "another.png"));
    }
    struct stat st;
    EXPECT_NE(0, stat(PathOf(gone.c_str()).c_str(), &st)) << "the leftover of a gone process stayed";
    EXPECT_EQ(0, stat(PathOf(living.c_str()).c_str(), &st)) << "a running process's temporary file was removed";
    for (const std::string& name : others)
        EXPECT_EQ(0, stat(PathOf(name.c_str()).c_str(), &st)) << name << " was removed";
}

// A real process replacing a file with a large PNG is killed midway.
TEST_F(SafeSaveFileTest, ASaveKilledMidwayLeavesNothingBehind)
{
    const std::string old = "the picture that was here";
    WriteFile(PathOf("picture.png"), old);
    std::string command = std::string("TRANSLATORS=" VISTREL_TRANSLATORS_BUILD_DIR " exec " SAFE_SAVE_CHILD " '")
                          + folder + "' picture.png 4000";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, child);
    char line[32] = {};
    ASSERT_NE(nullptr, fgets(line, sizeof(line), child));
    ASSERT_STREQ("saving\n", line);
    // The PNG encoder is well into the picture by now, with megabytes written.
    snooze(500000);
    // popen runs the command through a shell, which exec made the child itself.
    pid_t saver = 0;
    for (const std::string& entry : FolderEntries("/proc")) {
        if (entry.find_first_not_of("0123456789") == std::string::npos
            && ReadFile("/proc/" + entry + "/cmdline").find(SAFE_SAVE_CHILD) == 0)
            saver = (pid_t)std::stoi(entry);
    }
    ASSERT_GT(saver, 0) << "the save ended before it could be killed";
    ASSERT_EQ(0, kill(saver, SIGKILL));
    int status = pclose(child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save ended before the kill";
    EXPECT_EQ((std::vector<std::string>{"picture.png"}), FolderEntries(folder));
    EXPECT_EQ(old, ReadFile(PathOf("picture.png")));
}

// Whether this folder's file system keeps user attributes (tmpfs only does from
// Linux 6.6 on).
bool KeepsUserAttributes(const std::string& path)
{
    return setxattr(path.c_str(), "user.vistrel.probe", "1", 1, 0) == 0
           && removexattr(path.c_str(), "user.vistrel.probe") == 0;
}

std::string Attribute(const std::string& path, const char* name)
{
    char value[256];
    ssize_t length = getxattr(path.c_str(), name, value, sizeof(value));
    return length < 0 ? std::string("(none)") : std::string(value, size_t(length));
}

TEST_F(SafeSaveFileTest, AReplacedFileKeepsItsUserAttributesButTakesTheNewType)
{
    const std::string path = PathOf("picture.png");
    WriteFile(path, "old");
    if (!KeepsUserAttributes(path))
        GTEST_SKIP() << "the file system of " << folder << " keeps no user attributes";
    ASSERT_EQ(0, setxattr(path.c_str(), "user.xdg.comment", "the harbour at dawn", 19, 0));
    ASSERT_EQ(0, setxattr(path.c_str(), "user.xdg.tags", "sea,boats", 9, 0));
    ASSERT_EQ(0, setxattr(path.c_str(), "user.mime_type", "image/old", 9, 0));
    {
        SafeSaveFile file;
        ASSERT_EQ(B_OK, file.CreateIn(&folderRef, "picture.png"));
        BAppFileInfo info(&file);
        ASSERT_EQ(B_OK, info.SetType("image/png"));
        Write(file, "new");
        ASSERT_EQ(B_OK, file.Commit());
    }
    EXPECT_EQ("new", ReadFile(path));
    EXPECT_EQ("the harbour at dawn", Attribute(path, "user.xdg.comment"));
    EXPECT_EQ("sea,boats", Attribute(path, "user.xdg.tags"));
    EXPECT_EQ("image/png", Attribute(path, "user.mime_type").substr(0, 9));
}

}  // namespace
