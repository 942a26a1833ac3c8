/*
 * Runs BDirectory against a real folder tree and checks creating, listing, counting, containment
 * and opening. The fixture builds that tree before each test and opens its pictures folder in dir,
 * which the tests then work through. Outcomes are often checked twice, by the returned status and
 * by what is found on disk afterwards. The listing keeps its place inside dir, so the listing test
 * depends on the order of its calls and rewinds before reading again.
 */
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Path.h"
#include "TempFolder.h"

using test::TempFolder;

namespace {

class DirectoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder under test sits one level below the temporary folder, so a name that escapes
        // with ".." would land at a place the tests can look at: "../escape.png" would become
        // escape.png directly in temp.
        mkdir(temp.Path("pictures").c_str(), 0755);
        temp.WriteFile("pictures/a.png", "a");
        temp.WriteFile("pictures/b.jpg", "b");
        mkdir(temp.Path("pictures/sub").c_str(), 0755);
        temp.WriteFile("pictures/sub/c.gif", "c");
        // A fatal failure in SetUp makes Google Test skip the test body, so no test runs on a
        // directory that did not open.
        ASSERT_EQ(B_OK, dir.SetTo(temp.Path("pictures").c_str()));
    }

    // Members are destroyed in reverse order, so dir goes before the temporary folder it was
    // opened in.
    TempFolder temp;
    BDirectory dir;
};

TEST_F(DirectoryTest, CreateFileErasesOrKeepsAnExistingFile)
{
    BFile file;
    // With true as the last argument an existing name is an error: file stays unusable and the old
    // contents "a" survive.
    EXPECT_EQ(B_FILE_EXISTS, dir.CreateFile("a.png", &file, true));
    EXPECT_NE(B_OK, file.InitCheck());
    EXPECT_EQ("a", temp.ReadFile("pictures/a.png"));

    // With false the existing file is opened and emptied, so "a" becomes "" before anything is
    // written.
    ASSERT_EQ(B_OK, dir.CreateFile("a.png", &file, false));
    EXPECT_EQ("", temp.ReadFile("pictures/a.png"));
    EXPECT_TRUE(file.IsWritable());
    EXPECT_EQ(5, file.Write("saved", 5));
    // The file is still open here, so written bytes must reach the disk without waiting for a
    // close.
    EXPECT_EQ("saved", temp.ReadFile("pictures/a.png"));

    // The same BFile is still open on a.png and is moved on to the new file.
    ASSERT_EQ(B_OK, dir.CreateFile("new.png", &file, true));
    EXPECT_TRUE(temp.Exists("pictures/new.png"));
    // The file argument may be null when the caller wants the file made but not opened for itself.
    EXPECT_EQ(B_OK, dir.CreateFile("other.png", nullptr));
    EXPECT_TRUE(temp.Exists("pictures/other.png"));
    EXPECT_EQ(B_IS_A_DIRECTORY, dir.CreateFile("sub", &file));
}

TEST_F(DirectoryTest, NamesThatLeaveTheFolderAreRefused)
{
    // A name must be a single leaf. Even "sub/x.png", which would stay inside the folder, is
    // refused, as are the empty name, null, the dot names and absolute paths.
    const char* badNames[] = {"", ".", "..", "sub/x.png", "../escape.png", "/tmp/escape.png", nullptr};
    for (const char* name : badNames) {
        SCOPED_TRACE(name == nullptr ? "NULL" : name);
        BFile file;
        EXPECT_EQ(B_BAD_VALUE, dir.CreateFile(name, &file));
        EXPECT_EQ(B_BAD_VALUE, dir.CreateDirectory(name, nullptr));
    }
    // The status alone would not show that nothing was created, so the places the bad names point
    // to are checked as well.
    EXPECT_FALSE(temp.Exists("escape.png"));
    EXPECT_FALSE(temp.Exists("pictures/sub/x.png"));
    // 256 bytes is one more than the 255 that Linux allows for a file name.
    EXPECT_EQ(B_NAME_TOO_LONG, dir.CreateFile(std::string(256, 'n').c_str(), nullptr));
}

TEST_F(DirectoryTest, CreateDirectory)
{
    BDirectory made;
    ASSERT_EQ(B_OK, dir.CreateDirectory("made", &made));
    // Creating a file through made shows that it was handed back open on the new folder.
    EXPECT_EQ(B_OK, made.CreateFile("inside.png", nullptr));
    EXPECT_TRUE(temp.Exists("pictures/made/inside.png"));
    // An existing folder is not counted as success, and a plain file of that name gives the same
    // error.
    EXPECT_EQ(B_FILE_EXISTS, dir.CreateDirectory("made", nullptr));
    EXPECT_EQ(B_FILE_EXISTS, dir.CreateDirectory("a.png", nullptr));
}

