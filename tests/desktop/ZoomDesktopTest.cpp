// Zoom, fit, pan and full screen with real input, on a bare X server and under
// openbox: `0` shows a large, finely patterned picture whole and `1` brings back its
// exact pixels, Ctrl+wheel zooms about the pointer, the wheel and Shift+wheel
// scroll, a drag at 25 % makes a clip of the picture's own pixels, F11 covers the
// screen until Escape, the middle button pans, and the remembered fit default
// survives a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "DesktopSession.h"
#include "OS.h"
#include "ScrollBar.h"

using namespace desktop;

namespace {

// What a scroll bar takes from the window's width or height, with one pixel more; View() and the
// size checks subtract it.
const int32 kBarRoom = int32(B_V_SCROLL_BAR_WIDTH) + 1;
// The colour expected around a picture smaller than its view, as 0xRRGGBB without alpha.
const uint32 kGrey = 0xDEDEDE;
// In microseconds, so 0.6 s for the program to react and redraw before the next step looks at the
// screen.
const bigtime_t kSettle = 600000;

// Noise: every pixel unlike its neighbours, the finest pattern there is, and one
// whose pixels can be told apart to find where a part of it shows.
std::unique_ptr<BBitmap> MakeNoise(int32 width, int32 height, uint32 seed)
{
    // A BRect includes its right and bottom edges, so a width of 2400 needs a right edge of 2399.
    std::unique_ptr<BBitmap> picture(new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGB32));
    // A fixed seed gives the same noise on every run, which makes a failure repeatable.
    std::mt19937 random(seed);
    for (int32 y = 0; y < height; y++) {
        // Rows are reached through BytesPerRow, as they may be padded beyond four bytes a pixel.
        uint32* row =
            reinterpret_cast<uint32*>(static_cast<uint8*>(picture->Bits()) + size_t(y) * picture->BytesPerRow());
        for (int32 x = 0; x < width; x++)
            row[x] = random() | 0xFF000000u;
    }
    return picture;
}

uint32 ColorAt(const BBitmap* bitmap, int32 x, int32 y)
{
    // B_RGB32 lies in memory as blue, green, red, alpha. The alpha byte is left out, so colours
    // compare by what is visible.
    const uint8* pixel = static_cast<const uint8*>(bitmap->Bits()) + size_t(y) * bitmap->BytesPerRow() + 4 * size_t(x);
    return uint32(pixel[2]) << 16 | uint32(pixel[1]) << 8 | pixel[0];
}

// The zoomed length as the viewer rounds it.
int32 Zoomed(int32 length, double factor)
{
    // Halves round up and nothing shrinks below one pixel: 4000 at a sixth is 666.67 and gives
    // 667.
    return std::max(1, int32(std::floor(length * factor + 0.5)));
}

// The mean of the picture pixels under each screen pixel of a picture of
// `zoomedWidth` x `zoomedHeight`, weighted by how much of each the screen pixel
// covers, in double precision; a failure names the worst pixel.
::testing::AssertionResult ShowsCoverageMean(const BBitmap* screen, BPoint where, const BBitmap* picture,
                                             int32 zoomedWidth, int32 zoomedHeight, int tolerance)
{
    int32 width = picture->Bounds().IntegerWidth() + 1, height = picture->Bounds().IntegerHeight() + 1;
    // Picture pixels per screen pixel, taken from the rounded sizes, so the two can differ a
    // little: 6000 / 1000 is 6, but 4000 / 667 is about 5.997.
    double sx = double(width) / zoomedWidth, sy = double(height) / zoomedHeight;
    int worst = 0;
    BPoint worstAt;
    // Only every seventh row and fifth column is checked, which keeps the sum over a large picture
    // short while still spreading over all of it.
    for (int32 y = 0; y < zoomedHeight; y += 7) {
        for (int32 x = 0; x < zoomedWidth; x += 5) {
            double sum[3] = {0, 0, 0}, weights = 0;
            // The screen pixel's area in picture coordinates. At 1.5 picture pixels each, x = 1
            // covers 1.5 to 3: half of pixel 1 and all of pixel 2, with weights 0.5 and 1.
            double top = y * sy, bottom = (y + 1) * sy, left = x * sx, right = (x + 1) * sx;
            // The limit to the picture's height matters at the last row, where rounding could push
            // the bottom edge just past the picture.
            for (int32 py = int32(top); py < std::min(double(height), std::ceil(bottom)); py++) {
                double wy = std::min(bottom, py + 1.0) - std::max(top, double(py));
                for (int32 px = int32(left); px < std::min(double(width), std::ceil(right)); px++) {
                    double w = wy * (std::min(right, px + 1.0) - std::max(left, double(px)));
                    uint32 c = ColorAt(picture, px, py);
                    for (int i = 0; i < 3; i++)
                        sum[i] += w * ((c >> (8 * i)) & 0xFF);
                    weights += w;
                }
            }
            uint32 shown = ColorAt(screen, int32(where.x) + x, int32(where.y) + y);
            for (int i = 0; i < 3; i++) {
                // The channels are compared one by one, so an error in one cannot be hidden by the
                // others.
                int difference = std::abs(int((shown >> (8 * i)) & 0xFF) - int(std::lround(sum[i] / weights)));
                if (difference > worst) {
                    worst = difference;
                    worstAt = BPoint(x, y);
                }
            }
        }
    }
    if (worst > tolerance)
        return ::testing::AssertionFailure() << "off by " << worst << " levels at " << worstAt.x << ", " << worstAt.y;
    return ::testing::AssertionSuccess();
}

