/*
 * Checks how BPath builds, normalizes and takes apart paths. A plain absolute path is kept as text
 * and need not exist, while relative paths, dot components and an explicit request lead to a
 * lookup on disk. The tests also cover what a path holds after a failed call, and paths made from
 * refs, entries and directories.
 */
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Directory.h"
#include "Entry.h"
#include "Path.h"
#include "TempFolder.h"

using test::CurrentFolder;
using test::TempFolder;

namespace {

TEST(PathTest, SetToKeepsPlainPathsAndNormalizesTheRest)
{
    TempFolder temp;
    mkdir(temp.Path("sub").c_str(), 0755);
    // Relative cases are completed from the current folder, so it has to be the temporary one.
    CurrentFolder inTemp(temp.Path());
    // The rows for /no/such pass because nothing is looked up. "sub/../sub//" does need a lookup,
    // and its extra slashes disappear when the leaf is joined on.
    struct Case {
        std::string dir;
        const char* leaf;
        bool normalize;
        std::string expected;
    } cases[] = {
        {"/no/such/folder/pic.png", nullptr, false, "/no/such/folder/pic.png"},  // plain: not looked up
        {"/", nullptr, false, "/"},
        {"/no/such", "pic.png", false, "/no/such/pic.png"},
        {"/no/such/", "pic.png", false, "/no/such/pic.png"},
        {"sub", nullptr, false, temp.Path("sub")},  // relative: from the current folder
        {"sub/../sub//", "pic.png", false, temp.Path("sub/pic.png")},
        {temp.Path(), "sub/./x", false, temp.Path("sub/x")},
        {temp.Path("sub"), nullptr, true, temp.Path("sub")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir + " + " + (c.leaf ? c.leaf : "NULL"));
        BPath path;
        ASSERT_EQ(B_OK, path.SetTo(c.dir.c_str(), c.leaf, c.normalize));
        EXPECT_EQ(c.expected, path.Path());
    }
}

TEST(PathTest, SetToRefusesWhatCannotBeAPath)
{
    // Asking to normalize, or having ".." inside, makes the folders count: "/no/such/../folder"
    // fails although a plain path of missing folders is accepted.
    struct Case {
        const char* dir;
        const char* leaf;
        bool normalize;
        status_t expected;
    } cases[] = {
        {"", nullptr, false, B_BAD_VALUE},
        {nullptr, nullptr, false, B_BAD_VALUE},
        {"/tmp", "/etc", false, B_BAD_VALUE},                     // the leaf must be relative
        {"/no/such/folder", "pic.png", true, B_ENTRY_NOT_FOUND},  // normalizing needs the folder
        {"/no/such/../folder", nullptr, false, B_ENTRY_NOT_FOUND},
    };
    for (const Case& c : cases) {
        BPath path;
        EXPECT_EQ(c.expected, path.SetTo(c.dir, c.leaf, c.normalize));
        // After a failed SetTo the path is unset, so Path and Leaf give null and not an empty
        // string.
        EXPECT_EQ(nullptr, path.Path());
        EXPECT_EQ(nullptr, path.Leaf());
    }
    // With the leading slash this is B_PATH_NAME_LENGTH + 1 characters long.
    std::string tooLong = "/" + std::string(B_PATH_NAME_LENGTH, 'a');
    EXPECT_EQ(B_NAME_TOO_LONG, BPath(tooLong.c_str()).InitCheck());
}

TEST(PathTest, LeafParentAndAppend)
{
    // These folders need not exist, because taking the leaf and the parent works on the text.
    BPath path("/pictures/holiday/beach.png");
    EXPECT_STREQ("beach.png", path.Leaf());

    BPath parent;
    ASSERT_EQ(B_OK, path.GetParent(&parent));
    EXPECT_STREQ("/pictures/holiday", parent.Path());
    ASSERT_EQ(B_OK, BPath("/pictures").GetParent(&parent));
    EXPECT_STREQ("/", parent.Path());
    // The root has an empty leaf, not a null one, which tells it from an unset path.
    EXPECT_STREQ("", parent.Leaf());
    // The object is also its own output. The failure must leave it at "/", since the appends below
    // start from there.
    EXPECT_EQ(B_ENTRY_NOT_FOUND, parent.GetParent(&parent));

    ASSERT_EQ(B_OK, parent.Append("pictures"));
    ASSERT_EQ(B_OK, parent.Append("a/b.png"));
    EXPECT_STREQ("/pictures/a/b.png", parent.Path());
    // An absolute path cannot be appended, and the refused call keeps the path as it was.
    EXPECT_EQ(B_BAD_VALUE, parent.Append("/etc"));
    EXPECT_STREQ("/pictures/a/b.png", parent.Path());
    EXPECT_TRUE(parent == "/pictures/a/b.png");
}

TEST(PathTest, MadeFromRefsEntriesAndDirectories)
{
    TempFolder temp;
    temp.WriteFile("pic.png", "png");
    entry_ref ref;
    ASSERT_EQ(B_OK, get_ref_for_path(temp.Path("pic.png").c_str(), &ref));
    EXPECT_STREQ(temp.Path("pic.png").c_str(), BPath(&ref).Path());

    // The root's ref has the name "." in folder "/", and the path made from it must be "/" and not
    // "/.".
    entry_ref root;
    ASSERT_EQ(B_OK, get_ref_for_path("/", &root));
    EXPECT_STREQ("/", BPath(&root).Path());

    BEntry entry(temp.Path("pic.png").c_str());
    EXPECT_STREQ(temp.Path("pic.png").c_str(), BPath(&entry).Path());

    BDirectory dir(temp.Path().c_str());
    // new.png does not exist; joining a directory and a leaf does not require it.
    EXPECT_STREQ(temp.Path("new.png").c_str(), BPath(&dir, "new.png").Path());
}

}  // namespace
