// Save As on a real X server with real input: a PNG opened from the command line,
// Ctrl+S, "JPEG" picked in Select Format with the keyboard, its quality lowered in the
// JPEG translator's own settings, Use clicked, a name typed into the save panel and
// Return pressed. ImageMagick then reads a JPEG of the picture's size with that
// quality, and the file's MIME type is image/jpeg.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BuiltTranslators.h"
#include "DesktopScenario.h"
#include "DesktopSession.h"
#include "ListItem.h"
#include "ListView.h"
#include "OS.h"
#include "OutputFormatWindow.h"
#include "ProgressiveBitmapStream.h"
#include "Slider.h"
#include "TranslatorRoster.h"
#include "View.h"

using namespace desktop;

namespace {

// Drives the whole save through the program's windows and then examines the file from outside the
// program. LearnLayout first builds the format view and the JPEG settings in the test process,
// which gives the numbers of key presses, the starting quality and the place of the Use button.
// The test body replays these against the real window, and Identify and MimeTypeOf read the
// result. The fixture must set the settings folder before LearnLayout runs, because the expected
// quality is worked out from the slider's value there.
const int32 kWidth = 160;
const int32 kHeight = 120;
const int32 kQualitySteps = 8;  // arrow presses that lower the quality

// Where things are in the Select Format window for a true-colour picture, learnt
// from the same views and translators as the program uses: the JPEG item, how many
// Tabs lead from the list to the JPEG quality slider, and the Use button (from the
// window's right edge, which it follows when the window widens to its information).
struct SelectFormatLayout {
    // Stays -1 when the list has no JPEG item, which the test checks before it starts the program.
    int32 jpegIndex = -1;
    int32 tabsToQuality = -1;
    int32 quality = 0;
    int32 qualityStep = 0;
    BPoint useFromTopRight;
};

// Appends the view itself before its children and takes the children in index order, depth first.
// Views without B_NAVIGABLE are left out, but their children are still visited.
void CollectNavigable(BView* view, std::vector<BView*>* order)
{
    if ((view->Flags() & B_NAVIGABLE) != 0)
        order->push_back(view);
    for (int32 i = 0; i < view->CountChildren(); i++)
        CollectNavigable(view->ChildAt(i), order);
}

// Picks a translator by an output format in the bitmap group whose name equals formatName exactly.
// LearnLayout passes the label of the list item, so this relies on the list showing the format
// names unchanged.
translator_id WriterOf(BTranslatorRoster* roster, const char* formatName)
{
    return test::find_translator(roster, [&](translator_id id) {
        const translation_format* formats = nullptr;
        int32 count = 0;
        if (roster->GetOutputFormats(id, &formats, &count) != B_OK)
            return false;
        for (int32 f = 0; f < count; f++) {
            if (formats[f].group == B_TRANSLATOR_BITMAP && strcmp(formats[f].name, formatName) == 0)
                return true;
        }
        return false;
    });
}

// Searches depth first and returns the first slider whose label contains "Quality" or "quality",
// or null. A slider with no label or another one is passed over, and the search goes on into its
// children.
BSlider* QualitySlider(BView* view)
{
    if (BSlider* slider = dynamic_cast<BSlider*>(view)) {
        const char* label = slider->Label();
        if (label != nullptr && (strstr(label, "Quality") != nullptr || strstr(label, "quality") != nullptr))
            return slider;
    }
    for (int32 i = 0; i < view->CountChildren(); i++) {
        if (BSlider* slider = QualitySlider(view->ChildAt(i)))
            return slider;
    }
    return nullptr;
}

SelectFormatLayout LearnLayout()
{
    SelectFormatLayout layout;
    BTranslatorRoster roster;
    roster.AddTranslators(VISTREL_BUILD_DIR "/translators");
    // BRect includes its last column and row, hence the -1: 0 to 159 is 160 pixels.
    BBitmap picture(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
    ProgressiveBitmapStream stream(&picture);
    OutputFormatView view(BRect(0, 0, 325, 277), &stream, nullptr, &roster);
    BListView* list = dynamic_cast<BListView*>(view.FindView("list"));
    if (list == nullptr)
        return layout;
    std::string jpegName;
    // The loop ends at the first label that begins with "JPEG", and the full label is kept for
    // WriterOf.
    for (int32 i = 0; i < list->CountItems() && layout.jpegIndex < 0; i++) {
        const char* label = static_cast<BStringItem*>(list->ItemAt(i))->Text();
        if (strncmp(label, "JPEG", 4) == 0) {
            layout.jpegIndex = i;
            jpegName = label;
        }
    }
    BRect use = view.FindView("use")->Frame();
    // Holds the distance from the view's right edge to the button's middle, and the middle's
    // height. With the view's right at 325 and a button from 240 to 315, x is 325 - 277.5 = 47.5.
    layout.useFromTopRight = BPoint(view.Bounds().right - (use.left + use.right) / 2, (use.top + use.bottom) / 2);
    BView* settings = nullptr;
    BRect extent(0, 0, -1, -1);
    // The index is tested first, so that no translator is looked up with an empty name.
    if (layout.jpegIndex < 0
        || roster.MakeConfigurationView(WriterOf(&roster, jpegName.c_str()), nullptr, &settings, &extent) != B_OK
        || settings == nullptr)
        return layout;
    std::vector<BView*> order;
    CollectNavigable(&view, &order);
    CollectNavigable(settings, &order);
    BSlider* slider = QualitySlider(settings);
    for (size_t i = 0; slider != nullptr && i < order.size(); i++) {
        if (order[i] == slider)
            layout.tabsToQuality = int32(i);
        if (order[i] == list)
            layout.tabsToQuality -= int32(i);
    }
    if (slider != nullptr) {
        // The slider belongs to the settings view, so its values are copied before that view is
        // deleted.
        layout.quality = slider->Value();
        layout.qualityStep = slider->KeyIncrementValue();
    }
    // This view was never added to the format view, so it has to be deleted here; the pointers to
    // its children in order are dead from then on.
    delete settings;
    return layout;
}

// The caller owns the returned bitmap. Rows are found through BytesPerRow, which may be larger
// than four bytes per pixel times the width.
BBitmap* Gradient()
{
    BBitmap* picture = new BBitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
    for (int32 y = 0; y < kHeight; y++) {
        uint8* row = static_cast<uint8*>(picture->Bits()) + size_t(y) * picture->BytesPerRow();
        for (int32 x = 0; x < kWidth; x++) {
            // B_RGB32 keeps its bytes as blue, green, red, alpha. Blue grows with x, so x = 80
            // gives 80 * 255 / 160 = 127, and green grows with y; red wraps, so x = 100, y = 3
            // gives 300 % 256 = 44.
            row[4 * x] = uint8(x * 255 / kWidth);
            row[4 * x + 1] = uint8(y * 255 / kHeight);
            row[4 * x + 2] = uint8((x * y) % 256);
            row[4 * x + 3] = 255;
        }
    }
    return picture;
}

// Each key gets a space in front, so the result can be joined straight to "--delay 40" or to
// another run of keys. Zero times gives an empty string, which adds no key.
std::string Repeated(const char* key, int32 times)
{
    std::string keys;
    for (int32 i = 0; i < times; i++)
        keys += std::string(" ") + key;
    return keys;
}

// Fractions are cut off, as the mouse is moved to whole pixels: 452.5 becomes 452.
std::string Coordinates(BPoint where)
{
    return std::to_string(int32(where.x)) + " " + std::to_string(int32(where.y));
}

// ImageMagick's reading of the file: "format width height quality", or "".
std::string Identify(const std::string& path)
{
    std::string command = "identify -format '%m %w %h %Q' '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "";
    char buffer[128] = "";
    size_t length = fread(buffer, 1, sizeof(buffer) - 1, pipe);
    buffer[length] = '\0';
    // Output counts only if the command succeeded. A file that is absent or can't be read yet
    // gives "", which keeps the caller's polling loop going.
    return pclose(pipe) == 0 ? std::string(buffer) : std::string();
}

std::string MimeTypeOf(const std::string& path)
{
    char value[256];
    ssize_t length = getxattr(path.c_str(), "user.mime_type", value, sizeof(value));
    // A missing attribute, or one longer than the buffer, makes getxattr return -1 and gives "".
    // strnlen drops a terminating zero if one was stored with the value, so 11 bytes of
    // "image/jpeg" and its zero still compare equal.
    return length > 0 ? std::string(value, strnlen(value, size_t(length))) : std::string();
}

class SaveAsDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string missing;
        if (!ToolsPresent(&missing))
            GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
        ASSERT_TRUE(session.StartServer(1024, 768)) << "Xvfb did not start";
        // The program and this process read the translators' settings from the same,
        // fresh folder; the save panel starts in the user's home folder.
        setenv("XDG_CONFIG_HOME", session.Folder().c_str(), 1);
        home = session.Folder() + "/home";
        ASSERT_EQ(0, mkdir(home.c_str(), 0755));
        setenv("HOME", home.c_str(), 1);
    }