// Where in the picture the screen's pixels from `where` on come from, found by
// their first row of 16 pixels; false when they match nowhere.
bool FindShownPart(const BBitmap* screen, BPoint where, const BBitmap* picture, BPoint* leftTop)
{
    int32 width = picture->Bounds().IntegerWidth() + 1, height = picture->Bounds().IntegerHeight() + 1;
    for (int32 y = 0; y < height; y++) {
        // The run of 16 must fit within the row. In random noise 16 equal pixels in a row
        // practically fix the position, so the first match is the right one, and a zoomed picture
        // matches nowhere.
        for (int32 x = 0; x + 16 <= width; x++) {
            bool same = true;
            for (int32 i = 0; i < 16 && same; i++)
                same = ColorAt(picture, x + i, y) == ColorAt(screen, int32(where.x) + i, int32(where.y));
            if (same) {
                *leftTop = BPoint(x, y);
                return true;
            }
        }
    }
    return false;
}

// Each test drives the real program through the session and judges it by screenshots. OpenPicture
// must come first, since the helpers for keys and the view work with the window it finds.
class ZoomDesktopTest : public EachDesktopTest {
protected:
    void OpenPicture(const BBitmap* picture, const std::string& name)
    {
        std::string path = session.Folder() + "/" + name;
        // The file is written only once, so a test can open it again after a restart. Within a
        // session folder a name must therefore stand for one picture.
        if (access(path.c_str(), R_OK) != 0)
            ASSERT_TRUE(EncodePicture(picture, 'PNG ', path));
        ASSERT_TRUE(session.StartProgram({path}));
        ASSERT_TRUE(session.WaitForWindow(name, &window, 30)) << "the picture did not open";
        ASSERT_TRUE(WaitUntilBarsShown(session, window, 30));
        snooze(kSettle);
        // The geometry is read again after the pause, because the window may still be moved or
        // resized after it first appears.
        ASSERT_TRUE(session.ReadGeometry(window.id, &window));
    }

    void Keys(const std::string& keys)
    {
        KeyTo(session, window, keys);
        snooze(kSettle);
    }

    // Takes raw xdotool actions, for the pointer and for held keys, and waits like Keys so that a
    // screenshot can follow at once.
    void Do(const std::string& actions)
    {
        session.XDoTool(actions);
        snooze(kSettle);
    }

    std::unique_ptr<BBitmap> Shot(const std::string& name)
    {
        // The desktop's name is part of the picture's name, so the runs on the two desktops can be
        // told apart.
        return KeepScreenshot(session, "zoom-" + name + "-" + DesktopName(GetParam()));
    }

    // The part of the window that shows the picture, in screen coordinates. It follows from the
    // last geometry stored in `window`, so it is out of date once the window moves or changes
    // size.
    BRect View() const
    {
        return BRect(window.frame.left, window.frame.top, window.frame.right - kBarRoom,
                     window.frame.bottom - kBarRoom);
    }

    static std::string At(BPoint where)
    {
        return std::to_string(int32(where.x)) + " " + std::to_string(int32(where.y));
    }

    XWindow window;
};

}  // namespace

