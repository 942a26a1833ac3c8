/*
 * Checks how paths turn into entry_ref values and how BEntry uses them to examine, rename and
 * remove files. A ref holds the containing folder, by path and by device and inode, plus a leaf
 * name, and that split explains most of the expected results: the folder has to exist, while the
 * leaf need not. The fixture builds a small tree with a file, a subfolder and a link to that
 * subfolder. Expected identities come from stat, and file contents are read back after renames.
 */
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Directory.h"
#include "Entry.h"
#include "Path.h"
#include "TempFolder.h"

using test::CurrentFolder;
using test::TempFolder;

namespace {

class EntryTest : public testing::Test {
protected:
    void SetUp() override
    {
        temp.WriteFile("pic.png", "png");
        mkdir(temp.Path("sub").c_str(), 0755);
        temp.WriteFile("sub/inner.gif", "gif");
        // The target is relative, so it is resolved from the folder that holds the link.
        symlink("sub", temp.Path("link").c_str());
    }

    TempFolder temp;
};

TEST_F(EntryTest, PathsResolveToFolderAndLeaf)
{
    // The relative cases below depend on the temporary folder being the current one.
    CurrentFolder inTemp(temp.Path());
    // Splitting at the last slash gives the folder and name of the temporary folder itself:
    // "/tmp/x" would give "/tmp" and "x". The "sub/.." case resolves to that folder and needs both
    // halves.
    std::string parent = temp.Path().substr(0, temp.Path().rfind('/'));
    std::string tempLeaf = temp.Path().substr(temp.Path().rfind('/') + 1);
    // The folder part is expected with links and dot components resolved. The root has no folder
    // above it, so it is described as "." inside "/".
    struct Case {
        std::string path;
        std::string folder;
        std::string name;
    } cases[] = {
        {"pic.png", temp.Path(), "pic.png"},  // relative, from the current folder
        {"./sub/inner.gif", temp.Path("sub"), "inner.gif"},
        {"not-yet.png", temp.Path(), "not-yet.png"},  // a leaf that does not exist yet
        {"sub/../pic.png", temp.Path(), "pic.png"},
        {"sub/..", parent, tempLeaf},  // ".." as the leaf names a folder
        {"sub/", temp.Path(), "sub"},
        {"link/inner.gif", temp.Path("sub"), "inner.gif"},  // a linked folder is followed
        {"link", temp.Path(), "link"},                      // a link as the leaf is not
        {temp.Path("pic.png"), temp.Path(), "pic.png"},
        {"/", "/", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        entry_ref ref;
        ASSERT_EQ(B_OK, get_ref_for_path(c.path.c_str(), &ref));
        EXPECT_EQ(c.folder, ref.folder);
        EXPECT_STREQ(c.name.c_str(), ref.name);
        struct stat folder;
        // Comparing device and inode proves that the ref points at the actual folder, beyond
        // having the right text.
        ASSERT_EQ(0, stat(c.folder.c_str(), &folder));
        EXPECT_EQ(folder.st_dev, ref.device);
        EXPECT_EQ(folder.st_ino, ref.directory);
    }
}

TEST_F(EntryTest, UnresolvablePathsFail)
{
    CurrentFolder inTemp(temp.Path());
    // Components before the leaf are really looked up. "missing/.." would shorten to the current
    // folder as text, yet it fails because missing does not exist, and a file in the middle of a
    // path is not a folder.
    struct Case {
        const char* path;
        status_t expected;
    } cases[] = {
        {"", B_BAD_VALUE},
        {nullptr, B_BAD_VALUE},
        {"missing/pic.png", B_ENTRY_NOT_FOUND},
        {"missing/..", B_ENTRY_NOT_FOUND},
        {"pic.png/inside", B_NOT_A_DIRECTORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path == nullptr ? "NULL" : c.path);
        entry_ref ref;
        EXPECT_EQ(c.expected, get_ref_for_path(c.path, &ref));
    }
    entry_ref ref;
    // The two lengths sit on either side of the 255 byte limit for a name. The shorter one
    // succeeds although no such file exists.
    EXPECT_EQ(B_NAME_TOO_LONG, get_ref_for_path(std::string(256, 'a').c_str(), &ref));
    EXPECT_EQ(B_OK, get_ref_for_path(std::string(255, 'a').c_str(), &ref));
}

TEST_F(EntryTest, RefsCompareByFolderAndNameAndOwnTheirName)
{
    // The first two reach the same file by different routes and must be equal; the third differs
    // in both folder and name.
    entry_ref direct, roundabout, other;
    ASSERT_EQ(B_OK, get_ref_for_path(temp.Path("pic.png").c_str(), &direct));
    ASSERT_EQ(B_OK, get_ref_for_path(temp.Path("sub/../pic.png").c_str(), &roundabout));
    ASSERT_EQ(B_OK, get_ref_for_path(temp.Path("sub/inner.gif").c_str(), &other));
    EXPECT_EQ(direct, roundabout);
    EXPECT_NE(direct, other);
    // Exactly one of the two comparisons may be true for different refs, as a std::set needs to
    // order them.
    EXPECT_NE(direct < other, other < direct);

    // Renaming the original must not show through the copy, which would happen if both shared one
    // name buffer.
    entry_ref copy = direct;
    direct.set_name("renamed.png");
    EXPECT_STREQ("pic.png", copy.name);
    EXPECT_NE(direct, copy);

    // copy still equals roundabout, so three refs leave two elements in the set.
    std::set<entry_ref> refs = {copy, roundabout, other};
    EXPECT_EQ(2u, refs.size());
}

TEST_F(EntryTest, EntryTellsKindAndTraversesLinks)
{
    // Without the second argument a link is described as itself; passing true, as below, moves on
    // to its target.
    BEntry link(temp.Path("link").c_str());
    ASSERT_EQ(B_OK, link.InitCheck());
    EXPECT_TRUE(link.IsSymLink());
    EXPECT_FALSE(link.IsDirectory());

    BEntry target(temp.Path("link").c_str(), true);
    EXPECT_TRUE(target.IsDirectory());
    BPath path;
    ASSERT_EQ(B_OK, target.GetPath(&path));
    EXPECT_STREQ(temp.Path("sub").c_str(), path.Path());

    // An entry may name something that does not exist yet. InitCheck accepts it, and Exists tells
    // whether it is there.
    BEntry missing(temp.Path("nothing.png").c_str());
    EXPECT_EQ(B_OK, missing.InitCheck());
    EXPECT_FALSE(missing.Exists());

    // The two links point at each other, so following them has no end and must stop with an error.
    symlink("loop-b", temp.Path("loop-a").c_str());
    symlink("loop-a", temp.Path("loop-b").c_str());
    EXPECT_EQ(B_LINK_LIMIT, BEntry(temp.Path("loop-a").c_str(), true).InitCheck());
}

TEST_F(EntryTest, EntryGivesRefNameParentAndSize)
{
    BDirectory dir(temp.Path().c_str());
    BEntry entry(&dir, "sub/inner.gif");
    ASSERT_EQ(B_OK, entry.InitCheck());

    char name[B_FILE_NAME_LENGTH];
    ASSERT_EQ(B_OK, entry.GetName(name));
    EXPECT_STREQ("inner.gif", name);
    off_t size = 0;
    ASSERT_EQ(B_OK, entry.GetSize(&size));
    // The fixture wrote the three bytes "gif".
    EXPECT_EQ(3, size);

    entry_ref ref;
    ASSERT_EQ(B_OK, entry.GetRef(&ref));
    // Going from entry to ref and back must lead to the same file.
    BEntry fromRef(&ref);
    EXPECT_TRUE(fromRef.IsFile());

    BEntry parent;
    ASSERT_EQ(B_OK, entry.GetParent(&parent));
    BPath parentPath(&parent);
    EXPECT_STREQ(temp.Path("sub").c_str(), parentPath.Path());

    BEntry root("/");
    // The root has nothing above it, so asking for its parent fails.
    EXPECT_EQ(B_ENTRY_NOT_FOUND, root.GetParent(&parent));
}

TEST_F(EntryTest, RefsThatCannotBeOpenedAreRefused)
{
    // Built from bare numbers and a name, this ref has no folder found by a path lookup, so there
    // is nothing to open it from.
    entry_ref noFolder(1, 2, "pic.png");
    EXPECT_EQ(B_ENTRY_NOT_FOUND, BEntry(&noFolder).InitCheck());

    // A name with a '/' would lead out of the ref's folder.
    entry_ref escaping;
    // Starting from a ref that resolves leaves the changed name as the sole reason for the
    // refusal.
    ASSERT_EQ(B_OK, get_ref_for_path(temp.Path("sub/inner.gif").c_str(), &escaping));
    escaping.set_name("../pic.png");
    EXPECT_EQ(B_BAD_VALUE, BEntry(&escaping).InitCheck());
    EXPECT_EQ(B_BAD_VALUE, BPath(&escaping).InitCheck());
}

TEST_F(EntryTest, RenameKeepsExistingEntriesUnlessClobbering)
{
    temp.WriteFile("other.png", "other");
    BEntry entry(temp.Path("pic.png").c_str());

    // Without the clobber argument an existing target is an error, and both files keep their
    // contents.
    EXPECT_EQ(B_FILE_EXISTS, entry.Rename("other.png"));
    EXPECT_EQ("other", temp.ReadFile("other.png"));
    EXPECT_EQ("png", temp.ReadFile("pic.png"));

    // The new name is taken from the entry's own folder, which is why no current folder is set in
    // this test.
    ASSERT_EQ(B_OK, entry.Rename("sub/moved.png"));
    EXPECT_FALSE(temp.Exists("pic.png"));
    EXPECT_EQ("png", temp.ReadFile("sub/moved.png"));

    // The entry followed the move into sub, where a relative "other.png" would now be looked up,
    // so the target is given in full. True allows it to replace the existing file.
    ASSERT_EQ(B_OK, entry.Rename(temp.Path("other.png").c_str(), true));
    EXPECT_EQ("png", temp.ReadFile("other.png"));

    // After two renames the entry stands for other.png, so that is the file removed. The entry
    // itself stays initialised, like one made for a missing name.
    ASSERT_EQ(B_OK, entry.Remove());
    EXPECT_FALSE(temp.Exists("other.png"));
    EXPECT_EQ(B_OK, entry.InitCheck());
}

}  // namespace
