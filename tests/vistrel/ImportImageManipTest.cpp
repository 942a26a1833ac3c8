// The bridge to the image add-on library, against fixture libraries built beside the
// tests (bridge-fixtures/<name>/libimagemanip.so). The bridge loads them with the real
// loader; a recording loader in front of it shows which paths were tried, in order,
// and keeps the bare name from finding a library installed on the machine.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "ImportImageManip.h"
#include "Message.h"

namespace {

const std::string kFixtures = VISTREL_BRIDGE_FIXTURES;
const char* const kBareName = "libimagemanip.so";

// At file scope because the loader is handed nothing but a path; SetUp() empties both for each
// test.
std::vector<std::string> attempts;
std::string bareNameTarget;  // what the bare name finds; empty: nothing

// Notes the path before loading, so that failed tries are listed too. The bare name itself never
// reaches the system's search: it gives B_ENTRY_NOT_FOUND unless a test has set bareNameTarget.
image_id RecordingLoader(const char* path)
{
    attempts.push_back(path);
    if (strcmp(path, kBareName) == 0)
        return bareNameTarget.empty() ? B_ENTRY_NOT_FOUND : load_add_on(bareNameTarget.c_str());
    return load_add_on(path);
}

std::string FixtureDir(const char* name)
{
    return kFixtures + "/" + name;
}

std::string LibraryIn(const std::string& directory)
{
    return directory + "/" + kBareName;
}

// RTLD_NOLOAD gives a handle only for a library already in the process. That handle counts as a
// use, so it is closed again; otherwise the check itself would keep the library mapped.
bool IsMapped(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

std::string ExecutableDirectory()
{
    char path[PATH_MAX];
    // readlink() writes no terminator, hence the spare byte.
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length < 0)
        return "";
    path[length] = '\0';
    std::string result(path);
    // The last slash is kept: /a/b/test gives /a/b/.
    return result.substr(0, result.rfind('/') + 1);
}

class ImportImageManipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shutdown comes first, because with a library still loaded Image_Init() would succeed
        // without asking the recording loader. LIBRARY_PATH is unset below so that the machine's
        // own value adds no paths.
        Image_Shutdown();
        SetImageManipLoader(RecordingLoader);
        attempts.clear();
        bareNameTarget.clear();
        unsetenv("LIBRARY_PATH");
    }

    void TearDown() override
    {
        Image_Shutdown();
        SetImageManipLoader(nullptr);
        unsetenv("LIBRARY_PATH");
    }

    static void SetLibraryPath(const std::string& value) { setenv("LIBRARY_PATH", value.c_str(), 1); }

    // Every wrapper but Image_Init and Image_Version answers as without a library.
    static void ExpectNotInitialised()
    {
        // Preset to null, so that the last two checks show no wrapper wrote a result. The ids are
        // arbitrary: without a library the answer must not depend on them.
        image_addon_id* list = nullptr;
        int32 count = 0;
        const char* name = nullptr;
        EXPECT_EQ(Image_GetManipulators(nullptr, nullptr, &list, &count), B_NO_INIT);
        EXPECT_EQ(Image_GetConverters(nullptr, nullptr, &list, &count), B_NO_INIT);
        EXPECT_EQ(Image_GetAddonInfo(3, &name, nullptr, nullptr, nullptr), B_NO_INIT);
        EXPECT_EQ(Image_Manipulate(3, nullptr, nullptr, false), B_NO_INIT);
        EXPECT_EQ(Image_Convert(9, nullptr, nullptr, nullptr, false), B_NO_INIT);
        EXPECT_EQ(Image_MakeConfigurationView(3, nullptr, nullptr), B_NO_INIT);
        EXPECT_EQ(Image_GetConfigurationMessage(3, nullptr, nullptr), B_NO_INIT);
        EXPECT_EQ(Image_CreateBBitmapAccessor(nullptr, nullptr), nullptr);
        EXPECT_EQ(Image_Shutdown(), B_NO_INIT);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(name, nullptr);
    }
};