TEST_F(DirectoryTest, ListsEveryEntryOnceAndRewinds)
{
    // The refs are expected to carry the device and inode of the containing folder, not those of
    // the listed entry.
    struct stat folder;
    ASSERT_EQ(0, stat(temp.Path("pictures").c_str(), &folder));
    // A multiset keeps duplicates, so an entry listed twice would make the comparison fail; a
    // plain set would hide it.
    std::multiset<std::string> names;
    entry_ref ref;
    while (dir.GetNextRef(&ref) == B_OK) {
        names.insert(ref.name);
        EXPECT_EQ(temp.Path("pictures"), ref.folder);
        EXPECT_EQ(folder.st_dev, ref.device);
        EXPECT_EQ(folder.st_ino, ref.directory);
    }
    EXPECT_EQ((std::multiset<std::string>{"a.png", "b.jpg", "sub"}), names);
    // The loop already ended on one failure; asking again at the end must give the same answer.
    // The names above also show that "." and ".." are left out.
    EXPECT_EQ(B_ENTRY_NOT_FOUND, dir.GetNextRef(&ref));

    ASSERT_EQ(B_OK, dir.Rewind());
    std::set<std::string> folders;
    BEntry entry;
    while (dir.GetNextEntry(&entry) == B_OK) {
        if (entry.IsDirectory()) {
            char name[B_FILE_NAME_LENGTH];
            entry.GetName(name);
            folders.insert(name);
        }
    }
    EXPECT_EQ((std::set<std::string>{"sub"}), folders);

    // Followed links: one to a folder counts as a folder, a loop stays a link and the
    // listing goes on past it.
    symlink("sub", temp.Path("pictures/to-sub").c_str());
    // This link names itself as its target, so following it can never reach a file or folder.
    symlink("loop", temp.Path("pictures/loop").c_str());
    // The links were made after the last listing had ended, so rewinding has to pick up the
    // changed folder.
    ASSERT_EQ(B_OK, dir.Rewind());
    int32 links = 0, followed = 0, seen = 0;
    while (dir.GetNextEntry(&entry, true) == B_OK) {
        seen++;
        // The bool results add 0 or 1. Of the five entries, loop is the one still seen as a link,
        // while sub and to-sub both count as folders.
        links += entry.IsSymLink();
        followed += entry.IsDirectory();
    }
    EXPECT_EQ(5, seen);
    EXPECT_EQ(1, links);
    EXPECT_EQ(2, followed);
    // Removing the links, which leaves their targets alone, brings the folder back to the three
    // entries counted below.
    unlink(temp.Path("pictures/to-sub").c_str());
    unlink(temp.Path("pictures/loop").c_str());

    EXPECT_EQ(3, dir.CountEntries());
    ASSERT_EQ(B_OK, dir.GetNextRef(&ref));  // counting left the listing at its start
    EXPECT_EQ(3, BDirectory(temp.Path("pictures").c_str()).CountEntries());
}

TEST_F(DirectoryTest, ContainsOnlyWhatIsInside)
{
    // Relative paths start at the directory itself and absolute ones are taken as they stand. The
    // flags narrow the kind of node: "sub" passes as a folder but fails as a file.
    struct Case {
        std::string path;
        int32 flags;
        bool expected;
    } cases[] = {
        {"a.png", B_ANY_NODE, true},
        {"sub/c.gif", B_ANY_NODE, true},
        {temp.Path("pictures/sub/c.gif"), B_FILE_NODE, true},
        {"sub", B_FILE_NODE, false},
        {"sub", B_DIRECTORY_NODE, true},
        {"missing.png", B_ANY_NODE, false},
        {"../pictures", B_ANY_NODE, false},  // the folder itself
        {"..", B_ANY_NODE, false},
        {temp.Path(), B_ANY_NODE, false},
        {"", B_ANY_NODE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.expected, dir.Contains(c.path.c_str(), c.flags));
    }
    BEntry inside(temp.Path("pictures/b.jpg").c_str());
    EXPECT_TRUE(dir.Contains(&inside));
}

TEST_F(DirectoryTest, OpensOnlyFolders)
{
    EXPECT_EQ(B_NOT_A_DIRECTORY, BDirectory(temp.Path("pictures/a.png").c_str()).InitCheck());
    EXPECT_EQ(B_ENTRY_NOT_FOUND, BDirectory(temp.Path("missing").c_str()).InitCheck());

    // The second argument is looked up from dir, not from the current folder.
    BDirectory sub(&dir, "sub");
    ASSERT_EQ(B_OK, sub.InitCheck());
    BEntry entry;
    ASSERT_EQ(B_OK, sub.GetEntry(&entry));
    EXPECT_STREQ(temp.Path("pictures/sub").c_str(), BPath(&entry).Path());
    EXPECT_EQ(B_OK, sub.FindEntry("c.gif", &entry));
    EXPECT_EQ(B_ENTRY_NOT_FOUND, sub.FindEntry("none.gif", &entry));
    EXPECT_FALSE(sub.IsRootDirectory());
    EXPECT_TRUE(BDirectory("/").IsRootDirectory());

    // The object is both the starting point and the one being reset, so its old folder must still
    // be usable while ".." is resolved. From pictures/sub that leads to pictures, with its three
    // entries.
    ASSERT_EQ(B_OK, sub.SetTo(&sub, ".."));  // relative to itself
    EXPECT_EQ(3, sub.CountEntries());
}

}  // namespace
