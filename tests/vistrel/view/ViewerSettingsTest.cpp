// The remembered settings: what a file's text means, and a round trip through the
// settings folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "TempFolder.h"
#include "ViewerSettings.h"

TEST(ViewerSettings, TextThatIsNotPlainGivesTheDefault)
{
    struct Case {
        const char* text;
        bool fit;
    };
    // Blanks around the key and the value, a CRLF ending and a missing last newline are all
    // accepted, and a line with another key is passed over. Only the value "true" turns the
    // setting on; "yes" or a key without a value leaves it off.
    const Case cases[] = {
        {"fit-large-pictures = true\n", true},
        {"  fit-large-pictures=true  \r\n", true},
        {"fit-large-pictures = false\n", false},
        {"fit-large-pictures = yes\n", false},
        {"fit-large-pictures\n", false},
        {"something-else = true\nfit-large-pictures = true", true},
        {"", false},
        {"\xff\xfe fit-large-pictures = \x01true", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.fit, ParseViewerSettings(c.text).fitLargePictures);
    }
}

TEST(ViewerSettings, SavedSettingsComeBackAndADamagedFileMeansTheDefault)
{
    test::TempFolder folder;
    // Must come before the first load, so that loading and saving use the temporary folder and not
    // the user's own settings. The 1 replaces a value already set.
    setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    EXPECT_FALSE(LoadViewerSettings().fitLargePictures);  // no file yet

    ViewerSettings settings;
    settings.fitLargePictures = true;
    ASSERT_EQ(B_OK, SaveViewerSettings(settings));
    EXPECT_EQ(folder.Path() + "/vistrel/settings", ViewerSettingsPath());
    EXPECT_TRUE(LoadViewerSettings().fitLargePictures);

    // Replaces the valid file just saved, so a true result here could only be a leftover of the
    // earlier load.
    std::ofstream(ViewerSettingsPath(), std::ios::trunc) << std::string(100000, 'x');
    EXPECT_FALSE(LoadViewerSettings().fitLargePictures);

    // A settings "file" that is a folder cannot be read, nor replaced.
    std::remove(ViewerSettingsPath().c_str());
    // The file was removed first because mkdir cannot make a folder where a file stands. The inner
    // x keeps the folder from being empty, so it cannot simply be replaced by a file.
    ASSERT_EQ(0, system(("mkdir -p '" + ViewerSettingsPath() + "/x'").c_str()));
    EXPECT_FALSE(LoadViewerSettings().fitLargePictures);
    EXPECT_NE(B_OK, SaveViewerSettings(settings));
    unsetenv("XDG_CONFIG_HOME");
}
