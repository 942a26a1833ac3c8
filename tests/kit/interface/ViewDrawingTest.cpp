// Views drawing into a window on the headless screen: clipping to the view and to
// the area being updated, the transparent view colour, scrolling, text placement,
// drawing outside Draw, and children following their resizing modes.
#include <functional>

#include "Bitmap.h"
#include "Message.h"
#include "WindowTestSupport.h"

namespace {

// The tests expect white wherever nothing has been painted, so it also stands for a view erased to
// its view colour.
const rgb_color kWhite = make_color(255, 255, 255);
const rgb_color kRed = make_color(255, 0, 0);
const rgb_color kGreen = make_color(0, 255, 0);
const rgb_color kBlue = make_color(0, 0, 255);

// A view whose Draw is a function the test sets, recording the rectangles it got.
class PaintView : public BView {
public:
    // The default flags leave out B_FRAME_EVENTS, without which FrameResized is not called; a test
    // that reads frames has to pass that flag itself.
    PaintView(BRect frame, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW)
        : BView(frame, "paint", resizingMode, flags)
    {
    }

    std::function<void(PaintView*, BRect)> paint;
    Journal updates;
    Journal frames;

    void Draw(BRect update) override
    {
        // The update is recorded before paint runs, so a view with no paint function still keeps
        // its journal. An entry reads like "2,2-4,3", left top and then right bottom.
        updates.Add(point_text(update.LeftTop()) + "-" + point_text(update.RightBottom()));
        if (paint)
            paint(this, update);
    }
    void FrameResized(float width, float height) override { frames.Add(point_text(BPoint(width, height))); }
};

// The rectangle is in the view's own coordinates and may reach past its bounds, since clipping is
// left to the view. The high colour stays changed afterwards.
void fill_with(PaintView* view, rgb_color color, BRect rect)
{
    view->SetHighColor(color);
    view->FillRect(rect);
}

}  // namespace

class ViewDrawing : public HeadlessTest {};

TEST_F(ViewDrawing, ClipsToTheViewAndLetsChildrenCoverTheirParent)
{
    LooperHolder<BWindow> window(new BWindow(BRect(50, 50, 89, 79), "clip", B_TITLED_WINDOW, 0));
    // BRect edges are inclusive, so the child covers window pixels 10 to 19. The grandchild starts
    // at 10 + 5 = 15 and its frame runs on to 40, but only the part up to 19 may show.
    PaintView* child = new PaintView(BRect(10, 10, 19, 19));
    child->paint = [](PaintView* v, BRect) { fill_with(v, kRed, BRect(-100, -100, 100, 100)); };
    PaintView* grandchild = new PaintView(BRect(5, 5, 30, 30));
    grandchild->paint = [](PaintView* v, BRect) { fill_with(v, kGreen, v->Bounds()); };
    child->AddChild(grandchild);
    window->AddChild(child);
    ShowAndWait(window.get());

    expect_pixel(window.get(), BPoint(10, 10), kRed, "child");
    expect_pixel(window.get(), BPoint(14, 14), kRed, "child beside its own child");
    expect_pixel(window.get(), BPoint(15, 15), kGreen, "grandchild");
    expect_pixel(window.get(), BPoint(19, 19), kGreen, "grandchild at the child's edge");
    // Three of the points lie one pixel past the child's left, right and bottom edges. The last,
    // (25, 25), is inside the grandchild's own frame and stays white only if the child clips its
    // children too.
    for (BPoint outside : {BPoint(9, 10), BPoint(20, 19), BPoint(19, 20), BPoint(25, 25)})
        expect_pixel(window.get(), outside, kWhite, "outside the child");
}

TEST_F(ViewDrawing, DrawIsClippedToTheUpdateAndTransparentViewsAreNotErased)
{
    LooperHolder<BWindow> window(new BWindow(BRect(50, 50, 69, 59), "update", B_TITLED_WINDOW, 0));
    PaintView* opaque = new PaintView(BRect(0, 0, 9, 9));
    PaintView* transparent = new PaintView(BRect(10, 0, 19, 9));
    transparent->SetViewColor(B_TRANSPARENT_32_BIT);
    // Both views share this counter. Their first two draws take it to 2, and from then on Draw
    // paints nothing, so later pixels show what was there before Draw was called.
    int draws = 0;
    auto paint = [&draws](PaintView* v, BRect) {
        if (draws < 2)
            fill_with(v, kRed, v->Bounds());  // only the first drawing of each view paints
    };
    opaque->paint = [&](PaintView* v, BRect r) {
        paint(v, r);
        draws++;
    };
    transparent->paint = [&](PaintView* v, BRect r) {
        paint(v, r);
        draws++;
    };
    window->AddChild(opaque);
    window->AddChild(transparent);
    ShowAndWait(window.get());
    expect_pixel(window.get(), BPoint(0, 0), kRed);
    expect_pixel(window.get(), BPoint(10, 0), kRed);

    // Drops the update from showing the window, so that the exact comparison below sees only the
    // one asked for here.
    opaque->updates.Clear();
    ASSERT_TRUE(window->Lock());
    opaque->Invalidate(BRect(2, 2, 4, 3));
    // The same rectangle in this view's coordinates is 12,2-14,3 in the window, which takes in the
    // pixel checked at (13, 3).
    transparent->Invalidate(BRect(2, 2, 4, 3));
    window->Unlock();
    Settle(window.get());

    EXPECT_EQ(opaque->updates.Entries(), std::vector<std::string>{"2,2-4,3"});
    expect_pixel(window.get(), BPoint(3, 3), kWhite, "erased to the view colour");
    // The update ends at column 4, so column 5 is the first that must keep its red.
    expect_pixel(window.get(), BPoint(5, 3), kRed, "outside the update");
    expect_pixel(window.get(), BPoint(13, 3), kRed, "transparent view keeps its pixels");
}

