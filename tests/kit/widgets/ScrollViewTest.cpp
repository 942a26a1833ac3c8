// Scroll views: the frame around a target for each border and set of bars, the
// target finding its bars, the window arithmetic of an image window (a picture
// that fits shows whole with nothing to scroll; a larger one is cut to the screen
// and its bars match its frame), and the wheel scrolling the target.
#include "InterfaceDefs.h"
#include "Screen.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "WidgetTestSupport.h"

namespace {

class ScrollViews : public WidgetTest {};

// What an image window does with a picture of `width` x `height` pixels: the view
// on the picture in a scroll view with both bars and no border, the window sized
// to the scroll view less one pixel each way, then cut to the screen.
struct FittedWindow {
    LooperHolder<BWindow> window;
    BView* picture = nullptr;
    BScrollView* scroller = nullptr;
    float fittedWidth = 0, fittedHeight = 0;  // what the view is told it has, less the bars

    FittedWindow(float width, float height)
    {
        window.reset(new BWindow(BRect(0, 0, 0, 0), "picture", B_DOCUMENT_WINDOW, 0));
        window->MoveTo(80, 26);
        picture = new BView(BRect(0, 0, width - 1, height - 1), "", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
        scroller = new BScrollView("", picture, B_FOLLOW_ALL_SIDES, B_WILL_DRAW, true, true, B_NO_BORDER);
        BRect bounds = scroller->Bounds();
        float w = bounds.Width() - 1, h = bounds.Height() - 1;
        window->ResizeTo(w, h);
        scroller->ScrollBar(B_HORIZONTAL)->SetRange(0, 0);
        scroller->ScrollBar(B_VERTICAL)->SetRange(0, 0);
        window->AddChild(scroller);
        window->Show();
        // Kept on the screen, 7 pixels in from its right and bottom edges.
        with_lock(window.get(), [&] {
            BRect screen = BScreen().Frame();
            BRect frame = window->Frame();
            float ww = frame.Width(), wh = frame.Height();
            if (frame.left + ww > screen.Width())
                ww = screen.Width() - frame.left - 7;
            if (frame.top + wh > screen.Height())
                wh = screen.Height() - frame.top - 7;
            window->ResizeTo(ww, wh);
            fittedWidth = ww - 14;
            fittedHeight = wh - 14;
        });
    }
};

}  // namespace

TEST_F(ScrollViews, TheFrameHoldsTheTargetItsBorderAndItsBars)
{
    struct Case {
        border_style border;
        bool horizontal, vertical;
        BRect frame;      // around a target at (10, 20, 109, 69)
        BPoint targetAt;  // the target's place inside
    };
    const Case cases[] = {
        {B_NO_BORDER, true, true, BRect(10, 20, 124, 84), BPoint(0, 0)},
        {B_NO_BORDER, false, true, BRect(10, 20, 124, 69), BPoint(0, 0)},
        {B_PLAIN_BORDER, true, false, BRect(9, 19, 110, 85), BPoint(1, 1)},
        {B_FANCY_BORDER, false, true, BRect(8, 18, 126, 71), BPoint(2, 2)},
    };
    for (const Case& c : cases) {
        BView* target = new BView(BRect(10, 20, 109, 69), "target", B_FOLLOW_ALL_SIDES, 0);
        BScrollView scroller("scroller", target, B_FOLLOW_NONE, 0, c.horizontal, c.vertical, c.border);
        EXPECT_EQ(scroller.Frame(), c.frame) << "border " << c.border;
        EXPECT_EQ(target->Frame().LeftTop(), c.targetAt);
        EXPECT_EQ(target->Frame().Width(), 99) << "the target keeps its size";
        EXPECT_EQ(target->ScrollBar(B_VERTICAL), scroller.ScrollBar(B_VERTICAL));
        EXPECT_EQ(target->ScrollBar(B_HORIZONTAL), scroller.ScrollBar(B_HORIZONTAL));
        EXPECT_EQ(scroller.ScrollBar(B_VERTICAL) != nullptr, c.vertical);
        if (BScrollBar* bar = scroller.ScrollBar(B_VERTICAL)) {
            EXPECT_EQ(bar->Frame(), BRect(c.targetAt.x + 100, c.targetAt.y, c.targetAt.x + 100 + B_V_SCROLL_BAR_WIDTH,
                                          c.targetAt.y + 49));
        }
        if (BScrollBar* bar = scroller.ScrollBar(B_HORIZONTAL)) {
            EXPECT_EQ(bar->Frame(), BRect(c.targetAt.x, c.targetAt.y + 50, c.targetAt.x + 99,
                                          c.targetAt.y + 50 + B_H_SCROLL_BAR_HEIGHT));
        }
    }
}

TEST_F(ScrollViews, APictureThatFitsShowsWholeWithNothingToScroll)
{
    FittedWindow fitted(300, 200);
    Settle(fitted.window.get());
    with_lock(fitted.window.get(), [&] {
        EXPECT_EQ(fitted.window->Frame().Width(), 299 + 14) << "the picture and 14 pixels of the bar";
        EXPECT_EQ(fitted.picture->Frame(), BRect(0, 0, 299, 199)) << "the picture is whole";
        // What the view is told it shows is the picture's own extent: proportion 1, range 0.
        EXPECT_EQ(fitted.fittedWidth, 299);
        EXPECT_EQ(fitted.fittedHeight, 199);
        EXPECT_EQ(fitted.fittedWidth, fitted.picture->Bounds().Width());
        BScrollBar* vertical = fitted.picture->ScrollBar(B_VERTICAL);
        ASSERT_NE(vertical, nullptr);
        EXPECT_EQ(vertical->Frame().left, 300) << "the bar starts right after the last column of the picture";
    });
}

TEST_F(ScrollViews, ALargerPictureIsCutToTheScreenAndItsBarsMatchWhatShows)
{
    FittedWindow fitted(2000, 1500);
    Settle(fitted.window.get());
    with_lock(fitted.window.get(), [&] {
        BRect frame = fitted.window->Frame();
        EXPECT_EQ(frame.right, 1023 - 7);
        EXPECT_EQ(frame.bottom, 767 - 7);
        EXPECT_EQ(fitted.picture->Bounds().Width(), fitted.fittedWidth) << "the view's own frame agrees";
        EXPECT_EQ(fitted.picture->Bounds().Height(), fitted.fittedHeight);
        BScrollBar* horizontal = fitted.picture->ScrollBar(B_HORIZONTAL);
        EXPECT_EQ(horizontal->Frame().right, fitted.picture->Frame().right) << "the bar follows the window";
        EXPECT_EQ(fitted.picture->ScrollBar(B_VERTICAL)->Frame().right, frame.Width() + 1)
            << "the outer pixel of the bar lies under the window's edge";
    });
}

TEST_F(ScrollViews, TheWheelOverTheTargetScrollsIt)
{
    LooperHolder<BWindow> window = MakeWindow(200, 200);
    BView* target = new BView(BRect(0, 0, 149, 149), "target", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    BScrollView* scroller = new BScrollView("scroller", target, B_FOLLOW_ALL_SIDES, 0, false, true);
    window->AddChild(scroller);
    with_lock(window.get(), [&] {
        scroller->ScrollBar(B_VERTICAL)->SetRange(0, 500);
        scroller->ScrollBar(B_VERTICAL)->SetSteps(10, 100);
    });
    ShowAndSettle(window.get());
    HeadlessDisplay::MoveMouse(OnScreen(target, BPoint(50, 50)));
    HeadlessDisplay::Wheel(0, 2);
    Settle(window.get());
    with_lock(window.get(), [&] {
        EXPECT_EQ(scroller->ScrollBar(B_VERTICAL)->Value(), 60) << "three small steps a notch";
        EXPECT_EQ(target->Bounds().top, 60);
    });
}

TEST_F(ScrollViews, TheWheelWithShiftHeldScrollsSideways)
{
    LooperHolder<BWindow> window = MakeWindow(200, 200);
    BView* target = new BView(BRect(0, 0, 149, 149), "target", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    BScrollView* scroller = new BScrollView("scroller", target, B_FOLLOW_ALL_SIDES, 0, true, true);
    window->AddChild(scroller);
    with_lock(window.get(), [&] {
        for (orientation direction : {B_HORIZONTAL, B_VERTICAL}) {
            scroller->ScrollBar(direction)->SetRange(0, 500);
            scroller->ScrollBar(direction)->SetSteps(10, 100);
        }
    });
    ShowAndSettle(window.get());
    HeadlessDisplay::MoveMouse(OnScreen(target, BPoint(50, 50)));
    HeadlessDisplay::KeyDown("", B_SHIFT_KEY);
    HeadlessDisplay::Wheel(0, 2);
    HeadlessDisplay::KeyUp("", 0);
    HeadlessDisplay::Wheel(0, 1);
    Settle(window.get());
    with_lock(window.get(),
              [&] { EXPECT_EQ(target->Bounds().LeftTop(), BPoint(60, 30)) << "Shift: across; then down again"; });
}
