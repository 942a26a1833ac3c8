/*
 * Checks that find_directory derives the user, settings, data, cache and temporary folders from
 * environment variables, and creates missing ones when asked. ScopedVariable changes the
 * environment for the length of a scope and then puts it back, so one case does not affect the
 * next.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "FindDirectory.h"
#include "Path.h"
#include "TempFolder.h"

using test::TempFolder;

namespace {

// Sets or clears an environment variable for one test.
class ScopedVariable {
public:
    // The old value is copied before the change, because the pointer from getenv may no longer
    // hold once the variable is set again. A null value clears the variable.
    ScopedVariable(const char* name, const char* value)
        : fName(name), fHad(getenv(name) != nullptr), fOld(fHad ? getenv(name) : "")
    {
        if (value == nullptr)
            unsetenv(name);
        else
            setenv(name, value, 1);
    }
    // fHad tells a variable that was unset from one that was empty, so each is restored as it was.
    ~ScopedVariable()
    {
        if (fHad)
            setenv(fName.c_str(), fOld.c_str(), 1);
        else
            unsetenv(fName.c_str());
    }

private:
    std::string fName;
    // Must stay declared before fOld: members are initialised in declaration order, and the
    // initialiser of fOld reads this flag to avoid building a string from null.
    bool fHad;
    std::string fOld;
};

TEST(FindDirectoryTest, FollowsTheXdgRules)
{
    ScopedVariable home("HOME", "/home/viewer");
    // An XDG variable that is empty or holds a relative path is treated as unset, so the default
    // below HOME is used: "relative/config" gives /home/viewer/.config.
    struct Case {
        directory_which which;
        const char* variable;
        const char* value;
        const char* expected;
    } cases[] = {
        {B_USER_DIRECTORY, "HOME", "/home/viewer", "/home/viewer"},
        {B_USER_SETTINGS_DIRECTORY, "XDG_CONFIG_HOME", "/etc/viewer-config", "/etc/viewer-config"},
        {B_USER_SETTINGS_DIRECTORY, "XDG_CONFIG_HOME", nullptr, "/home/viewer/.config"},
        {B_USER_SETTINGS_DIRECTORY, "XDG_CONFIG_HOME", "", "/home/viewer/.config"},
        {B_USER_SETTINGS_DIRECTORY, "XDG_CONFIG_HOME", "relative/config", "/home/viewer/.config"},
        {B_USER_DATA_DIRECTORY, "XDG_DATA_HOME", nullptr, "/home/viewer/.local/share"},
        {B_USER_CACHE_DIRECTORY, "XDG_CACHE_HOME", "/var/cache/viewer", "/var/cache/viewer"},
        {B_SYSTEM_TEMP_DIRECTORY, "TMPDIR", nullptr, "/tmp"},
        {B_SYSTEM_TEMP_DIRECTORY, "TMPDIR", "/var/tmp", "/var/tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + (c.value ? c.value : "(unset)"));
        // Ends with each pass of the loop. For the HOME case it puts back the value that home set
        // above.
        ScopedVariable variable(c.variable, c.value);
        BPath path;
        ASSERT_EQ(B_OK, find_directory(c.which, &path));
        EXPECT_STREQ(c.expected, path.Path());
    }
}

TEST(FindDirectoryTest, CreatesMissingFoldersWhenAsked)
{
    TempFolder temp;
    std::string config = temp.Path("home/.config");
    ScopedVariable home("HOME", temp.Path("home").c_str());
    // Cleared so that the settings folder comes from HOME, which points at a folder that does not
    // exist yet.
    ScopedVariable xdg("XDG_CONFIG_HOME", nullptr);

    BPath path;
    ASSERT_EQ(B_OK, find_directory(B_USER_SETTINGS_DIRECTORY, &path));
    EXPECT_FALSE(temp.Exists("home"));  // only asked, not made

    // Two levels are missing, home and .config, and both have to be made.
    ASSERT_EQ(B_OK, find_directory(B_USER_SETTINGS_DIRECTORY, &path, true));
    EXPECT_EQ(config, path.Path());
    EXPECT_TRUE(temp.Exists("home/.config"));

    char buffer[B_PATH_NAME_LENGTH];
    ASSERT_EQ(B_OK, find_directory(B_USER_SETTINGS_DIRECTORY, -1, false, buffer, sizeof(buffer)));
    EXPECT_EQ(config, buffer);
    // Four bytes cannot hold the path, which must give an error instead of a shortened path.
    EXPECT_EQ(B_NAME_TOO_LONG, find_directory(B_USER_SETTINGS_DIRECTORY, -1, false, buffer, 4));

    temp.WriteFile("file", "");
    // Changes the same variable as xdg; being destroyed first, it restores the cleared state
    // before xdg restores the original. A regular file stands where a parent folder is needed, so
    // creation must fail.
    ScopedVariable blocked("XDG_CONFIG_HOME", temp.Path("file/config").c_str());
    EXPECT_NE(B_OK, find_directory(B_USER_SETTINGS_DIRECTORY, &path, true));
}

}  // namespace
