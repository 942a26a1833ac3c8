// The file Save As writes: an existing file is replaced only by a complete new one,
// keeps its permissions, and is left byte for byte as it was when the save fails;
// a new name keeps whatever was written.
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Entry.h"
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
        EXPECT_EQ(2u, FolderEntries(folder).size()) << "the new picture goes to a file beside it";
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

TEST_F(SafeSaveFileTest, NamesThatAreNoFileAreRefused)
{
    ASSERT_EQ(0, mkdir(PathOf("a folder").c_str(), 0755));
    for (const char* name : {"", "a/b", ".", "..", "a folder"}) {
        SafeSaveFile file;
        EXPECT_NE(B_OK, file.CreateIn(&folderRef, name)) << "'" << name << "'";
    }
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

}  // namespace