TEST_P(ZoomDesktopTest, ZeroShowsAFinePatternWholeAndOneItsExactPixels)
{
    std::unique_ptr<BBitmap> picture = MakeNoise(6000, 4000, 5);
    OpenPicture(picture.get(), "noise.png");
    Keys("0");
    std::unique_ptr<BBitmap> fitted = Shot("fit");
    ASSERT_NE(nullptr, fitted);

    // The largest rung of the ladder that shows all of it, in the middle of the view.
    BRect view = View();
    double factor = 1;
    // The rungs go down, so the first that fits is the largest. A sixth needs 1000 x 667 pixels of
    // view, an eighth 750 x 500.
    for (double rung : {1.0, 2.0 / 3, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 6, 1.0 / 8, 1.0 / 12, 1.0 / 16}) {
        factor = rung;
        if (Zoomed(6000, rung) <= view.Width() + 1 && Zoomed(4000, rung) <= view.Height() + 1)
            break;
    }
    int32 width = Zoomed(6000, factor), height = Zoomed(4000, factor);
    // An odd pixel left over goes to the right or the bottom, because the offset is rounded down.
    // Width() + 1 is the view's width in pixels.
    BPoint where(view.left + std::floor((view.Width() + 1 - width) / 2),
                 view.top + std::floor((view.Height() + 1 - height) / 2));
    // Grey just outside all four edges and picture at the first pixel inside pin down both place
    // and size.
    EXPECT_EQ(kGrey, ScreenColor(fitted.get(), int32(where.x) - 1, int32(where.y) + height / 2));
    EXPECT_EQ(kGrey, ScreenColor(fitted.get(), int32(where.x) + width, int32(where.y) + height / 2));
    EXPECT_EQ(kGrey, ScreenColor(fitted.get(), int32(where.x) + width / 2, int32(where.y) - 1));
    EXPECT_EQ(kGrey, ScreenColor(fitted.get(), int32(where.x) + width / 2, int32(where.y) + height));
    EXPECT_NE(kGrey, ScreenColor(fitted.get(), int32(where.x), int32(where.y)));
    // Two levels leave room for the viewer's rounding, but not for skipped pixels, which in noise
    // would be far off the mean.
    EXPECT_TRUE(ShowsCoverageMean(fitted.get(), where, picture.get(), width, height, 2));

    Keys("1");
    std::unique_ptr<BBitmap> oneToOne = Shot("one-to-one");
    ASSERT_NE(nullptr, oneToOne);
    BPoint shown;
    // Which part shows after zooming is left open: it is found from the first row, then the whole
    // view is compared with it.
    ASSERT_TRUE(FindShownPart(oneToOne.get(), view.LeftTop(), picture.get(), &shown))
        << "the view does not show the picture one to one";
    EXPECT_EQ(0, CountDifferentPixels(oneToOne.get(), picture.get(), view.LeftTop() - shown,
                                      BRect(shown.x, shown.y, shown.x + view.Width(), shown.y + view.Height())));
    KeyTo(session, window, "Escape");
    EXPECT_EQ(0, session.WaitForProgramEnd());
}

TEST_P(ZoomDesktopTest, CtrlWheelZoomsAboutThePointerAndTheWheelScrollsBothWays)
{
    std::unique_ptr<BBitmap> picture = MakeNoise(2400, 1800, 9);
    OpenPicture(picture.get(), "wheel.png");
    BRect view = View();
    // Well away from the corner, so that zooming about the corner or the middle instead would move
    // the pixel under the pointer.
    BPoint pointer = view.LeftTop() + BPoint(300, 200);
    BPoint under(300, 200);  // one to one from the top-left
    // The focus is set by hand so that the Ctrl key reaches the window without help from a window
    // manager.
    Do("mousemove " + At(pointer) + " windowfocus " + window.id);

    // Zoomed in twice, the picture pixel that was under the pointer is still there.
    Do("keydown ctrl click 4 sleep 0.3 click 4 keyup ctrl");
    std::unique_ptr<BBitmap> zoomed = Shot("ctrl-wheel");
    ASSERT_NE(nullptr, zoomed);
    // One pixel either way is allowed for the rounding of the scroll position.
    bool near = false;
    for (int32 dy = -1; dy <= 1; dy++)
        for (int32 dx = -1; dx <= 1; dx++)
            near = near
                   || ScreenColor(zoomed.get(), int32(pointer.x) + dx, int32(pointer.y) + dy)
                          == ColorAt(picture.get(), int32(under.x), int32(under.y));
    EXPECT_TRUE(near) << "the pointer's picture pixel moved away from it";
    BPoint shownAt;
    // Without this the check above would also pass if the wheel had done nothing at all.
    EXPECT_FALSE(FindShownPart(zoomed.get(), view.LeftTop(), picture.get(), &shownAt)) << "not zoomed";

    // Back to one to one, the wheel scrolls down and, with Shift, across.
    Do("keydown ctrl click 5 sleep 0.3 click 5 keyup ctrl");
    std::unique_ptr<BBitmap> back = Shot("ctrl-wheel-back");
    ASSERT_NE(nullptr, back);
    BPoint start;
    ASSERT_TRUE(FindShownPart(back.get(), view.LeftTop(), picture.get(), &start)) << "not one to one again";
    // Two zooms in and two out may each round the position, so a pixel of drift from the top-left
    // corner is accepted.
    EXPECT_LE(std::fabs(start.x), 1);
    EXPECT_LE(std::fabs(start.y), 1);
    Do("click 5");
    std::unique_ptr<BBitmap> down = Shot("wheel");
    BPoint scrolled;
    ASSERT_TRUE(FindShownPart(down.get(), view.LeftTop(), picture.get(), &scrolled));
    // Scrolling one way must leave the other coordinate alone, here and for the sideways step
    // below.
    EXPECT_EQ(start.x, scrolled.x);
    EXPECT_GT(scrolled.y, start.y);
    Do("keydown shift click 5 keyup shift");
    std::unique_ptr<BBitmap> across = Shot("shift-wheel");
    BPoint sideways;
    ASSERT_TRUE(FindShownPart(across.get(), view.LeftTop(), picture.get(), &sideways));
    EXPECT_GT(sideways.x, scrolled.x);
    EXPECT_EQ(scrolled.y, sideways.y);
}

