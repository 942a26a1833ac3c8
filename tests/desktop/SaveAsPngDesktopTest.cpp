// Save As to PNG with the keyboard through both panels: Ctrl+S, PNG chosen in
// Select Format and taken with Enter, a name typed into the save panel. The file
// holds the picture pixel for pixel and carries the PNG MIME type.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "ListItem.h"
#include "ListView.h"
#include "OS.h"
#include "OutputFormatWindow.h"
#include "ProgressiveBitmapStream.h"
#include "TranslatorRoster.h"

using namespace desktop;

namespace {

// Where PNG is in the Select Format list for a true-colour picture, from the same
// view and translators as the program uses; -1 when no translator writes PNG.
int32 PngIndex(const BBitmap* picture)
{
    BTranslatorRoster roster;
    roster.AddTranslators(VISTREL_BUILD_DIR "/translators");
    BBitmap copy(picture->Bounds(), B_RGB32);
    ProgressiveBitmapStream stream(&copy);
    OutputFormatView view(BRect(0, 0, 325, 277), &stream, nullptr, &roster);
    BListView* list = dynamic_cast<BListView*>(view.FindView("list"));
    for (int32 i = 0; list != nullptr && i < list->CountItems(); i++) {
        if (strncmp(static_cast<BStringItem*>(list->ItemAt(i))->Text(), "PNG", 3) == 0)
            return i;
    }
    return -1;
}

std::string MimeTypeOf(const std::string& path)
{
    char value[256];
    ssize_t length = getxattr(path.c_str(), "user.mime_type", value, sizeof(value));
    return length > 0 ? std::string(value, strnlen(value, size_t(length))) : std::string();
}

}  // namespace

TEST(SaveAsPngDesktopTest, SavesThePictureExactlyThroughBothPanels)
{
    std::string missing;
    if (!ToolsPresent(&missing))
        GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
    DesktopSession session;
    ASSERT_TRUE(session.StartServer(1024, 768)) << "Xvfb did not start";
    std::string home = session.Folder() + "/home";
    ASSERT_EQ(0, mkdir(home.c_str(), 0755));
    setenv("HOME", home.c_str(), 1);
    std::string path = session.Folder() + "/picture.png";
    std::unique_ptr<BBitmap> picture(WriteGradientPng(path, 130, 90, 50));
    ASSERT_NE(nullptr, picture);
    int32 pngIndex = PngIndex(picture.get());
    ASSERT_GE(pngIndex, 0) << "no translator offers PNG for a true-colour picture";
    ASSERT_TRUE(session.StartProgram({path}));
    XWindow window;
    ASSERT_TRUE(session.WaitForWindow("picture.png", &window));

    KeyTo(session, window, "ctrl+s");
    XWindow formats;
    ASSERT_TRUE(session.WaitForWindow("Select Format", &formats)) << "Ctrl+S did not open Select Format";
    snooze(300000);
    std::string keys = "--delay 40";
    for (int32 i = 0; i < pngIndex; i++)
        keys += " Down";
    KeyTo(session, formats, keys);
    snooze(300000);
    KeepScreenshot(session, "save-as-png-select-format");
    KeyTo(session, formats, "Return");
    ASSERT_TRUE(session.WaitForWindowGone("Select Format")) << "Enter did not take the format";

    XWindow panel;
    ASSERT_TRUE(session.WaitForWindow("Save", &panel)) << "no save panel";
    snooze(300000);
    KeyTo(session, panel, "--delay 40 s a v e d period p n g");
    KeepScreenshot(session, "save-as-png-save-panel");
    KeyTo(session, panel, "Return");
    ASSERT_TRUE(session.WaitForWindowGone("Save")) << "the save panel stayed";

    std::string saved = home + "/saved.png";
    struct stat info;
    for (bigtime_t end = system_time() + 10000000; system_time() < end && stat(saved.c_str(), &info) != 0;)
        snooze(50000);
    // The title is "Saving…" while the save runs, and the picture's name again after.
    snooze(300000);
    ASSERT_TRUE(session.WaitForWindow("picture.png", &window)) << "the save did not end";
    std::unique_ptr<BBitmap> written(DecodePicture(saved));
    ASSERT_NE(nullptr, written) << "no PNG was saved as " << saved;
    ASSERT_EQ(picture->Bounds(), written->Bounds());
    EXPECT_EQ(0, memcmp(picture->Bits(), written->Bits(), picture->BitsLength())) << "the saved pixels differ";
    EXPECT_EQ("image/png", MimeTypeOf(saved));
}
