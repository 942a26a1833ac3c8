/*
 * Wraps a target view in an optional border with scroll bars at its right and bottom edges. The
 * constructor sizes the scroll view around the target's frame, and PlaceChildren does the reverse,
 * sharing out the inside among target and bars; it runs again when the target or the border
 * changes. The bars scroll the target themselves, so this view just hands them the target and
 * passes wheel messages on. The border and the corner between the bars are what it draws itself.
 */
#include "ScrollView.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "ScrollBar.h"
#include "WidgetLook.h"

namespace {

// A bar takes its width in frame units plus the pixel that joins it to the target.
const float kVerticalBarRoom = B_V_SCROLL_BAR_WIDTH + 1;
const float kHorizontalBarRoom = B_H_SCROLL_BAR_HEIGHT + 1;

}  // namespace

float BScrollView::BorderSize(border_style border)
{
    switch (border) {
        case B_PLAIN_BORDER:
            return 1;
        case B_FANCY_BORDER:
            return 2;
        default:
            return 0;
    }
}

// The target keeps its size and place, and the frame grows around it: with a fancy border, a
// target starting at (10, 10) gives a frame starting at (8, 8). Each bar then adds its room at the
// right or the bottom.
BRect BScrollView::FrameFor(BRect target, bool horizontal, bool vertical, border_style border)
{
    float b = BorderSize(border);
    BRect frame = target.InsetByCopy(-b, -b);
    if (vertical)
        frame.right += kVerticalBarRoom;
    if (horizontal)
        frame.bottom += kHorizontalBarRoom;
    return frame;
}

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags, bool horizontal,
                         bool vertical, border_style border)
    : BView(FrameFor(target ? target->Frame() : BRect(0, 0, 0, 0), horizontal, vertical, border), name, resizingMode,
            flags | B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target),
      fHorizontal(nullptr),
      fVertical(nullptr),
      fBorder(border),
      fHighlighted(false)
{
    SetViewColor(kit::look::Panel());
    SetLowColor(kit::look::Panel());
    if (fTarget)
        AddChild(fTarget);
    if (horizontal) {
        // The length of 16 is provisional, as PlaceChildren sets the real one. The range of 0 to 0
        // leaves the bar inactive until SetRange is called on it.
        fHorizontal = new BScrollBar(BRect(0, 0, 16, B_H_SCROLL_BAR_HEIGHT), "_HSB_", fTarget, 0, 0, B_HORIZONTAL);
        AddChild(fHorizontal);
    }
    if (vertical) {
        fVertical = new BScrollBar(BRect(0, 0, B_V_SCROLL_BAR_WIDTH, 16), "_VSB_", fTarget, 0, 0, B_VERTICAL);
        AddChild(fVertical);
    }
    PlaceChildren();
}

BScrollView::~BScrollView() {}

// Target, bars and corner fill the inside of the border: the bars keep their
// thickness at the right and the bottom, the target takes the rest.
void BScrollView::PlaceChildren()
{
    float b = BorderSize(fBorder);
    BRect inside = Bounds().InsetByCopy(b, b);
    BRect target = inside;
    if (fVertical)
        target.right -= kVerticalBarRoom;
    if (fHorizontal)
        target.bottom -= kHorizontalBarRoom;
    if (fTarget) {
        fTarget->MoveTo(target.LeftTop());
        fTarget->ResizeTo(target.Width(), target.Height());
    }
    if (fVertical) {
        // The bar begins one unit past the target's edge, which is the extra 1 in
        // kVerticalBarRoom; its far edge thus lands exactly on the inside of the border.
        fVertical->MoveTo(target.right + 1, target.top);
        fVertical->ResizeTo(B_V_SCROLL_BAR_WIDTH, target.Height());
        fVertical->SetResizingMode(B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT);
    }
    if (fHorizontal) {
        fHorizontal->MoveTo(target.left, target.bottom + 1);
        fHorizontal->ResizeTo(target.Width(), B_H_SCROLL_BAR_HEIGHT);
        fHorizontal->SetResizingMode(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
    }
}

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
    return direction == B_HORIZONTAL ? fHorizontal : fVertical;
}

BView* BScrollView::Target() const
{
    return fTarget;
}

void BScrollView::SetTarget(BView* target)
{
    if (target == fTarget)
        return;
    // The old target is taken out but not deleted, so it is the caller's to keep or delete.
    if (fTarget)
        RemoveChild(fTarget);
    fTarget = target;
    // Inserted before the first bar, keeping the child order the constructor makes. With no bars
    // the pointer is null and the target goes last.
    if (fTarget)
        AddChild(fTarget, fHorizontal ? (BView*)fHorizontal : (BView*)fVertical);
    // The bars keep their own pointer to the target and would go on scrolling the old one. A null
    // target is passed on too, and ValueChanged then does nothing.
    if (fHorizontal)
        fHorizontal->SetTarget(fTarget);
    if (fVertical)
        fVertical->SetTarget(fTarget);
    PlaceChildren();
}