TEST_P(ZoomDesktopTest, ADragAtAQuarterMakesAClipOfThePicturesOwnPixels)
{
    std::unique_ptr<BBitmap> picture = MakeNoise(2400, 1800, 13);
    OpenPicture(picture.get(), "quarter.png");
    Keys("minus minus minus minus");  // 66.7, 50, 33.3, 25 %
    BRect view = View();
    // At 25 % the picture is 600 x 450 screen pixels, centred in the view.
    BPoint origin(view.left + std::floor((view.Width() + 1 - 600) / 2),
                  view.top + std::floor((view.Height() + 1 - 450) / 2));
    BPoint from = origin + BPoint(100, 80), to = origin + BPoint(139, 109);
    // The stop on the way and the pauses give the program pointer movement to see while the button
    // is down.
    Do("mousemove " + At(from) + " mousedown 1 mousemove " + At(from + BPoint(20, 15)) + " sleep 0.1 mousemove "
       + At(to) + " sleep 0.2 mouseup 1");
    XWindow clip;
    ASSERT_TRUE(session.WaitForWindow("Clip", &clip)) << "no clip window";
    // Each screen pixel stands for 4 x 4 picture pixels and both ends count: 100 to 139 becomes
    // 400 to 559, 80 to 109 becomes 320 to 439, a clip of 160 x 120.
    BRect expected(400, 320, 4 * 139 + 3, 4 * 109 + 3);
    EXPECT_EQ(expected.Width(), clip.frame.Width() - kBarRoom) << "the clip is not 4 x 4 picture pixels a screen pixel";
    EXPECT_EQ(expected.Height(), clip.frame.Height() - kBarRoom);
    // A part is enough for the comparison: here the right edge stays 559, while the bottom is cut
    // from 439 to 420.
    BRect visible(expected.left, expected.top, std::min(expected.right, expected.left + 200),
                  std::min(expected.bottom, expected.top + 100));
    // The offset places picture pixel (400, 320) at the clip window's top-left corner.
    EXPECT_TRUE(WaitUntilPartShown(session, picture.get(), clip.frame.LeftTop() - expected.LeftTop(), visible));
    Shot("clip");
}