    // The offset counts from the corner in window.frame, so the caller must have looked the window
    // up since it last moved or changed size.
    void MoveInto(const XWindow& window, BPoint offset)
    {
        session.XDoTool("mousemove " + Coordinates(window.frame.LeftTop() + offset));
    }

    DesktopSession session;
    std::string home;
};

}  // namespace

TEST_F(SaveAsDesktopTest, SavesAPNGAsAJPEGOfTheChosenQuality)
{
    SelectFormatLayout layout = LearnLayout();
    ASSERT_GE(layout.jpegIndex, 0) << "no translator offers JPEG for a true-colour picture";
    ASSERT_GT(layout.tabsToQuality, 0) << "the JPEG translator's settings offer no quality slider";
    ASSERT_GT(layout.qualityStep, 0);
    // The value the slider should show after the key presses: a start of 80 and a step of 5 would
    // give 80 - 8 * 5 = 40. A result of zero or less stops the test before any window is opened.
    const int32 quality = layout.quality - kQualitySteps * layout.qualityStep;
    ASSERT_GT(quality, 0);

    std::unique_ptr<BBitmap> picture(Gradient());
    std::string picturePath = session.Folder() + "/picture.png";
    ASSERT_TRUE(EncodePicture(picture.get(), 'PNG ', picturePath));
    ASSERT_TRUE(session.StartProgram({picturePath}));
    XWindow image;
    ASSERT_TRUE(session.WaitForWindow("picture.png", &image)) << "the picture did not open";

    KeyTo(session, image, "ctrl+s");
    XWindow formats;
    ASSERT_TRUE(session.WaitForWindow("Select Format", &formats)) << "Ctrl+S did not open Select Format";
    snooze(300000);
    // This many presses reach the JPEG item only if the selection starts at the first item.
    KeyTo(session, formats, "--delay 40" + Repeated("Down", layout.jpegIndex));
    snooze(300000);
    // The quality slider is part of the JPEG settings, so JPEG has to be chosen, and given time to
    // take effect, before these keys are sent.
    KeyTo(session, formats, "--delay 40" + Repeated("Tab", layout.tabsToQuality) + Repeated("Left", kQualitySteps));
    std::unique_ptr<BBitmap> shot = KeepScreenshot(session, "save-as-select-format");
    ASSERT_NE(nullptr, shot) << "no screenshot";
    // The window can have widened since it was first found, and Use moves with its right edge, so
    // the frame is read again before the click is aimed.
    ASSERT_TRUE(session.WaitForWindow("Select Format", &formats));
    MoveInto(formats, BPoint(formats.frame.Width() - layout.useFromTopRight.x, layout.useFromTopRight.y));
    session.XDoTool("click 1");
    ASSERT_TRUE(session.WaitForWindowGone("Select Format")) << "Use did not close Select Format";

    XWindow panel;
    ASSERT_TRUE(session.WaitForWindow("Save", &panel)) << "no save panel";
    snooze(300000);
    // Focus and typing go in one xdotool command, so the text goes to the panel. "type" enters
    // characters, which is why Return is sent separately as a key.
    session.XDoTool("windowfocus " + panel.id + " type --delay 40 saved.jpg");
    KeyTo(session, panel, "Return");
    ASSERT_TRUE(session.WaitForWindowGone("Save")) << "the save panel stayed";

    std::string saved = home + "/saved.jpg";
    std::string identified;
    // The panel's closing does not prove that the file is complete, so it is read every tenth of a
    // second for up to ten seconds, until ImageMagick accepts it.
    for (bigtime_t end = system_time() + 10000000; system_time() < end && identified.empty(); snooze(100000))
        identified = Identify(saved);
    ASSERT_FALSE(identified.empty()) << "ImageMagick cannot read " << saved;
    char format[16] = "";
    int width = 0, height = 0, readQuality = 0;
    // All four fields must be read, as from "JPEG 160 120 40"; the 15 leaves room for the
    // terminating zero in format.
    ASSERT_EQ(4, sscanf(identified.c_str(), "%15s %d %d %d", format, &width, &height, &readQuality)) << identified;
    EXPECT_STREQ("JPEG", format);
    EXPECT_EQ(kWidth, width);
    EXPECT_EQ(kHeight, height);
    // ImageMagick estimates a JPEG's quality from its quantization tables, so a difference of up
    // to 2 is accepted.
    EXPECT_NEAR(quality, readQuality, 2) << "the quality chosen in the settings view";
    EXPECT_EQ("image/jpeg", MimeTypeOf(saved));

    KeyTo(session, image, "Escape");
    EXPECT_EQ(0, session.WaitForProgramEnd()) << "the program did not end with its window";
}
