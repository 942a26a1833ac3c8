// Moving files to the desktop's trash: they land in the user's trash with a
// .trashinfo that names where they came from, and a file the trash refuses stays.
// The test's files and its XDG_DATA_HOME share one file system, as a user's home
// does; GLib reads XDG_DATA_HOME once a process, so the whole suite shares one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "Errors.h"
#include "TempFolder.h"
#include "Trash.h"

namespace {

class TrashTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sHome.reset(new test::TempFolder());
        setenv("XDG_DATA_HOME", sHome->Path("data").c_str(), 1);
    }
    static void TearDownTestSuite() { sHome.reset(); }

    static std::string Trashed(const std::string& leaf) { return sHome->Path("data/Trash/files/" + leaf); }
    static std::string Info(const std::string& leaf) { return sHome->Path("data/Trash/info/" + leaf + ".trashinfo"); }

    test::TempFolder fFiles;
    static std::unique_ptr<test::TempFolder> sHome;
};

std::unique_ptr<test::TempFolder> TrashTest::sHome;

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(TrashTest, FileLandsInTheTrashWithItsOrigin)
{
    fFiles.WriteFile("photo 1.jpg", "the pixels");
    std::string reason;
    ASSERT_EQ(move_to_trash(fFiles.Path("photo 1.jpg").c_str(), &reason), B_OK) << reason;

    EXPECT_FALSE(fFiles.Exists("photo 1.jpg"));
    EXPECT_EQ(Contents(Trashed("photo 1.jpg")), "the pixels");
    std::string info = Contents(Info("photo 1.jpg"));
    EXPECT_NE(info.find("[Trash Info]"), std::string::npos) << info;
    // The origin is a URI-escaped absolute path.
    EXPECT_NE(info.find("Path=" + fFiles.Path("photo%201.jpg")), std::string::npos) << info;
    EXPECT_NE(info.find("DeletionDate="), std::string::npos) << info;
}

TEST_F(TrashTest, SecondFileOfTheSameNameIsKeptApart)
{
    test::TempFolder other;
    fFiles.WriteFile("same.png", "first");
    other.WriteFile("same.png", "second");
    ASSERT_EQ(move_to_trash(fFiles.Path("same.png").c_str()), B_OK);
    ASSERT_EQ(move_to_trash(other.Path("same.png").c_str()), B_OK);

    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Trashed("")))
        copies += entry.path().filename().string().rfind("same", 0) == 0 ? 1 : 0;
    EXPECT_EQ(copies, 2);
    EXPECT_FALSE(fFiles.Exists("same.png"));
    EXPECT_FALSE(other.Exists("same.png"));
}

TEST_F(TrashTest, MissingFileIsReportedNotFound)
{
    std::string reason;
    EXPECT_EQ(move_to_trash(fFiles.Path("gone.gif").c_str(), &reason), B_ENTRY_NOT_FOUND);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(move_to_trash(""), B_BAD_VALUE);
    EXPECT_EQ(move_to_trash(nullptr), B_BAD_VALUE);
}

// /dev/shm is a system-internal mount apart from the test's home: GLib keeps no
// trash there, and the file must not be deleted instead.
TEST_F(TrashTest, RefusedFileStaysWhereItWas)
{
    std::string path = "/dev/shm/vistrel-trash-test-" + std::to_string(getpid());
    {
        std::ofstream file(path);
        if (!file.good())
            GTEST_SKIP() << "no /dev/shm here";
        file << "kept";
    }
    std::string reason;
    status_t status = move_to_trash(path.c_str(), &reason);
    bool stayed = std::filesystem::exists(path);
    std::string contents = Contents(path);
    unlink(path.c_str());
    EXPECT_NE(status, B_OK);
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(contents, "kept");
}

}  // namespace