TEST_F(ViewDrawing, ScrollingMovesTheViewsCoordinates)
{
    LooperHolder<BWindow> window(new BWindow(BRect(50, 50, 59, 59), "scroll", B_TITLED_WINDOW, 0));
    BBitmap picture(BRect(0, 0, 19, 19), B_GRAY8);
    // Pixel (x, y) holds x * 10 + y, at most 19 * 10 + 19 = 209, which fits in a byte. Rows are
    // reached through BytesPerRow because they may be padded.
    for (int32 y = 0; y < 20; y++)
        for (int32 x = 0; x < 20; x++)
            ((uint8*)picture.Bits())[y * picture.BytesPerRow() + x] = (uint8)(x * 10 + y);
    PaintView* view = new PaintView(BRect(0, 0, 9, 9));
    view->SetViewColor(B_TRANSPARENT_32_BIT);
    // Source and destination are the same rectangle, so view coordinates equal bitmap coordinates
    // and a grey value on the screen tells how far the view has scrolled.
    view->paint = [&picture](PaintView* v, BRect update) { v->DrawBitmap(&picture, update, update); };
    window->AddChild(view);
    ShowAndWait(window.get());
    expect_pixel(window.get(), BPoint(0, 0), make_color(0, 0, 0));

    ASSERT_TRUE(window->Lock());
    // Scrolling moves the origin of Bounds and leaves the frame in place: view point (5, 3) now
    // lies at the window's (0, 0), which is (50, 50) on the screen.
    view->ScrollTo(5, 3);
    EXPECT_EQ(view->Bounds(), BRect(5, 3, 14, 12));
    EXPECT_EQ(view->ConvertToParent(BPoint(5, 3)), BPoint(0, 0));
    EXPECT_EQ(view->ConvertToScreen(BPoint(5, 3)), BPoint(50, 50));
    window->Unlock();
    Settle(window.get());
    // 5 * 10 + 3 = 53 at the view's left top, and 14 * 10 + 12 = 152 at its right bottom.
    expect_pixel(window.get(), BPoint(0, 0), make_color(53, 53, 53), "bitmap pixel (5, 3)");
    expect_pixel(window.get(), BPoint(9, 9), make_color(152, 152, 152), "bitmap pixel (14, 12)");

    ASSERT_TRUE(window->Lock());
    // ScrollBy is relative: x goes from 5 back to 0 while y stays 3, so the corner shows 0 * 10 +
    // 3 = 3.
    view->ScrollBy(-5, 0);
    window->Unlock();
    Settle(window.get());
    expect_pixel(window.get(), BPoint(0, 0), make_color(3, 3, 3), "bitmap pixel (0, 3)");
}

TEST_F(ViewDrawing, TextSitsOnItsBaselineWithinAscentAndDescent)
{
    LooperHolder<BWindow> window(new BWindow(BRect(50, 50, 109, 89), "text", B_TITLED_WINDOW, 0));
    PaintView* view = new PaintView(BRect(0, 0, 59, 39));
    BPoint penAfter;
    view->paint = [&penAfter](PaintView* v, BRect) {
        v->SetHighColor(0, 0, 0);
        v->DrawString("Hg", BPoint(5, 25));
        penAfter = v->PenLocation();
    };
    window->AddChild(view);
    ShowAndWait(window.get());

    font_height height;
    view->GetFontHeight(&height);
    EXPECT_GT(height.ascent, 5);
    EXPECT_GT(height.descent, 1);
    BBitmap* shown = nullptr;
    ASSERT_EQ(HeadlessDisplay::ReadPixels(window.get(), &shown), B_OK);
    // ReadPixels hands the bitmap over to the caller, and this deletes it even when a later check
    // fails.
    std::unique_ptr<BBitmap> owner(shown);
    // The starting values lie outside the 60 by 40 picture, so the first dark pixel replaces them.
    // If no text was drawn they remain and the checks below fail.
    int32 top = 1000, bottom = -1, left = 1000, hBottom = -1;
    float hWidth = view->StringWidth("H");
    for (int32 y = 0; y < 40; y++)
        for (int32 x = 0; x < 60; x++) {
            const uint8* p = (const uint8*)shown->Bits() + y * shown->BytesPerRow() + x * 4;
            // One channel is enough to tell black text from white. Faint edge pixels above 128
            // count as background.
            if (p[0] > 128)
                continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            // Columns before 5 plus the width of "H" belong to that letter, which keeps the
            // descender of "g" out of hBottom.
            if (x < 5 + hWidth)
                hBottom = std::max(hBottom, y);
        }
    // The baseline is at y = 25, so the last row of pixels above it is 24.
    EXPECT_EQ(hBottom, 24) << "H stands on the baseline";
    EXPECT_GE(top, 25 - (int32)height.ascent) << "nothing above the ascent";
    // With an ascent of 10, for example, the topmost dark row has to lie between 15 and 20.
    EXPECT_LE(top, 25 - (int32)height.ascent / 2) << "capitals reach well up";
    EXPECT_GT(bottom, 25) << "g descends";
    EXPECT_LE(bottom, 24 + (int32)height.descent) << "nothing below the descent";
    EXPECT_GE(left, 5);
    EXPECT_LE(left, 7);
    EXPECT_EQ(penAfter, BPoint(5 + view->StringWidth("Hg"), 25));
}

