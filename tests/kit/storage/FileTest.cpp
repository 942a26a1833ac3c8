/*
 * Checks BFile on real files: what the open modes create, erase or refuse, how reading, writing
 * and seeking move the position, and when the descriptor is closed. Results are compared with the
 * contents on disk, so a call that reports an error but still changes the file is caught. Other
 * tests cover appending, opening a FIFO, and opening through a ref or an entry.
 */
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Entry.h"
#include "File.h"
#include "TempFolder.h"

using test::TempFolder;

namespace {

// Counts the entries Linux lists for this process under /proc/self/fd. The iterator's own
// descriptor is among them, so the number is useful for comparing two calls, not as an exact
// total.
size_t open_descriptor_count()
{
    size_t count = 0;
    for (auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        count++;
    }
    return count;
}

TEST(FileTest, OpenModesCreateEraseAndRefuse)
{
    TempFolder temp;
    temp.WriteFile("old.png", "old contents");
    mkdir(temp.Path("folder").c_str(), 0755);
    // Each row gives an open mode, the status expected and what the file must hold afterwards. A
    // refused open has to leave the old contents as they were, and a missing file must not appear
    // unless creation was asked for.
    struct Case {
        const char* leaf;
        uint32 mode;
        status_t expected;
        const char* contentsAfter;  // nullptr: the file must not exist
    } cases[] = {
        {"new.png", B_READ_WRITE | B_CREATE_FILE, B_OK, ""},
        {"new.png", B_WRITE_ONLY, B_ENTRY_NOT_FOUND, nullptr},  // no create: nothing made
        {"old.png", B_READ_WRITE | B_CREATE_FILE, B_OK, "old contents"},
        {"old.png", B_WRITE_ONLY | B_ERASE_FILE, B_OK, ""},
        {"old.png", B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS, B_FILE_EXISTS, "old contents"},
        {"old.png", B_READ_ONLY | B_ERASE_FILE, B_BAD_VALUE, "old contents"},  // would lose the file
        {"old.png", B_ACCESS_MODE_MASK, B_BAD_VALUE, "old contents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.leaf) + " mode " + std::to_string(c.mode));
        // The first case creates new.png. If it stayed, the next case, which expects a missing
        // file, would open it and succeed. Removing a file that is not there does no harm.
        std::filesystem::remove(temp.Path("new.png"));
        // The erasing case empties old.png, so the contents are put back before the next open.
        temp.WriteFile("old.png", "old contents");
        BFile file(temp.Path(c.leaf).c_str(), c.mode);
        EXPECT_EQ(c.expected, file.InitCheck());
        if (c.contentsAfter == nullptr)
            EXPECT_FALSE(temp.Exists(c.leaf));
        else
            EXPECT_EQ(c.contentsAfter, temp.ReadFile(c.leaf));
    }

    // Linux itself lets a folder be opened for reading, so the read-only case shows that BFile
    // adds its own check.
    const uint32 folderModes[] = {B_READ_ONLY, B_READ_WRITE, B_READ_WRITE | B_CREATE_FILE};
    for (uint32 mode : folderModes) {
        BFile folder(temp.Path("folder").c_str(), mode);
        EXPECT_EQ(B_IS_A_DIRECTORY, folder.InitCheck()) << "mode " << mode;
    }
}

TEST(FileTest, ReadOnlyFileRefusesWrites)
{
    TempFolder temp;
    temp.WriteFile("pic.png", "picture");
    BFile file(temp.Path("pic.png").c_str(), B_READ_ONLY);
    ASSERT_EQ(B_OK, file.InitCheck());
    EXPECT_TRUE(file.IsReadable());
    EXPECT_FALSE(file.IsWritable());
    // The exact error is left open here; what counts is that all three calls fail and the picture
    // stays whole.
    EXPECT_LT(file.Write("xx", 2), 0);
    EXPECT_LT(file.WriteAt(0, "xx", 2), 0);
    EXPECT_NE(B_OK, file.SetSize(0));
    EXPECT_EQ("picture", temp.ReadFile("pic.png"));
}

TEST(FileTest, PositionableStream)
{
    TempFolder temp;
    BFile file(temp.Path("data").c_str(), B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(B_OK, file.InitCheck());

    EXPECT_EQ(6, file.Write("abcdef", 6));
    EXPECT_EQ(6, file.Position());
    // Two bytes replaced at offset 1 turn "abcdef" into "aXYdef".
    EXPECT_EQ(2, file.WriteAt(1, "XY", 2));
    EXPECT_EQ(6, file.Position());  // ReadAt and WriteAt leave the position alone

    char buffer[16] = {};
    // Sixteen bytes are asked for at offset 3 of a six byte file, so three come back. The zeroed
    // buffer supplies the end of the string for the next check.
    EXPECT_EQ(3, file.ReadAt(3, buffer, sizeof(buffer)));  // stops at the end
    EXPECT_STREQ("def", buffer);
    // Reading beyond the end is not an error and gives 0 bytes, while a negative offset is
    // refused.
    EXPECT_EQ(0, file.ReadAt(100, buffer, sizeof(buffer)));
    EXPECT_EQ(B_BAD_VALUE, file.ReadAt(-1, buffer, 1));

    // Seek returns the new position: 6 - 4 = 2.
    EXPECT_EQ(2, file.Seek(-4, SEEK_END));
    // The buffer still holds "def" from the earlier read and is cleared so that old bytes cannot
    // pass for new ones.
    memset(buffer, 0, sizeof(buffer));
    EXPECT_EQ(4, file.Read(buffer, sizeof(buffer)));
    EXPECT_STREQ("Ydef", buffer);
    // 7 is not one of the seek modes.
    EXPECT_EQ(B_BAD_VALUE, file.Seek(0, 7));

    // Cutting "aXYdef" to three bytes leaves "aXY", which is read back from disk below.
    ASSERT_EQ(B_OK, file.SetSize(3));
    off_t size = 0;
    ASSERT_EQ(B_OK, file.GetSize(&size));
    EXPECT_EQ(3, size);
    EXPECT_EQ(B_OK, file.Sync());
    EXPECT_EQ("aXY", temp.ReadFile("data"));
}

TEST(FileTest, OpenAtEndAppends)
{
    TempFolder temp;
    temp.WriteFile("log", "start;");
    BFile file(temp.Path("log").c_str(), B_WRITE_ONLY | B_OPEN_AT_END);
    ASSERT_EQ(B_OK, file.InitCheck());
    // In append mode a write goes to the end wherever the position is, so seeking to the start
    // must not let "more" overwrite "start;".
    file.Seek(0, SEEK_SET);
    EXPECT_EQ(4, file.Write("more", 4));
    EXPECT_EQ("start;more", temp.ReadFile("log"));
}

TEST(FileTest, DescriptorIsClosedWhenTheFileGoes)
{
    TempFolder temp;
    temp.WriteFile("pic.png", "png");
    // The starting count is taken after the set-up, so that just the BFile can change it.
    size_t before = open_descriptor_count();
    {
        BFile file(temp.Path("pic.png").c_str(), B_READ_ONLY);
        ASSERT_EQ(B_OK, file.InitCheck());
        EXPECT_EQ(before + 1, open_descriptor_count());
        // Reopening through SetTo has to release the earlier descriptor, so the count stays one
        // above the start instead of growing to two.
        ASSERT_EQ(B_OK, file.SetTo(temp.Path("pic.png").c_str(), B_READ_WRITE));
        EXPECT_EQ(before + 1, open_descriptor_count());
    }
    // Leaving the block destroyed the file, which must bring the count back.
    EXPECT_EQ(before, open_descriptor_count());
}

TEST(FileTest, FifoWithoutWriterOpensAtOnce)
{
    // A picture viewer handed a FIFO must not hang waiting for a writer.
    TempFolder temp;
    // A plain blocking open of a FIFO for reading waits until some process opens it for writing,
    // and this test has no writer.
    ASSERT_EQ(0, mkfifo(temp.Path("fifo").c_str(), 0644));
    BFile file(temp.Path("fifo").c_str(), B_READ_ONLY);
    ASSERT_EQ(B_OK, file.InitCheck());
    char byte;
    EXPECT_LT(file.ReadAt(0, &byte, 1), 0);  // not positionable
    EXPECT_EQ(0, file.Read(&byte, 1));       // no writer: at its end
}

TEST(FileTest, OpenedThroughRefAndEntry)
{
    TempFolder temp;
    temp.WriteFile("pic.png", "png");
    entry_ref ref;
    ASSERT_EQ(B_OK, get_ref_for_path(temp.Path("pic.png").c_str(), &ref));
    BFile byRef(&ref, B_READ_ONLY);
    // Four zeroed bytes leave room for the terminator after the three that are read.
    char buffer[4] = {};
    EXPECT_EQ(3, byRef.Read(buffer, 3));
    EXPECT_STREQ("png", buffer);

    BEntry entry(temp.Path("pic.png").c_str());
    BFile byEntry(&entry, B_READ_ONLY);
    EXPECT_EQ(B_OK, byEntry.InitCheck());

    // A BFile that was never opened reports B_NO_INIT, both from InitCheck and from a read.
    BFile unset;
    EXPECT_EQ(B_NO_INIT, unset.InitCheck());
    EXPECT_EQ(B_NO_INIT, unset.Read(buffer, 1));
}

}  // namespace
