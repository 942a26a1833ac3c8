// Zoom, fit, pan and full screen in the image window, on the headless screen
// (1024 x 768, no window manager): the keys and the wheel, the window's size limits,
// what the view shows around a small picture, clips and panning at any zoom, full
// screen, and the remembered fit default.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Bitmap.h"
#include "BitmapView.h"
#include "InterfaceDefs.h"
#include "KeyCodes.h"
#include "MessageCodes.h"
#include "MyApplication.h"
#include "MyWindow.h"
#include "ScrollBar.h"
#include "Window.h"
#include "WindowTestSupport.h"
#include "Zoom.h"

using namespace wintest;
using test::MakeRandomPicture;

namespace {

// The tests name rungs of the zoom ladder by their distance from this one: 4 below is 25 %, 2
// below is 50 %, 3 above is 300 %.
const int32 kOneToOne = zoom::OneToOneIndex();
// The typed byte does not tell which key it was, so the test sends it together with B_F11_KEY.
const char* const kF11 = "\x10";
// Grey surrounds the picture in an ordinary window. Black surrounds it in full screen, and also
// stands for rows that have not arrived.
const rgb_color kGrey = {222, 222, 222, 255};
const rgb_color kBlack = {0, 0, 0, 255};
// What the scroll bars and their joining line take beside the view.
const float kBarRoom = B_V_SCROLL_BAR_WIDTH + 1;

// The helpers act on whatever `window` points to, so a test with several windows redirects them by
// assigning it. They share one pattern: cause a change, wait until the window is idle, then read
// the view under the window's lock.
class ZoomViewTest : public ImageWindowTest {
protected:
    // The window is given the bitmap itself, so a test that compares pixels later passes a copy
    // and keeps the original. Activating comes before any typing, as keys go to the active window.
    void Open(BBitmap* picture)
    {
        window = new MyWindow(picture, "Clip");
        ASSERT_TRUE(WaitForShown(window));
        ASSERT_EQ(B_OK, HeadlessDisplay::Activate(window));
        ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    }

    // Waits for the window to handle the key, so the next line can read the result. Where the key
    // closes the window, the tests call HeadlessDisplay::TypeKey directly, because there is no
    // window left to wait for.
    void Type(const char* key, uint32 modifiers = 0)
    {
        ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey(key, modifiers));
        ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    }

    // The view belongs to the window's thread, so it is touched only under the lock. An action
    // must not wait for the window to be idle: the window's loop needs this same lock to handle
    // its messages.
    template <typename Action>
    void Locked(Action action)
    {
        window->Lock();
        action(window->View());
        window->Unlock();
    }

    int32 Zoom()
    {
        int32 index = 0;
        Locked([&](BitmapView* view) { index = view->ZoomIndex(); });
        return index;
    }

    void SetZoom(int32 index)
    {
        Locked([&](BitmapView* view) { view->SetZoom(index); });
        ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    }

    // Where a picture point shows, relative to the view's visible left-top.
    BPoint OnView(BPoint picturePoint)
    {
        // The view's left-top is its scroll position. At one to one with the origin at (0, 0),
        // picture point (500, 350) in a view scrolled to (300, 200) shows at (200, 150).
        BPoint where;
        Locked([&](BitmapView* view) { where = view->Mapping().ToView(picturePoint) - view->Bounds().LeftTop(); });
        return where;
    }

    BPoint PictureAt(BPoint onView)
    {
        // The inverse of OnView: the scroll position is added before mapping, not subtracted after
        // it.
        BPoint where;
        Locked([&](BitmapView* view) { where = view->Mapping().ToPicture(onView + view->Bounds().LeftTop()); });
        return where;
    }

    BRect Visible()
    {
        BRect bounds;
        Locked([&](BitmapView* view) { bounds = view->Bounds(); });
        return bounds;
    }

    // Adding the window's corner is enough because the view starts at the window's left-top.
    BPoint OnScreen(BPoint where) { return where + InfoOf(window).frame.LeftTop(); }

    MyWindow* window = nullptr;
};

