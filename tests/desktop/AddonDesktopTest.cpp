// The image add-ons from the context menu, with real keys: a manipulator changes
// what the window shows, a converter opens a window of its own with the result.
#include <gtest/gtest.h>

#include <memory>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "OS.h"
#include "ScrollBar.h"

using namespace desktop;

namespace {

// What a scroll bar adds to the window beyond the picture, in pixels. The test uses it for both
// width and height.
const int32 kBarRoom = int32(B_V_SCROLL_BAR_WIDTH) + 1;

// Steps by BytesPerRow because rows may be padded. The caller keeps x and y inside the bitmap.
uint8* Pixel(BBitmap* bitmap, int32 x, int32 y)
{
    return static_cast<uint8*>(bitmap->Bits()) + size_t(y) * bitmap->BytesPerRow() + 4 * size_t(x);
}

// Turned a quarter clockwise: the bottom-left corner comes to the top left.
BBitmap* RotatedClockwise(BBitmap* picture)
{
    // Bounds are inclusive, so a picture 160 wide has a Width() of 159.
    int32 width = int32(picture->Bounds().Width()) + 1;
    int32 height = int32(picture->Bounds().Height()) + 1;
    BBitmap* rotated = new BBitmap(BRect(0, 0, height - 1, width - 1), B_RGB32);
    for (int32 y = 0; y < width; y++) {
        // For a 160x100 picture the result is 100x160: its pixel (0, 0) comes from (0, 99), and
        // its pixel (99, 0) from (0, 0).
        for (int32 x = 0; x < height; x++)
            memcpy(Pixel(rotated, x, y), Pixel(picture, y, height - 1 - x), 4);
    }
    return rotated;
}

}  // namespace

TEST(AddonDesktopTest, InvertChangesTheWindowAndRotateOpensTheConvertedPicture)
{
    std::string missing;
    if (!ToolsPresent(&missing))
        GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
    DesktopSession session;
    ASSERT_TRUE(session.StartServer(1024, 768)) << "Xvfb did not start";
    std::string path = session.Folder() + "/picture.png";
    std::unique_ptr<BBitmap> picture(WriteGradientPng(path, 160, 100, 20));
    ASSERT_NE(nullptr, picture);
    ASSERT_TRUE(session.StartProgram({path}));

    XWindow window;
    ASSERT_TRUE(session.WaitForWindow("picture.png", &window));
    EXPECT_TRUE(WaitUntilShown(session, picture.get(), window.frame.LeftTop())) << "the picture is not shown";
    EXPECT_TRUE(WaitUntilBarsShown(session, window)) << "the scroll bars are not drawn";

    ChooseMenuItem(session, window, kManipulateItem, 0);
    std::unique_ptr<BBitmap> inverted = test::InvertedCopy(picture.get());
    EXPECT_TRUE(WaitUntilShown(session, inverted.get(), window.frame.LeftTop()))
        << "Manipulate Image > Invert did not show the inverted picture";
    KeepScreenshot(session, "addon-inverted");

    // The window ignores add-ons while the manipulator's thread is still finishing,
    // so a user whose choice did nothing chooses again.
    XWindow converted;
    bool opened = false;
    for (int32 attempt = 0; attempt < 3 && !opened; attempt++) {
        ChooseMenuItem(session, window, kConvertItem, 0);
        opened = WaitForUtf8Window(session, "Converted with Rotate 90° Clockwise", &converted, 3);
    }
    ASSERT_TRUE(opened) << "Convert Image > Rotate 90° Clockwise opened no window";
    EXPECT_EQ(100 + kBarRoom - 1, int32(converted.frame.Width()));
    EXPECT_EQ(160 + kBarRoom - 1, int32(converted.frame.Height()));
    std::unique_ptr<BBitmap> rotated(RotatedClockwise(inverted.get()));
    EXPECT_TRUE(WaitUntilShown(session, rotated.get(), converted.frame.LeftTop()))
        << "the converted window does not hold the rotated picture";
    EXPECT_TRUE(WaitUntilBarsShown(session, converted)) << "the converted window's scroll bars are not drawn";
    KeepScreenshot(session, "addon-rotated");
    // The picture itself stayed as the manipulator left it.
    std::unique_ptr<BBitmap> screen(session.Screenshot());
    ASSERT_NE(nullptr, screen);
    BRect uncovered(converted.frame.right - window.frame.left + 1, 0, 159, 99);
    EXPECT_EQ(0, CountDifferentPixels(screen.get(), inverted.get(), window.frame.LeftTop(), uncovered));
}
