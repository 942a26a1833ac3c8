// The viewer on a real X server with real input: two pictures from the command line
// open in cascaded windows that show them pixel for pixel, a right-click opens the
// context menu, a dragged rectangle opens as a clip, Escape closes a window and the
// program ends with its last window.
#include <gtest/gtest.h>

#include <memory>

#include "Bitmap.h"
#include "Bitmaps.h"
#include "DesktopSession.h"
#include "OS.h"
#include "ScrollBar.h"

using namespace desktop;

namespace {

// What the scroll bars add to a picture's size.
const int32 kBarRoom = int32(B_V_SCROLL_BAR_WIDTH) + 1;

std::string ShotPath(const char* name)
{
    return std::string(VISTREL_BUILD_DIR) + "/tests/desktop-" + name + ".png";
}

class ViewerDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string missing;
        if (!ToolsPresent(&missing))
            GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
        ASSERT_TRUE(session.StartServer(1024, 768)) << "Xvfb did not start";
    }

    void Move(BPoint where) { session.XDoTool("mousemove " + Coordinates(where)); }
    void Key(const char* key) { session.XDoTool(std::string("key ") + key); }
    // Without a window manager nothing moves the keyboard focus on a click, so the
    // test gives it to the window as a window manager would.
    void KeyIn(const XWindow& window, const char* key)
    {
        session.XDoTool("windowfocus --sync " + window.id);
        Key(key);
    }

    static std::string Coordinates(BPoint where)
    {
        return std::to_string(int32(where.x)) + " " + std::to_string(int32(where.y));
    }

    DesktopSession session;
};

}  // namespace

TEST_F(ViewerDesktopTest, ShowsPicturesAndWorksWithRealInput)
{
    std::unique_ptr<BBitmap> first = test::MakeGradient(160, 120, 0);
    std::unique_ptr<BBitmap> second = test::MakeGradient(200, 150, 90);
    std::string firstPath = session.Folder() + "/a.png";
    std::string secondPath = session.Folder() + "/b.jpg";
    ASSERT_TRUE(EncodePicture(first.get(), 'PNG ', firstPath));
    ASSERT_TRUE(EncodePicture(second.get(), 'JPEG', secondPath));
    // The JPEG shows as its decoder gives it.
    std::unique_ptr<BBitmap> secondDecoded(DecodePicture(secondPath));
    ASSERT_NE(nullptr, secondDecoded);

    ASSERT_TRUE(session.StartProgram({firstPath, secondPath}));
    XWindow a, b;
    ASSERT_TRUE(session.WaitForWindow("a.png", &a)) << "no window for a.png";
    ASSERT_TRUE(session.WaitForWindow("b.jpg", &b)) << "no window for b.jpg";
    EXPECT_EQ(BRect(80, 26, 80 + 160 + kBarRoom - 1, 26 + 120 + kBarRoom - 1), a.frame);
    EXPECT_EQ(BRect(105, 51, 105 + 200 + kBarRoom - 1, 51 + 150 + kBarRoom - 1), b.frame);

    // Pixel for pixel, where neither window covers the other: the one whose header
    // came first may lie above or below.
    snooze(300000);
    ASSERT_TRUE(session.SaveScreenshot(ShotPath("viewer")));
    std::unique_ptr<BBitmap> screen(session.Screenshot());
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(ScreenShows(screen.get(), first.get(), BPoint(80, 26), BRect(0, 0, 159, 24)));
    EXPECT_TRUE(ScreenShows(screen.get(), first.get(), BPoint(80, 26), BRect(0, 0, 24, 119)));
    EXPECT_TRUE(ScreenShows(screen.get(), secondDecoded.get(), BPoint(105, 51), BRect(150, 0, 199, 149)));
    EXPECT_TRUE(ScreenShows(screen.get(), secondDecoded.get(), BPoint(105, 51), BRect(0, 110, 199, 149)));
    // Beside and below the picture its scroll bars are drawn, in the widgets' grey.
    for (BPoint bar : {BPoint(105 + 200 + 7, 51 + 75), BPoint(105 + 180, 51 + 150 + 7)}) {
        const uint8* pixel =
            static_cast<const uint8*>(screen->Bits()) + int32(bar.y) * screen->BytesPerRow() + 4 * int32(bar.x);
        EXPECT_GT(pixel[0] + pixel[1] + pixel[2], 3 * 100) << "no scroll bar at " << bar.x << ", " << bar.y;
    }

    // A right-click opens the context menu at the pointer.
    Move(BPoint(105 + 160, 51 + 115));
    session.XDoTool("click 3");
    snooze(400000);
    ASSERT_TRUE(session.SaveScreenshot(ShotPath("menu")));
    std::unique_ptr<BBitmap> withMenu(session.Screenshot());
    ASSERT_NE(nullptr, withMenu);
    EXPECT_FALSE(ScreenShows(withMenu.get(), secondDecoded.get(), BPoint(105, 51), BRect(165, 120, 199, 149)))
        << "no menu over the picture";
    Key("Escape");
    snooze(300000);
    std::unique_ptr<BBitmap> menuGone(session.Screenshot());
    ASSERT_NE(nullptr, menuGone);
    EXPECT_TRUE(ScreenShows(menuGone.get(), secondDecoded.get(), BPoint(105, 51), BRect(150, 110, 199, 149)))
        << "the menu did not close";

    // A dragged rectangle opens as a clip of exactly that part.
    session.XDoTool("mousemove 260 163 mousedown 1 mousemove 280 175 sleep 0.1 mousemove 299 191 sleep 0.2 mouseup 1");
    XWindow clip;
    ASSERT_TRUE(session.WaitForWindow("Clip", &clip)) << "no clip window";
    EXPECT_EQ(BRect(130, 76, 130 + 40 + kBarRoom - 1, 76 + 29 + kBarRoom - 1), clip.frame);
    snooze(300000);
    ASSERT_TRUE(session.SaveScreenshot(ShotPath("clip")));
    std::unique_ptr<BBitmap> withClip(session.Screenshot());
    ASSERT_NE(nullptr, withClip);
    std::unique_ptr<BBitmap> part(new BBitmap(BRect(0, 0, 39, 28), B_RGB32));
    for (int32 y = 0; y < 29; y++) {
        memcpy(static_cast<uint8*>(part->Bits()) + y * part->BytesPerRow(),
               static_cast<const uint8*>(secondDecoded->Bits()) + (y + 112) * secondDecoded->BytesPerRow() + 155 * 4,
               40 * 4);
    }
    EXPECT_TRUE(ScreenShows(withClip.get(), part.get(), BPoint(130, 76), BRect(0, 0, 39, 28)));

    // Escape closes a window; the last one ends the program.
    KeyIn(clip, "Escape");
    EXPECT_TRUE(session.WaitForWindowGone("Clip")) << "Escape did not close the clip";
    KeyIn(b, "Escape");
    EXPECT_TRUE(session.WaitForWindowGone("b.jpg"));
    EXPECT_TRUE(session.ProgramRunning()) << "the program ended with a window open";
    KeyIn(a, "Escape");
    EXPECT_EQ(0, session.WaitForProgramEnd()) << "the program did not end with its last window";
}