// The axes are checked one by one, each with the full tolerance. The zoom tests allow one pixel
// for rounding to whole screen pixels.
void ExpectNear(BPoint expected, BPoint actual, float tolerance)
{
    EXPECT_LE(std::fabs(expected.x - actual.x), tolerance) << expected.x << " vs " << actual.x;
    EXPECT_LE(std::fabs(expected.y - actual.y), tolerance) << expected.y << " vs " << actual.y;
}

// Whether `clip` holds exactly the pixels of `area` of `picture`.
::testing::AssertionResult ClipOf(const BBitmap* picture, BRect area, const BBitmap* clip)
{
    // BRect edges are inclusive: area (10, 20, 19, 29) is 10 by 10 pixels, and its clip must have
    // the bounds (0, 0, 9, 9). For the same reason the message adds 1 to width and height.
    if (clip->Bounds() != area.OffsetToCopy(0, 0))
        return ::testing::AssertionFailure()
               << "clip of " << clip->Bounds().Width() + 1 << " x " << clip->Bounds().Height() + 1;
    for (int32 y = 0; y <= int32(clip->Bounds().bottom); y++) {
        // Row y of the clip is row y + area.top of the picture, starting area.left pixels in at
        // four bytes each.
        const uint8* from = static_cast<const uint8*>(picture->Bits()) + size_t(y + area.top) * picture->BytesPerRow()
                            + 4 * size_t(area.left);
        const uint8* to = static_cast<const uint8*>(clip->Bits()) + size_t(y) * clip->BytesPerRow();
        // Only the clip's own pixels are compared, not the padding that may follow them in a row.
        if (memcmp(from, to, 4 * size_t(area.Width() + 1)) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(ZoomViewTest, KeysZoomAboutTheMiddleStepByStepAndNeverResizeTheWindow)
{
    Open(MakePicture(2000, 1500).release());
    // Scrolled away from the corner to leave room for zooming out. From (0, 0), keeping the middle
    // in place at a smaller zoom would need a scroll position left of zero.
    Locked([](BitmapView* view) { view->ScrollTo(300, 200); });
    BRect visible = Visible();
    // Rounded down to a whole pixel: a view 1002 wide has its middle at 501.
    BPoint middle(std::floor((visible.Width() + 1) / 2), std::floor((visible.Height() + 1) / 2));
    // Taken once, before the first key, so that drift would add up over the six steps instead of
    // being forgiven at each.
    BPoint picturePoint = PictureAt(middle);
    BRect frame = InfoOf(window).frame;
    struct Step {
        const char* key;
        int32 zoom;
    };
    // Keypad + types '+' as well.
    const Step steps[] = {{"+", kOneToOne + 1}, {"=", kOneToOne + 2}, {"-", kOneToOne + 1},
                          {"-", kOneToOne},     {"-", kOneToOne - 1}, {"+", kOneToOne}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.key << " to rung " << step.zoom);
        Type(step.key);
        EXPECT_EQ(step.zoom, Zoom());
        ExpectNear(middle, OnView(picturePoint), 1);
        EXPECT_EQ(frame, InfoOf(window).frame);
        // The window may grow up to the zoomed picture and its bars, never be cut by them.
        HeadlessWindowInfo info = InfoOf(window);
        // A length is a number of pixels, while a window's width is one less. At one to one the
        // limit is therefore 2000 - 1 + kBarRoom, unless the window is wider already.
        float zoomedWidth = float(zoom::ZoomedLength(2000, step.zoom));
        float zoomedHeight = float(zoom::ZoomedLength(1500, step.zoom));
        EXPECT_EQ(std::max(zoomedWidth - 1 + kBarRoom, frame.Width()), info.maxWidth);
        EXPECT_EQ(std::max(zoomedHeight - 1 + kBarRoom, frame.Height()), info.maxHeight);
    }
}

TEST_F(ZoomViewTest, ZeroShowsTheWholePictureOnGreyAndOneBringsBackItsExactPixels)
{
    // Random pixels make a shifted or swapped row show up as a difference, which an even picture
    // could hide.
    std::unique_ptr<BBitmap> picture = MakeRandomPicture(2000, 1500, B_RGB32, 21);
    Open(CopyOf(picture.get()).release());
    BRect frame = InfoOf(window).frame;
    Type("0");
    BRect visible = Visible();
    // Worked out from the view as it is after the key. The 50 % rung would need 1000 x 750, too
    // tall for about 746 rows, so the fit falls to a third.
    int32 fit = zoom::FitIndex(2000, 1500, int64(visible.Width() + 1), int64(visible.Height() + 1));
    EXPECT_EQ(fit, Zoom());
    EXPECT_DOUBLE_EQ(1.0 / 3, zoom::LevelAt(fit).Factor());  // 667 x 500 in about 1002 x 746
    BRect shown;
    Locked([&](BitmapView* view) { shown = view->Mapping().PictureFrame(); });
    EXPECT_TRUE(visible.Contains(shown));
    EXPECT_EQ(frame, InfoOf(window).frame);
    // Around the picture the view shows the panels' grey, on all four sides.
    for (BPoint outside : {BPoint(shown.left - 1, shown.top + 10), BPoint(shown.right + 1, shown.top + 10),
                           BPoint(shown.left + 10, shown.top - 1), BPoint(shown.left + 10, shown.bottom + 1)}) {
        // The four points lie one pixel outside the picture in view coordinates. PixelAt counts
        // from the window's corner, so the scroll position is taken off.
        EXPECT_EQ(kGrey, HeadlessDisplay::PixelAt(window, outside - visible.LeftTop()));
    }

    Type("1");
    EXPECT_EQ(kOneToOne, Zoom());
    // ShowsPicture compares from the picture's (0, 0), so the view has to be scrolled there first.
    Locked([](BitmapView* view) { view->ScrollTo(0, 0); });
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    EXPECT_TRUE(ShowsPicture(window, picture.get(), Visible()));
}

// Fitting only ever shrinks here: 300 x 200 would have room to grow, yet the zoom stays where it
// was.
TEST_F(ZoomViewTest, APictureThatFitsStaysOneToOne)
{
    Open(MakePicture(300, 200).release());
    Type("0");
    EXPECT_EQ(kOneToOne, Zoom());
}

TEST_F(ZoomViewTest, CtrlWheelZoomsAboutThePointerAndThePlainWheelScrolls)
{
    Open(MakePicture(2000, 1500).release());
    // The view is at (0, 0), so the pointer is over picture point (200, 150). The turns go in
    // twice and out twice, never below one to one, so the scroll position need not become negative
    // to hold that point.
    BPoint pointer(200, 150);
    ASSERT_EQ(B_OK, HeadlessDisplay::MoveMouse(OnScreen(pointer)));
    BPoint picturePoint = PictureAt(pointer);
    struct Turn {
        float delta;
        int32 zoom;
    };
    // A negative turn zooms in, a positive one out.
    const Turn turns[] = {{-1, kOneToOne + 1}, {-1, kOneToOne + 2}, {1, kOneToOne + 1}, {1, kOneToOne}};
    for (const Turn& turn : turns) {
        SCOPED_TRACE(testing::Message() << "to rung " << turn.zoom);
        // The modifier is pressed and let go around each single turn, so the turn after the loop
        // is a plain one.
        ASSERT_EQ(B_OK, HeadlessDisplay::KeyDown("", B_COMMAND_KEY));
        ASSERT_EQ(B_OK, HeadlessDisplay::Wheel(0, turn.delta));
        ASSERT_EQ(B_OK, HeadlessDisplay::KeyUp("", 0));
        ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
        EXPECT_EQ(turn.zoom, Zoom());
        ExpectNear(pointer, OnView(picturePoint), 1);
    }
    BPoint before = Visible().LeftTop();
    ASSERT_EQ(B_OK, HeadlessDisplay::Wheel(0, 1));
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    EXPECT_EQ(kOneToOne, Zoom());
    // A plain turn must leave the horizontal position alone. How far it scrolls down is left open.
    EXPECT_EQ(before.x, Visible().left);
    EXPECT_GT(Visible().top, before.y);
}

TEST_F(ZoomViewTest, ADragMakesAClipOfExactlyThePicturePixelsUnderItAtAnyZoom)
{
    std::unique_ptr<BBitmap> picture = MakeRandomPicture(1200, 900, B_RGB32, 7);
    Open(CopyOf(picture.get()).release());
    // One case where a screen pixel covers several picture pixels, and one where a picture pixel
    // covers several screen pixels.
    struct Case {
        const char* name;
        int32 zoom;
        BPoint press, release;  // on the view
    };
    const Case cases[] = {
        {"25 %, centred", kOneToOne - 4, BPoint(400, 300), BPoint(481, 363)},
        {"300 %, scrolled", kOneToOne + 3, BPoint(31, 20), BPoint(100, 91)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetZoom(c.zoom);
        BRect visible = Visible();
        BPoint origin;
        // Where the picture's left-top lies in the view. It matters in the centred case, where the
        // picture does not begin at the view's edge.
        Locked([&](BitmapView* view) { origin = view->Mapping().Origin(); });
        // The picture pixels under the first and the last screen pixel, worked out here.
        double factor = zoom::LevelAt(c.zoom).Factor();
        // Rounds down to the picture pixel holding the left or top edge of the pressed screen
        // pixel. At 300 %, offset 31 is 31 / 3 = 10.3, so pixel 10.
        auto first = [&](float onView, float scroll, float originAt) {
            return float(std::floor((onView + scroll - originAt) / factor));
        };
        // Takes the far edge of the screen pixel, hence the + 1. At 300 %, offset 100 gives
        // ceil(101 / 3) - 1 = 33. At 25 %, offset 81 gives 82 * 4 - 1 = 327, the last of the four
        // pixels it covers.
        auto last = [&](float onView, float scroll, float originAt) {
            return float(std::ceil((onView + 1 + scroll - originAt) / factor) - 1);
        };
        BRect expected(first(c.press.x, visible.left, origin.x), first(c.press.y, visible.top, origin.y),
                       last(c.release.x, visible.left, origin.x), last(c.release.y, visible.top, origin.y));

        ASSERT_EQ(B_OK, HeadlessDisplay::PressMouse(OnScreen(c.press), B_PRIMARY_MOUSE_BUTTON));
        // The pauses keep press, move and release apart, so that the window can follow them as a
        // drag.
        snooze(40000);
        ASSERT_EQ(B_OK, HeadlessDisplay::MoveMouse(OnScreen(c.release)));
        snooze(40000);
        ASSERT_EQ(B_OK, HeadlessDisplay::ReleaseMouse(OnScreen(c.release), B_PRIMARY_MOUSE_BUTTON));
        // The window under test is the oldest, at index 0, so the clip comes up at 1.
        MyWindow* clip = WaitForImageWindow(1);
        ASSERT_NE(nullptr, clip);
        ASSERT_TRUE(WaitForShown(clip));
        clip->Lock();
        EXPECT_TRUE(ClipOf(picture.get(), expected, clip->RealBitmap()));
        // Quit runs under the lock taken for reading the clip's bitmap, and the lock goes with the
        // window.
        clip->Quit();
        // The clip must have left the list before the next round, or index 1 would find the old
        // one again.
        ASSERT_TRUE(WaitUntil([] { return ImageWindows().size() == 1; }));
        ASSERT_EQ(B_OK, HeadlessDisplay::Activate(window));
    }
}

TEST_F(ZoomViewTest, TheMiddleButtonDraggedPansAndClickedOpensTheMenu)
{
    Open(MakePicture(2000, 1500).release());
    Locked([](BitmapView* view) { view->ScrollTo(300, 200); });
    BPoint press(400, 300);
    ASSERT_EQ(B_OK, HeadlessDisplay::PressMouse(OnScreen(press), B_TERTIARY_MOUSE_BUTTON));
    for (int32 step = 1; step <= 5; step++) {
        // Each step moves the pointer 10 left and 6 down. The view scrolls the opposite way: after
        // five steps 300 + 50 = 350 and 200 - 30 = 170.
        ASSERT_EQ(B_OK, HeadlessDisplay::MoveMouse(OnScreen(press + BPoint(-10 * step, 6 * step))));
        snooze(20000);
    }
    ASSERT_EQ(B_OK, HeadlessDisplay::ReleaseMouse(OnScreen(press + BPoint(-50, 30)), B_TERTIARY_MOUSE_BUTTON));
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    EXPECT_EQ(BPoint(350, 170), Visible().LeftTop()) << "the picture follows the pointer";
    // A drag with this button must not make a clip, which would be a second image window.
    EXPECT_EQ(1u, ImageWindows().size());

    // Moving no more than 3 pixels is still a click.
    ASSERT_EQ(B_OK, HeadlessDisplay::PressMouse(OnScreen(press), B_TERTIARY_MOUSE_BUTTON));
    ASSERT_EQ(B_OK, HeadlessDisplay::MoveMouse(OnScreen(press + BPoint(3, -3))));
    snooze(20000);
    ASSERT_EQ(B_OK, HeadlessDisplay::ReleaseMouse(OnScreen(press + BPoint(3, -3)), B_TERTIARY_MOUSE_BUTTON));
    BWindow* menu = nullptr;
    // The menu is recognised by its place: a visible window other than the tested one, with its
    // left-top where the button went down, not where it came up.
    EXPECT_TRUE(WaitUntil([&] {
        for (BWindow* shown : HeadlessDisplay::Windows())
            if (shown != window && InfoOf(shown).visible && InfoOf(shown).frame.LeftTop() == OnScreen(press))
                menu = shown;
        return menu != nullptr;
    }));
    EXPECT_EQ(BPoint(350, 170), Visible().LeftTop());
    // Puts the menu away before the test ends.
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1b"));
}

TEST_F(ZoomViewTest, FullScreenFillsTheScreenOnBlackAndEscapeLeavesItBeforeClosing)
{
    Open(MakePicture(2000, 1500).release());
    Locked([](BitmapView* view) { view->ScrollTo(100, 50); });
    BRect frame = InfoOf(window).frame;
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKeyCode(kF11, B_F11_KEY));
    // The edges are inclusive, so 1023 and 767 are the last column and row of a 1024 x 768 screen.
    ASSERT_TRUE(WaitUntil([&] { return InfoOf(window).frame == BRect(0, 0, 1023, 767); }));
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    EXPECT_TRUE(InfoOf(window).fullScreen);
    // Larger than the screen: fitted, 1000 x 750 in the middle, black around, no bars.
    EXPECT_DOUBLE_EQ(0.5, zoom::LevelAt(Zoom()).Factor());
    // Only the size counts, so the scroll position is taken out. A view as large as the screen
    // leaves no room for bars.
    EXPECT_EQ(BRect(0, 0, 1023, 767), Visible().OffsetToCopy(0, 0));
    // The picture takes columns 12 to 1011 and rows 9 to 758. The three black points lie in its
    // left, right and bottom margins, and the fourth check is inside it.
    EXPECT_EQ(kBlack, HeadlessDisplay::PixelAt(window, BPoint(5, 5)));
    EXPECT_EQ(kBlack, HeadlessDisplay::PixelAt(window, BPoint(1018, 400)));
    EXPECT_EQ(kBlack, HeadlessDisplay::PixelAt(window, BPoint(500, 762)));
    EXPECT_NE(kBlack, HeadlessDisplay::PixelAt(window, BPoint(500, 400)));
    // The keys zoom there too.
    Type("+");
    // From 50 %, two rungs below one to one, a single step leads to one below.
    EXPECT_EQ(kOneToOne - 1, Zoom());

    // The pointer hides once it has rested, and shows again as it moves.
    EXPECT_TRUE(WaitUntil([] { return !HeadlessDisplay::PointerVisible(); }));
    ASSERT_EQ(B_OK, HeadlessDisplay::MoveMouse(BPoint(300, 300)));
    EXPECT_TRUE(WaitUntil([] { return HeadlessDisplay::PointerVisible(); }));

    Type("\x1b");
    ASSERT_TRUE(WaitUntil([&] { return InfoOf(window).frame == frame; }));
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    EXPECT_FALSE(InfoOf(window).fullScreen);
    // Zoom and scroll position are those from before full screen, although the zoom was changed
    // twice in between.
    EXPECT_EQ(kOneToOne, Zoom());
    EXPECT_EQ(BPoint(100, 50), Visible().LeftTop());
    EXPECT_EQ(1u, ImageWindows().size());

    // 'f' toggles it the same way, and a second Escape closes the window.
    Type("f");
    ASSERT_TRUE(WaitUntil([&] { return InfoOf(window).fullScreen; }));
    Type("f");
    ASSERT_TRUE(WaitUntil([&] { return InfoOf(window).frame == frame; }));
    // Not through Type, since this Escape closes the window.
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1b"));
    EXPECT_TRUE(WaitUntil([] { return ImageWindows().empty(); }));
}

TEST_F(ZoomViewTest, ASmallPictureInFullScreenStaysOneToOneInTheMiddle)
{
    Open(MakePicture(300, 200).release());
    Type("f");
    ASSERT_TRUE(WaitUntil([&] { return InfoOf(window).frame == BRect(0, 0, 1023, 767); }));
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    EXPECT_EQ(kOneToOne, Zoom());
    BRect shown;
    Locked([&](BitmapView* view) { shown = view->Mapping().PictureFrame(); });
    // (1024 - 300) / 2 = 362 and 362 + 300 - 1 = 661; (768 - 200) / 2 = 284 and 284 + 200 - 1 =
    // 483.
    EXPECT_EQ(BRect(362, 284, 661, 483), shown);
    EXPECT_EQ(kBlack, HeadlessDisplay::PixelAt(window, BPoint(361, 300)));
}

TEST_F(ZoomViewTest, LeavingFullScreenGivesTheWindowBackItsFrameWhateverItsLimits)
{
    // Zoomed in, the window may grow to less than the screen: leaving full screen must
    // not leave it at that limit.
    Open(MakePicture(300, 200).release());
    BRect frame = InfoOf(window).frame;
    Type("+");
    Type("+");
    Type("+");
    // Makes sure the case is the intended one: at 300 % the picture is 900 wide, so the limit lies
    // above the window's width and below the screen's.
    ASSERT_GT(InfoOf(window).maxWidth, frame.Width());
    ASSERT_LT(InfoOf(window).maxWidth, 1023);
    Type("f");
    ASSERT_TRUE(WaitUntil([&] { return InfoOf(window).frame == BRect(0, 0, 1023, 767); }));
    Type("f");
    ASSERT_TRUE(WaitUntil([&] { return !InfoOf(window).fullScreen; }));
    // The flag may change before the last resize has come through, so a late one gets time to
    // show.
    snooze(100000);
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    EXPECT_EQ(frame, InfoOf(window).frame);
    window->Lock();
    // The window's own idea of its frame must agree with the display's.
    EXPECT_EQ(frame, window->Frame());
    window->Unlock();
}

TEST_F(ZoomViewTest, CtrlZeroIsMatchedOnTheKeyWhateverItTypes)
{
    Open(MakePicture(300, 200).release());
    // A French layout types "à" on the digit row's 0 key.
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKeyCode("\xC3\xA0", kit::kDigitZeroKey, B_COMMAND_KEY));
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    // The application's loop is not running, so the message stays in its queue and can be counted.
    EXPECT_EQ(1, CountAppMessages(MSG_TOGGLE_FIT_DEFAULT));
    EXPECT_EQ(kOneToOne, Zoom()) << "not the plain 0 key's fit";
}

TEST_F(ZoomViewTest, WithTheFitDefaultALargePictureOpensFittedInAWindowOfItsSize)
{
    // Set before Open, because the window picks its first zoom as it opens.
    app->fitLargePictures = true;
    Open(MakePicture(2000, 1500).release());
    EXPECT_DOUBLE_EQ(1.0 / 3, zoom::LevelAt(Zoom()).Factor());
    HeadlessWindowInfo info = InfoOf(window);
    // 2000 / 3 rounds to 667 pixels and 1500 / 3 is 500. One less gives the BRect width and
    // height, and the bars come on top.
    EXPECT_EQ(667 - 1 + kBarRoom, info.frame.Width());
    EXPECT_EQ(500 - 1 + kBarRoom, info.frame.Height());
    EXPECT_EQ(info.frame.Width(), info.maxWidth);
    window->Lock();
    window->Quit();
    ASSERT_TRUE(WaitUntil([] { return ImageWindows().empty(); }));

    // The setting is still on, and a picture that fits opens one to one all the same.
    Open(MakePicture(300, 200).release());
    EXPECT_EQ(kOneToOne, Zoom());
    app->fitLargePictures = false;
}

TEST_F(ZoomViewTest, RowsThatArriveAreDrawnAtTheZoomAtOnce)
{
    Open(MakePicture(2000, 1500).release());
    SetZoom(kOneToOne - 4);  // 500 x 375, centred
    BRect shown;
    Locked([&](BitmapView* view) {
        // Kept relative to the window's corner, as PixelAt needs it, by taking the scroll position
        // off.
        shown = view->Mapping().PictureFrame().OffsetByCopy(-view->Bounds().left, -view->Bounds().top);
        view->StartArriving();
        view->Invalidate();
    });
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    BPoint inFirstRows(shown.left + 100, shown.top + 10);
    EXPECT_EQ(kBlack, HeadlessDisplay::PixelAt(window, inFirstRows));
    Locked([](BitmapView* view) {
        view->Arrived(BRect(0, 0, 1999, 99));
        // No Invalidate follows, so the rows have to appear through this call alone.
        view->DrawPicturePart(BRect(0, 0, 1999, 99));
    });
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    EXPECT_NE(kBlack, HeadlessDisplay::PixelAt(window, inFirstRows)) << "rows 0-99 show as view rows 0-24";
    // 30 rows down is picture row 120 at 25 %, past the 100 rows that arrived, so it is still
    // black.
    EXPECT_EQ(kBlack, HeadlessDisplay::PixelAt(window, BPoint(shown.left + 100, shown.top + 30)));
    EXPECT_EQ(kGrey, HeadlessDisplay::PixelAt(window, BPoint(shown.left - 1, shown.top + 10)));
    Locked([](BitmapView* view) { view->FinishArriving(); });
}

TEST_F(ZoomViewTest, EachWindowHasItsOwnFullScreen)
{
    Open(MakePicture(300, 200).release());
    // Open overwrites `window`, so each pointer is saved before the next call.
    MyWindow* first = window;
    Open(MakePicture(200, 100).release());
    MyWindow* second = window;
    BRect secondFrame = InfoOf(second).frame;
    Type("f");
    ASSERT_TRUE(WaitUntil([&] { return InfoOf(second).fullScreen; }));
    EXPECT_FALSE(InfoOf(first).fullScreen);
    ASSERT_EQ(B_OK, HeadlessDisplay::Activate(first));
    // Type sends the key to the active window but waits for `window`, so the two must change
    // together.
    window = first;
    Type("f");
    ASSERT_TRUE(WaitUntil([&] { return InfoOf(first).fullScreen; }));
    window = second;
    ASSERT_EQ(B_OK, HeadlessDisplay::Activate(second));
    Type("\x1b");
    // The second window gets its frame back while the first remains in full screen, so neither
    // state may be shared.
    ASSERT_TRUE(WaitUntil([&] { return InfoOf(second).frame == secondFrame; }));
    EXPECT_FALSE(InfoOf(second).fullScreen);
    EXPECT_TRUE(InfoOf(first).fullScreen);
}