TEST_F(ImportImageManipTest, WithoutLibraryEveryWrapperAnswersNotInitialised)
{
    // With LIBRARY_PATH unset the bare name is the only try, and its error is the one returned.
    EXPECT_EQ(Image_Init(nullptr), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(attempts, std::vector<std::string>{kBareName});
    ExpectNotInitialised();
    EXPECT_STREQ(Image_Version(0, nullptr), "libimagemanip.so not found");
}

TEST_F(ImportImageManipTest, SearchesLibraryPathInOrderAndStopsAtTheFirstLoad)
{
    std::string first = FixtureDir("first");
    // In order: a folder without a library, an empty entry, a name that only begins like %A, and
    // two folders that each hold a library. The last must not show up in attempts.
    SetLibraryPath("%A/bridge-fixtures/none::%Ax:" + first + ":" + FixtureDir("second"));
    char appDirectory[B_PATH_NAME_LENGTH];
    ASSERT_EQ(AppDirectory(appDirectory), B_OK);

    ASSERT_EQ(Image_Init(nullptr), B_OK);

    // AppDirectory() ends in a slash and only %A itself is replaced, so the path made from it has
    // two slashes in a row.
    std::vector<std::string> expected = {
        kBareName,
        std::string(appDirectory) + "/bridge-fixtures/none/libimagemanip.so",
        "/libimagemanip.so",     // the empty entry
        "%Ax/libimagemanip.so",  // "%A" without '/' is an ordinary name
        LibraryIn(first),
    };
    EXPECT_EQ(attempts, expected);
    EXPECT_STREQ(Image_Version(0, nullptr), "fixture first");
}

TEST_F(ImportImageManipTest, AppDirectoryEntryLoadsFromTheExecutablesFolder)
{
    char appDirectory[B_PATH_NAME_LENGTH];
    ASSERT_EQ(AppDirectory(appDirectory), B_OK);
    EXPECT_EQ(std::string(appDirectory), ExecutableDirectory());

    SetLibraryPath("%A/bridge-fixtures/appdir");
    ASSERT_EQ(Image_Init(nullptr), B_OK);
    ASSERT_EQ(attempts.size(), 2u);
    EXPECT_EQ(attempts[1], std::string(appDirectory) + "/bridge-fixtures/appdir/libimagemanip.so");
    EXPECT_STREQ(Image_Version(0, nullptr), "fixture appdir");
}

TEST_F(ImportImageManipTest, AppDirectoryPathThatWouldNotFitIsSkipped)
{
    std::string first = FixtureDir("first");
    // The entry that is too long is dropped before the loader is asked, so attempts does not list
    // it, and the search goes on with the next.
    SetLibraryPath("%A/" + std::string(1100, 'x') + ":" + first);
    ASSERT_EQ(Image_Init(nullptr), B_OK);
    EXPECT_EQ(attempts, (std::vector<std::string>{kBareName, LibraryIn(first)}));
}

TEST_F(ImportImageManipTest, BareNameThatLoadsEndsTheSearch)
{
    // Both places hold a library; the version text shows that the one behind the bare name was
    // taken, and attempts that LIBRARY_PATH was not tried.
    bareNameTarget = LibraryIn(FixtureDir("first"));
    SetLibraryPath(FixtureDir("second"));
    ASSERT_EQ(Image_Init(nullptr), B_OK);
    EXPECT_EQ(attempts, std::vector<std::string>{kBareName});
    EXPECT_STREQ(Image_Version(0, nullptr), "fixture first");
}

TEST_F(ImportImageManipTest, NoLibraryOnTheSearchPathGivesTheLastLoadError)
{
    SetLibraryPath(kFixtures + "/none");
    status_t result = Image_Init(nullptr);
    EXPECT_LT(result, 0);
    // Asks load_add_on() directly for the expected code, which keeps this call out of attempts:
    // the two counted are the bare name and the one folder.
    EXPECT_EQ(result, load_add_on(LibraryIn(kFixtures + "/none").c_str()));
    EXPECT_EQ(attempts.size(), 2u);
}

TEST_F(ImportImageManipTest, IncompleteLibrariesAreUnloadedAndCountAsMissing)
{
    for (const char* name : {"noaccessor", "initfails"}) {
        SCOPED_TRACE(name);
        attempts.clear();
        std::string library = LibraryIn(FixtureDir(name));
        SetLibraryPath(FixtureDir(name));

        EXPECT_EQ(Image_Init(nullptr), B_ERROR);
        EXPECT_FALSE(IsMapped(library));
        ExpectNotInitialised();
        // A failed start leaves the search to be done again.
        EXPECT_EQ(Image_Init(nullptr), B_ERROR);
        // Two starts of two tries each, the bare name and the folder, make four; attempts is
        // cleared for each library.
        EXPECT_EQ(attempts.size(), 4u);
    }
}

TEST_F(ImportImageManipTest, InitAfterSuccessDoesNotLoadAgain)
{
    SetLibraryPath(FixtureDir("first"));
    ASSERT_EQ(Image_Init(nullptr), B_OK);
    ASSERT_EQ(attempts.size(), 2u);
    EXPECT_EQ(Image_Init(nullptr), B_OK);
    EXPECT_EQ(attempts.size(), 2u);
}

TEST_F(ImportImageManipTest, WrappersPassArgumentsAndResultsThrough)
{
    SetLibraryPath(FixtureDir("first"));
    ASSERT_EQ(Image_Init(nullptr), B_OK);

    image_addon_id* list = nullptr;
    int32 count = 0;
    ASSERT_EQ(Image_GetManipulators(nullptr, nullptr, &list, &count), B_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(list[1], 5);
    // The array belongs to the caller and is freed before list is used again.
    delete[] list;
    ASSERT_EQ(Image_GetConverters(nullptr, nullptr, &list, &count), B_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], 9);
    delete[] list;

    const char* name = nullptr;
    int32 version = 0;
    EXPECT_EQ(Image_GetAddonInfo(5, &name, nullptr, nullptr, &version), B_OK);
    EXPECT_STREQ(name, "Fixture 5");
    EXPECT_EQ(version, 105);
    // Id 4 is in neither list above; the library's refusal comes through as B_BAD_VALUE, not as
    // B_NO_INIT.
    EXPECT_EQ(Image_GetAddonInfo(4, &name, nullptr, nullptr, &version), B_BAD_VALUE);

    BBitmap bitmap(BRect(0, 0, 3, 3), B_RGB32);
    BitmapAccessor* source = Image_CreateBBitmapAccessor(&bitmap, nullptr);
    BitmapAccessor* dest = Image_CreateBBitmapAccessor(nullptr, nullptr);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(source->GetBitmap(), &bitmap);
    EXPECT_EQ(dest->GetBitmap(), nullptr);

    BMessage capability;
    BView* view = nullptr;
    // Each expected value ends in the id passed in, and its first digit differs from wrapper to
    // wrapper, so a call that reached the wrong function or lost its id would show.
    EXPECT_EQ(Image_Manipulate(3, source, nullptr, false), 0x1103);
    EXPECT_EQ(Image_Manipulate(5, nullptr, nullptr, true), 0x1015);
    EXPECT_EQ(Image_Convert(9, source, dest, nullptr, true), 0x2119);
    EXPECT_EQ(Image_MakeConfigurationView(4, nullptr, &view), 0x3104);
    EXPECT_EQ(Image_GetConfigurationMessage(6, nullptr, &capability), 0x4106);
    int32 minVersion = 0;
    // 41 goes in by value and 42 comes back through the pointer.
    EXPECT_STREQ(Image_Version(41, &minVersion), "fixture first");
    EXPECT_EQ(minVersion, 42);
    // The accessors are deleted while the library that made them is still loaded; TearDown()
    // unloads it.
    delete source;
    delete dest;
}

TEST_F(ImportImageManipTest, ShutdownUnloadsAndGivesTheLibrarysResult)
{
    std::string library = LibraryIn(FixtureDir("first"));
    SetLibraryPath(FixtureDir("first"));
    ASSERT_EQ(Image_Init(nullptr), B_OK);
    // Shows that IsMapped() can see the library, so that the false below means it was unloaded.
    ASSERT_TRUE(IsMapped(library));

    // The result is the library's own 7, not a plain B_OK from the bridge.
    EXPECT_EQ(Image_Shutdown(), 7);
    EXPECT_FALSE(IsMapped(library));
    ExpectNotInitialised();
}

TEST_F(ImportImageManipTest, VersionLoadsTheLibraryOnDemand)
{
    SetLibraryPath(FixtureDir("second"));
    // No Image_Init() here: asking for the version does the search and leaves the library loaded
    // for the wrappers called after it.
    EXPECT_STREQ(Image_Version(0, nullptr), "fixture second");
    image_addon_id* list = nullptr;
    int32 count = 0;
    EXPECT_EQ(Image_GetManipulators(nullptr, nullptr, &list, &count), B_OK);
    delete[] list;
}

}  // namespace
