// The context menu as most users reach it: a right click on the picture opens it
// at the pointer, the keys walk into "Manipulate Image", and Enter runs the
// highlighted add-on. The screenshot of the open menu is the one the README shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "OS.h"

using namespace desktop;

namespace {

const int32 kWidth = 600;
const int32 kHeight = 380;
// Where the right click goes, in picture coordinates.
const BPoint kClick(340, 60);

// Clamps t to 0..1, so positions outside the range get the nearer end colour. For example, Mix(40,
// 250, 0.5) gives 145, and any t above 1 gives 250.
uint8 Mix(double from, double to, double t)
{
    return uint8(std::lround(from + (to - from) * std::fmin(1, std::fmax(0, t))));
}

// An evening over hills and a lake: something pleasant to look at in a screenshot.
BBitmap* Landscape()
{
    // BRect edges are inclusive, hence the -1. The caller owns the bitmap.
    BBitmap* picture = new BBitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
    const double horizon = 240, sunX = 150, sunY = 185;
    // Each pixel is painted back to front: sky, sun, far hills, near hills, water. A later layer
    // overwrites or tints the earlier ones, so the order of the tests matters.
    for (int32 y = 0; y < kHeight; y++) {
        uint8* row = static_cast<uint8*>(picture->Bits()) + size_t(y) * picture->BytesPerRow();
        for (int32 x = 0; x < kWidth; x++) {
            double sky = y / horizon;
            uint8 r = Mix(40, 250, sky), g = Mix(60, 170, sky), b = Mix(140, 110, sky);
            double sun = std::hypot(x - sunX, y - sunY);
            // A solid disc of radius 28, then a glow that fades into the sky up to 70. At distance
            // 49 the glow is halfway between its own colour and the sky's; blue stays the sky's.
            if (sun < 28) {
                r = 255, g = 226, b = 120;
            } else if (sun < 70) {
                r = Mix(255, r, (sun - 28) / 42), g = Mix(200, g, (sun - 28) / 42);
            }
            // Ridge heights as row numbers, where smaller is higher. The far ridge stays within
            // rows 168 to 232, the near one within 198 to 258.
            double far = horizon - 40 - 22 * std::sin(x / 55.0) - 10 * std::sin(x / 17.0 + 1);
            double near = horizon - 12 - 30 * std::sin(x / 90.0 + 2.2);
            if (y > far)
                r = Mix(r, 90, 0.8), g = Mix(g, 80, 0.8), b = Mix(b, 120, 0.8);
            if (y > near)
                r = 40, g = Mix(90, 60, (y - near) / 40), b = 60;
            // Water starts at row 249 and covers the near ridge where that dips lower. Depth runs
            // from just above 0 to just under 1 at the last row.
            if (y > horizon + 8) {
                double depth = (y - horizon - 8) / (kHeight - horizon - 8);
                r = Mix(200, 30, depth), g = Mix(140, 60, depth), b = Mix(130, 110, depth);
                // The sun's reflection narrows from about 24 pixels either side at the shore to
                // about 10 at the bottom. The integer division makes stripes three rows high: rows
                // 252 to 254 are lit, 255 to 257 are not.
                if (std::fabs(x - sunX) < 24 - 14 * depth && (y / 3) % 2 == 0)
                    r = 255, g = 210, b = 130;
            }
            // B_RGB32 keeps its bytes in the order blue, green, red, alpha.
            row[4 * x] = b;
            row[4 * x + 1] = g;
            row[4 * x + 2] = r;
            row[4 * x + 3] = 255;
        }
    }
    return picture;
}

}  // namespace

TEST(TourDesktopTest, RightClickMenuRunsTheHighlightedManipulator)
{
    std::string missing;
    if (!ToolsPresent(&missing))
        GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
    DesktopSession session;
    ASSERT_TRUE(session.StartServer(1024, 768)) << "Xvfb did not start";
    std::unique_ptr<BBitmap> picture(Landscape());
    std::string path = session.Folder() + "/evening.png";
    // PNG is lossless, so the screen can be compared with the bitmap in memory.
    ASSERT_TRUE(EncodePicture(picture.get(), 'PNG ', path));
    ASSERT_TRUE(session.StartProgram({path}));
    XWindow window;
    ASSERT_TRUE(session.WaitForWindow("evening.png", &window));
    ASSERT_TRUE(WaitUntilShown(session, picture.get(), window.frame.LeftTop()));
    ASSERT_TRUE(WaitUntilBarsShown(session, window));

    BPoint click = window.frame.LeftTop() + kClick;
    std::string at = std::to_string(int32(click.x)) + " " + std::to_string(int32(click.y));
    // Counted before the click, so that the menu and then the submenu show up as one and two
    // windows more.
    int32 windows = CountProgramWindows(session);
    session.XDoTool("mousemove " + at + " click 3");
    ASSERT_TRUE(WaitForProgramWindows(session, windows + 1)) << "a right click opened no menu";
    // The pointer steps off the menu so that only the keys highlight.
    session.XDoTool("mousemove " + std::to_string(int32(click.x) - 20) + " " + std::to_string(int32(click.y)));
    // One press more than the item's index, because the first Down highlights item 0: index 3
    // would take four presses.
    for (int32 i = 0; i <= kManipulateItem; i++)
        session.XDoTool("key Down");
    session.XDoTool("key Right");
    ASSERT_TRUE(WaitForProgramWindows(session, windows + 2)) << "Right did not open the submenu";
    // The submenu's window may exist before it is painted, so the screenshot waits a little.
    snooze(300000);
    std::unique_ptr<BBitmap> withMenu = KeepScreenshot(session, "context-menu");
    ASSERT_NE(nullptr, withMenu);
    // From the click to the picture's bottom right corner there are 260 x 320 = 83200 pixels; more
    // than 30000 of them must be covered.
    EXPECT_GT(CountDifferentPixels(withMenu.get(), picture.get(), window.frame.LeftTop(),
                                   BRect(kClick.x, kClick.y, kWidth - 1, kHeight - 1)),
              150 * 200)
        << "no menu over the picture at the pointer";
    // Columns 0 to 335 must be untouched over the full height. The four columns just left of the
    // click are not checked.
    EXPECT_EQ(0, CountDifferentPixels(withMenu.get(), picture.get(), window.frame.LeftTop(),
                                      BRect(0, 0, kClick.x - 5, kHeight - 1)))
        << "the menu is not where the pointer was";
    int status = -1;
    // +repage drops the crop's offset, so the new picture starts at its own origin. The quotes
    // keep paths with spaces in one piece.
    std::string crop = "convert '" + ScreenshotPath("context-menu") + "' -crop 800x430+60+10 +repage '"
                       + ScreenshotPath("vistrel-with-context-menu") + "'";
    status = system(crop.c_str());
    EXPECT_EQ(0, status) << "cannot crop the screenshot";

    // No further Down is sent after Right, so this relies on the submenu opening with Invert
    // highlighted.
    session.XDoTool("key Return");
    std::unique_ptr<BBitmap> inverted = test::InvertedCopy(picture.get());
    EXPECT_TRUE(WaitUntilShown(session, inverted.get(), window.frame.LeftTop()))
        << "Enter on Invert did not invert the picture";
    KeepScreenshot(session, "context-menu-inverted");
}
