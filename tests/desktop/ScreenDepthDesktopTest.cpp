// Switching the screen to 8-bit and back with the display's key chord, as a screen
// preference would: the picture shows dithered to the system palette, then in its
// own colours again.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "GraphicsDefs.h"
#include "OS.h"

using namespace desktop;

namespace {

const char kDepthChord[] = "ctrl+alt+8";

uint32 Packed(rgb_color color)
{
    return (uint32(color.red) << 16) | (uint32(color.green) << 8) | color.blue;
}

// The picture as an 8-bit screen shows it without dithering: each pixel's nearest
// palette colour.
BBitmap* NearestColors(const BBitmap* picture)
{
    BBitmap* reduced = new BBitmap(picture->Bounds(), B_RGB32);
    memcpy(reduced->Bits(), picture->Bits(), picture->BitsLength());
    const color_map* map = system_colors();
    uint8* bits = static_cast<uint8*>(reduced->Bits());
    for (int32 i = 0; i < reduced->BitsLength() / 4; i++) {
        uint8* p = bits + 4 * i;
        rgb_color nearest = map->color_list[index_for_color(p[2], p[1], p[0])];
        p[0] = nearest.blue;
        p[1] = nearest.green;
        p[2] = nearest.red;
    }
    return reduced;
}

}  // namespace

TEST(ScreenDepthDesktopTest, EightBitScreenShowsThePictureDitheredAndTheOriginalAfterSwitchingBack)
{
    std::string missing;
    if (!ToolsPresent(&missing))
        GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
    DesktopSession session;
    ASSERT_TRUE(session.StartServer(1024, 768)) << "Xvfb did not start";
    std::string path = session.Folder() + "/gradient.png";
    std::unique_ptr<BBitmap> picture(WriteGradientPng(path, 200, 120, 40));
    ASSERT_NE(nullptr, picture);
    ASSERT_TRUE(session.StartProgram({path}));
    XWindow window;
    ASSERT_TRUE(session.WaitForWindow("gradient.png", &window));
    ASSERT_TRUE(WaitUntilShown(session, picture.get(), window.frame.LeftTop()));
    KeepScreenshot(session, "screen-depth-32-bit");

    KeyTo(session, window, kDepthChord);
    std::unique_ptr<BBitmap> nearest(NearestColors(picture.get()));
    std::unique_ptr<BBitmap> eightBit;
    int32 fromNearest = 0;
    for (bigtime_t end = system_time() + 5000000; system_time() < end && fromNearest == 0; snooze(100000)) {
        eightBit = KeepScreenshot(session, "screen-depth-8-bit");
        ASSERT_NE(nullptr, eightBit);
        fromNearest = CountDifferentPixels(eightBit.get(), nearest.get(), window.frame.LeftTop(), picture->Bounds());
    }

    // Only palette colours are on the screen, and they are not simply the nearest
    // ones: the error is spread to the neighbours, so a smooth gradient shows more
    // of the palette than the nearest colours do.
    std::set<uint32> palette;
    for (const rgb_color& color : system_colors()->color_list)
        palette.insert(Packed(color));
    std::set<uint32> shown, nearestShown;
    for (int32 y = 0; y <= int32(picture->Bounds().bottom); y++) {
        for (int32 x = 0; x <= int32(picture->Bounds().right); x++) {
            uint32 color = ScreenColor(eightBit.get(), int32(window.frame.left) + x, int32(window.frame.top) + y);
            ASSERT_EQ(1u, palette.count(color))
                << "(" << x << ", " << y << ") shows " << std::hex << color << ", which is not in the palette";
            shown.insert(color);
            nearestShown.insert(ScreenColor(nearest.get(), x, y));
        }
    }
    EXPECT_GT(fromNearest, 200 * 120 / 4) << "the picture is not dithered";
    EXPECT_GT(shown.size(), nearestShown.size()) << "dithering should mix in more palette colours";

    KeyTo(session, window, kDepthChord);
    EXPECT_TRUE(WaitUntilShown(session, picture.get(), window.frame.LeftTop()))
        << "back on the 32-bit screen the original colours do not show";
    KeepScreenshot(session, "screen-depth-back-to-32-bit");
}