void BScrollView::SetBorder(border_style border)
{
    if (border == fBorder)
        return;
    fBorder = border;
    // The border's thickness decides how much room is left, so the children move before the
    // redraw.
    PlaceChildren();
    Invalidate();
}

border_style BScrollView::Border() const
{
    return fBorder;
}

status_t BScrollView::SetBorderHighlighted(bool highlighted)
{
    // Without a border there is nothing to highlight: the call fails and leaves the flag alone.
    if (fBorder == B_NO_BORDER)
        return B_ERROR;
    if (highlighted != fHighlighted) {
        fHighlighted = highlighted;
        Invalidate();
    }
    return B_OK;
}

bool BScrollView::IsBorderHighlighted() const
{
    return fHighlighted;
}

void BScrollView::FrameResized(float, float)
{
    // Only the border and the corner are the scroll view's own; they moved.
    BRect bounds = Bounds();
    float b = BorderSize(fBorder);
    if (b > 0) {
        // Four strips, each as thick as the border, along the top, bottom, left and right edges.
        Invalidate(BRect(bounds.left, bounds.top, bounds.right, bounds.top + b - 1));
        Invalidate(BRect(bounds.left, bounds.bottom - b + 1, bounds.right, bounds.bottom));
        Invalidate(BRect(bounds.left, bounds.top, bounds.left + b - 1, bounds.bottom));
        Invalidate(BRect(bounds.right - b + 1, bounds.top, bounds.right, bounds.bottom));
    }
    // The corner exists just when both bars do; with a single bar, that bar runs the full length
    // of its side.
    if (fHorizontal && fVertical)
        Invalidate(BRect(bounds.right - b - kVerticalBarRoom, bounds.bottom - b - kHorizontalBarRoom, bounds.right - b,
                         bounds.bottom - b));
}

void BScrollView::Draw(BRect)
{
    BRect r = Bounds();
    if (fBorder == B_FANCY_BORDER) {
        SetHighColor(kit::look::Shadow());
        StrokeLine(r.LeftBottom(), r.LeftTop());
        StrokeLine(r.LeftTop(), r.RightTop());
        SetHighColor(kit::look::Shine());
        // Starts one pixel in from the left, so the bottom left corner stays with the shadow line;
        // the top right one is spared in the same way.
        StrokeLine(BPoint(r.left + 1, r.bottom), r.RightBottom());
        StrokeLine(r.RightBottom(), BPoint(r.right, r.top + 1));
        SetHighColor(fHighlighted ? kit::look::Focus() : kit::look::Frame());
        StrokeRect(r.InsetByCopy(1, 1));
    } else if (fBorder == B_PLAIN_BORDER) {
        SetHighColor(fHighlighted ? kit::look::Focus() : kit::look::Frame());
        StrokeRect(r);
    }
    if (fHorizontal && fVertical) {
        // Takes its column from the vertical bar and its row from the horizontal one, the square
        // that neither covers.
        BRect corner(fVertical->Frame().left, fHorizontal->Frame().top, fVertical->Frame().right,
                     fHorizontal->Frame().bottom);
        SetHighColor(kit::look::Panel());
        FillRect(corner);
        SetHighColor(kit::look::Frame());
        StrokeLine(corner.LeftTop(), corner.RightTop());
        StrokeLine(corner.LeftTop(), corner.LeftBottom());
    }
}

void BScrollView::MessageReceived(BMessage* message)
{
    if (message->what == B_MOUSE_WHEEL_CHANGED) {
        float dy = message->FindFloat("be:wheel_delta_y");
        // Shift turns the wheel sideways, as on every desktop.
        bool sideways = (message->FindInt32("modifiers") & B_SHIFT_KEY) != 0;
        // A vertical turn goes to the vertical bar unless Shift is held; the rest goes to the
        // horizontal bar, or to the vertical one if that is all there is. So Shift has no effect
        // in a view with just a vertical bar.
        BScrollBar* bar = (dy != 0 && fVertical && !sideways) ? fVertical : (fHorizontal ? fHorizontal : fVertical);
        // The message is passed on unchanged. For a turn made sideways by Shift, the horizontal
        // bar finds no dx and uses dy instead.
        if (bar)
            bar->MessageReceived(message);
        // The wheel message ends here even when there is no bar to take it.
        return;
    }
    BView::MessageReceived(message);
}