TEST_P(ZoomDesktopTest, F11CoversTheScreenEscapeLeavesItAndASecondEscapeCloses)
{
    std::unique_ptr<BBitmap> picture = MakeNoise(2400, 1800, 17);
    OpenPicture(picture.get(), "full.png");
    XWindow before = window;
    Keys("F11");
    XWindow full;
    ASSERT_TRUE(session.ReadGeometry(window.id, &full));
    // The test screen has 1024 x 768 pixels, and the window must cover it exactly.
    EXPECT_EQ(BRect(0, 0, 1023, 767), full.frame);
    std::unique_ptr<BBitmap> screen = Shot("full-screen");
    ASSERT_NE(nullptr, screen);
    // Fitted (a third: 800 x 600) in the middle of black, nothing of a frame or a bar.
    for (BPoint corner : {BPoint(0, 0), BPoint(1023, 0), BPoint(0, 767), BPoint(1023, 767), BPoint(1015, 384)})
        EXPECT_EQ(0u, ScreenColor(screen.get(), int32(corner.x), int32(corner.y))) << corner.x << ", " << corner.y;
    // The black corners alone would also fit an empty screen; the middle shows that the picture is
    // there.
    EXPECT_NE(0u, ScreenColor(screen.get(), 512, 384));

    KeyTo(session, full, "Escape");
    snooze(kSettle);
    XWindow after;
    ASSERT_TRUE(session.ReadGeometry(window.id, &after));
    // Leaving full screen must bring back the old place and size exactly, and the program must
    // still run before the second Escape.
    EXPECT_EQ(before.frame, after.frame);
    EXPECT_TRUE(session.ProgramRunning());
    KeyTo(session, after, "Escape");
    EXPECT_EQ(0, session.WaitForProgramEnd());
}

TEST_P(ZoomDesktopTest, TheMiddleButtonDraggedPansAndClickedOpensTheMenu)
{
    std::unique_ptr<BBitmap> picture = MakeNoise(2400, 1800, 21);
    OpenPicture(picture.get(), "pan.png");
    BRect view = View();
    BPoint press = view.LeftTop() + BPoint(400, 300);
    std::string path = "mousemove " + At(press) + " mousedown 2";
    // Ten small steps add up to 80 pixels left and 50 up. The picture moves along with the
    // pointer, so the view then starts at picture pixel (80, 50).
    for (int32 step = 1; step <= 10; step++)
        path += " mousemove " + At(press - BPoint(8 * step, 5 * step)) + " sleep 0.03";
    Do(path + " mouseup 2");
    std::unique_ptr<BBitmap> panned = Shot("pan");
    BPoint shown;
    ASSERT_TRUE(FindShownPart(panned.get(), view.LeftTop(), picture.get(), &shown));
    EXPECT_EQ(BPoint(80, 50), shown) << "the picture did not follow the pointer";

    Do("mousemove " + At(press) + " click 2");
    std::unique_ptr<BBitmap> menu = Shot("middle-click");
    // The 41 x 41 pixels right of and below the pointer must no longer all match the panned
    // picture, as a menu now covers some of them.
    EXPECT_GT(CountDifferentPixels(menu.get(), picture.get(), view.LeftTop() - shown,
                                   BRect(shown.x + 400, shown.y + 300, shown.x + 440, shown.y + 340)),
              0)
        << "no menu at the pointer";
    Do("key Escape");
}

TEST_P(ZoomDesktopTest, TheRememberedFitDefaultSurvivesARestart)
{
    std::unique_ptr<BBitmap> picture = MakeNoise(2400, 1800, 25);
    OpenPicture(picture.get(), "remembered.png");
    // The frame of the first, one to one window is the measure for both later starts.
    BRect oneToOne = window.frame;
    Keys("ctrl+0");
    KeyTo(session, window, "Escape");
    ASSERT_EQ(0, session.WaitForProgramEnd());
    // Read only after the program has ended, when the setting must be on disk.
    std::ifstream settings(session.Folder() + "/vistrel/settings");
    std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("fit-large-pictures = true")) << text;

    // Opened again, the picture is fitted and the window as large as it and its bars.
    OpenPicture(picture.get(), "remembered.png");
    int32 width = int32(window.frame.Width()) + 1 - kBarRoom;
    int32 height = int32(window.frame.Height()) + 1 - kBarRoom;
    EXPECT_LT(width, oneToOne.Width() + 1 - kBarRoom);
    // The height must follow from the width by the same factor, so the window fits the picture
    // without spare room: a width of 800 calls for a height of 600.
    EXPECT_EQ(Zoomed(1800, double(width) / 2400), height) << width << " x " << height;
    Shot("remembered");

    // Pressed again, windows open one to one again, run after run.
    Keys("ctrl+0");
    KeyTo(session, window, "Escape");
    ASSERT_EQ(0, session.WaitForProgramEnd());
    OpenPicture(picture.get(), "remembered.png");
    // The second press must undo the first completely, down to the window's place.
    EXPECT_EQ(oneToOne, window.frame);
}

// Runs every test once on the bare server and once under openbox, with the desktop's name in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Desktops, ZoomDesktopTest, ::testing::Values(Desktop::kBare, Desktop::kOpenbox),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return DesktopName(info.param); });