TEST_F(ViewDrawing, DrawingInAHandlerReachesTheScreenAfterThatMessage)
{
    class DrawOnMessage : public BWindow {
    public:
        DrawOnMessage() : BWindow(BRect(50, 50, 69, 69), "handler", B_TITLED_WINDOW, 0) {}
        PaintView* view = nullptr;
        void MessageReceived(BMessage* message) override
        {
            if (message->what != 'draw') {
                BWindow::MessageReceived(message);
                return;
            }
            // The looper already holds its lock while it dispatches a message, so this call nests
            // and needs its own Unlock.
            Lock();
            view->SetHighColor(kBlue);
            view->FillRect(message->FindRect("rect"));
            Unlock();
        }
    };
    LooperHolder<DrawOnMessage> window(new DrawOnMessage());
    window->view = new PaintView(window->Bounds());
    window->AddChild(window->view);
    ShowAndWait(window.get());
    // Showing the window caused an update of its own, which must not count against the empty
    // journal expected at the end.
    window->view->updates.Clear();

    BMessage draw('draw');
    draw.AddRect("rect", BRect(2, 2, 5, 5));
    window->PostMessage(&draw);
    Settle(window.get());
    expect_pixel(window.get(), BPoint(2, 2), kBlue);
    expect_pixel(window.get(), BPoint(5, 5), kBlue);
    // The filled rectangle includes its right and bottom edges, so (5, 5) is its last pixel and
    // (6, 6) is already outside.
    expect_pixel(window.get(), BPoint(6, 6), kWhite);
    EXPECT_TRUE(window->view->updates.Entries().empty()) << "no update was needed";
}

TEST_F(ViewDrawing, ChildrenFollowTheirResizingModes)
{
    LooperHolder<BWindow> window(new BWindow(BRect(50, 50, 149, 149), "follow", B_TITLED_WINDOW, 0));
    PaintView* all = new PaintView(BRect(10, 10, 89, 89), B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS);
    PaintView* corner = new PaintView(BRect(90, 90, 99, 99), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
    PaintView* centred = new PaintView(BRect(40, 0, 59, 9), B_FOLLOW_H_CENTER | B_FOLLOW_TOP);
    PaintView* fixed = new PaintView(BRect(0, 90, 9, 99), B_FOLLOW_NONE);
    corner->paint = [](PaintView* v, BRect) { fill_with(v, kGreen, v->Bounds()); };
    for (BView* v : {(BView*)all, (BView*)corner, (BView*)centred, (BView*)fixed})
        window->AddChild(v);
    ShowAndWait(window.get());

    ASSERT_TRUE(window->Lock());
    // Width and height are one less than the pixel count, so the window grows from 99 by 99 to 149
    // by 119, which is 50 wider and 20 higher. The frames are checked before the lock is released,
    // so the children must have moved within this call.
    window->ResizeTo(149, 119);
    EXPECT_EQ(all->Frame(), BRect(10, 10, 139, 109));
    EXPECT_EQ(corner->Frame(), BRect(140, 110, 149, 119));
    // A centred child moves by half the growth, 50 / 2 = 25, so 40 to 59 becomes 65 to 84 with its
    // width unchanged.
    EXPECT_EQ(centred->Frame(), BRect(65, 0, 84, 9));
    EXPECT_EQ(fixed->Frame(), BRect(0, 90, 9, 99));
    window->Unlock();
    Settle(window.get());
    // The new size is 139 - 10 = 129 by 109 - 10 = 99, reported once for the one resize.
    EXPECT_EQ(all->frames.Entries(), std::vector<std::string>{"129,99"});
    expect_pixel(window.get(), BPoint(145, 115), kGreen, "the moved corner view is drawn in its new place");
}
