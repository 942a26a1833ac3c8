/*
 * Keeps the tree of views inside a window and draws them into the window's backing store. A
 * geometry change bumps the window's fGeometryGeneration, which makes the cached visible regions
 * stale, and repaints are asked for as areas in window coordinates. PaintUpdate walks the tree
 * from parent to child, erasing each view and calling Draw with fUpdateRegion as an extra clip.
 * The drawing calls end in Paint, which takes colors, mode and pen size from the top of fStates, a
 * stack that never becomes empty. AttachTo and DetachFrom set and clear fWindow; without it
 * drawing and invalidation do nothing.
 */
#include "View.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Bitmap.h"
#include "DisplayServer.h"
#include "FontEngine.h"
#include "Message.h"
#include "MessageQueue.h"
#include "Painter.h"
#include "Window.h"

namespace {

// Above this many rectangles Paint swaps the window's dirty region for its bounding frame, so the
// list stays short at the price of a larger area.
constexpr int32 kMaxDirtyRects = 48;

bool is_mouse_message(uint32 what)
{
    return what == B_MOUSE_MOVED || what == B_MOUSE_UP || what == B_MOUSE_DOWN;
}

// How one edge of a child follows its parent's growth by `delta`.
float edge_shift(uint32 rule, uint32 farRule, float delta)
{
    // `rule` names the parent's edge or center that this edge is tied to. Tied to the far edge it
    // takes the whole growth, to the center half of it, and otherwise it stays put: a delta of 20
    // gives 20, 10 or 0.
    if (rule == farRule)
        return delta;
    if (rule == _VIEW_CENTER_)
        return delta / 2;
    return 0;
}

}  // namespace

// What PushState saves and PopState brings back. The view color and the clip from
// ConstrainClippingRegion are kept outside it, so they survive a PopState.
struct BView::State {
    rgb_color high = {0, 0, 0, 255};
    rgb_color low = {255, 255, 255, 255};
    drawing_mode mode = B_OP_COPY;
    float penSize = 1;
    BPoint pen;
    BFont font;
};

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name),
      fWindow(nullptr),
      fParent(nullptr),
      fFrame(frame),
      fResizingMode(resizingMode),
      fFlags(flags),
      fEventMask(0),
      fShowLevel(0),
      fViewColor(make_color(255, 255, 255)),
      fVisibleGeneration(0),
      fUpdateRegion(nullptr),
      fTracking(false)
{
    // MoveTo, ResizeTo and ParentResized round as well, so a frame's edges stay on whole pixels.
    fFrame.left = std::round(fFrame.left);
    fFrame.top = std::round(fFrame.top);
    fFrame.right = std::round(fFrame.right);
    fFrame.bottom = std::round(fFrame.bottom);
    // The first state is never popped, which lets the rest of the code use fStates.back()
    // unchecked. be_plain_font is dereferenced, so it has to be set before any view is made.
    fStates.push_back(State());
    fStates.back().font = *be_plain_font;
}

BView::~BView()
{
    // The derived class is already destroyed here, so the detach hooks that RemoveChild calls run
    // as BView's own empty ones. A program that needs them must remove the view before deleting
    // it.
    if (fParent)
        fParent->RemoveChild(this);
    else if (fWindow)
        DetachFrom();
    for (BView* child : fChildren) {
        // With its parent cleared, the child's destructor does not call RemoveChild, which would
        // erase from the vector this loop is walking.
        child->fParent = nullptr;
        delete child;
    }
}

// --- hooks -----------------------------------------------------------------------

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::DrawAfterChildren(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::KeyUp(const char*, int32) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::WindowActivated(bool) {}

void BView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes > 0 && bytes[0] == B_TAB && fWindow) {
        BMessage* current = fWindow->CurrentMessage();
        // The modifiers come from the message being handled; with no current message they count as
        // none held, and Tab goes forward.
        uint32 held = current ? (uint32)current->FindInt32("modifiers") : 0;
        NavigateFocus(!(held & B_SHIFT_KEY));
    }
}

void BView::MessageReceived(BMessage* message)
{
    // An unhandled wheel message climbs from parent to parent, so an ancestor that overrides this
    // method can take it. At the root it goes to BHandler like any other message.
    if (message->what == B_MOUSE_WHEEL_CHANGED && fParent) {
        fParent->MessageReceived(message);
        return;
    }
    BHandler::MessageReceived(message);
}

void BView::MakeFocus(bool focus)
{
    if (!fWindow)
        return;
    // Giving up the focus counts only for the view that has it; otherwise MakeFocus(false) on one
    // view would take the focus from another.
    if (focus)
        fWindow->SetFocus(this);
    else if (fWindow->fFocus == this)
        fWindow->SetFocus(nullptr);
}

BScrollBar* BView::ScrollBarFor(const BView*, orientation) const
{
    return nullptr;
}
void BView::TargetScrolled(const BView*, BPoint) {}

// Tab moves the focus to the next navigable view in the window, Shift+Tab back.
void BView::NavigateFocus(bool forward)
{
    // The whole tree is listed in depth-first order, parents before their children, and the focus
    // moves along that list. fWindow must be set; KeyDown checks it before calling.
    std::vector<BView*> order;
    std::vector<BView*> stack = {fWindow->fTopView};
    while (!stack.empty()) {
        BView* view = stack.back();
        stack.pop_back();
        if ((view->fFlags & B_NAVIGABLE) && !view->IsHiddenInTree())
            order.push_back(view);
        // Pushed last to first, so that the first child is popped next and the list follows the
        // order of fChildren.
        for (auto child = view->fChildren.rbegin(); child != view->fChildren.rend(); ++child)
            stack.push_back(*child);
    }
    if (order.empty())
        return;
    auto here = std::find(order.begin(), order.end(), this);
    // A view that is not in the list, hidden or not navigable, sends the focus to the first entry.
    // Both ends wrap: from entry 0 of 3 backward gives (0 + 3 - 1) % 3 = 2, and adding the size
    // first keeps the unsigned index from going below zero.
    size_t index = here == order.end() ? 0 : (size_t)(here - order.begin());
    size_t next = here == order.end() ? 0
                  : forward           ? (index + 1) % order.size()
                                      : (index + order.size() - 1) % order.size();
    order[next]->MakeFocus(true);
}

// --- the tree --------------------------------------------------------------------

void BView::AddChild(BView* child, BView* before)
{
    if (child == nullptr || child->fParent || child == this)
        return;
    // A null `before`, or one that is not a child of this view, is not found, and the new child
    // goes to the end.
    auto position = std::find(fChildren.begin(), fChildren.end(), before);
    fChildren.insert(position, child);
    child->fParent = this;
    if (fWindow) {
        // AttachTo covers the whole subtree before the first hook runs, so an AttachedToWindow
        // override finds the window set in its own children too.
        child->AttachTo(fWindow);
        child->CallAttached();
        child->Invalidate();
    }
}

bool BView::RemoveChild(BView* child)
{
    auto found = std::find(fChildren.begin(), fChildren.end(), child);
    if (child == nullptr || found == fChildren.end())
        return false;
    if (fWindow) {
        // Taken while the child is still linked, since its place in the window is worked out
        // through the parent chain.
        BRect area = child->VisibleInWindow();
        // The hooks run before DetachFrom, so they can still reach the window. The child is not
        // deleted: it belongs to the caller afterwards.
        child->CallDetached();
        child->DetachFrom();
        fWindow->InvalidateWindowArea(BRegion(area));
    }
    // Searched again because a detach hook may have added or removed children, which would leave
    // `found` invalid.
    fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
    child->fParent = nullptr;
    return true;
}

bool BView::RemoveSelf()
{
    return fParent ? fParent->RemoveChild(this) : false;
}
int32 BView::CountChildren() const
{
    return (int32)fChildren.size();
}

BView* BView::ChildAt(int32 index) const
{
    return index >= 0 && index < CountChildren() ? fChildren[(size_t)index] : nullptr;
}

BView* BView::NextSibling() const
{
    if (!fParent)
        return nullptr;
    auto& siblings = fParent->fChildren;
    auto here = std::find(siblings.begin(), siblings.end(), this);
    return here != siblings.end() && here + 1 != siblings.end() ? *(here + 1) : nullptr;
}

BView* BView::PreviousSibling() const
{
    if (!fParent)
        return nullptr;
    auto& siblings = fParent->fChildren;
    auto here = std::find(siblings.begin(), siblings.end(), this);
    return here != siblings.end() && here != siblings.begin() ? *(here - 1) : nullptr;
}

BView* BView::Parent() const
{
    // The window's top view is the window's, not a parent the program sees.
    return fParent && fWindow && fParent == fWindow->fTopView ? nullptr : fParent;
}

BWindow* BView::Window() const
{
    return fWindow;
}

BView* BView::FindView(const char* name) const
{
    // The search starts with this view itself and goes depth first, so of several views with the
    // same name the first in tree order is returned.
    if (name == nullptr)
        return nullptr;
    if (Name() && strcmp(Name(), name) == 0)
        return const_cast<BView*>(this);
    for (BView* child : fChildren)
        if (BView* found = child->FindView(name))
            return found;
    return nullptr;
}

void BView::AttachTo(BWindow* window)
{
    fWindow = window;
    window->AddHandler(this);
    // Messages a view does not handle pass along this chain: from child to parent, and from the
    // top view to the window.
    SetNextHandler(fParent ? (BHandler*)fParent : (BHandler*)window);
    // Zero together with the raised counter makes the next VisibleRegion call recompute, whatever
    // number an earlier window left here.
    fVisibleGeneration = 0;
    window->fGeometryGeneration++;
    for (BView* child : fChildren)
        child->AttachTo(window);
}

void BView::DetachFrom()
{
    if (!fWindow)
        return;
    // Children go first, and fWindow is cleared last because ending the tracking and both removals
    // still need it.
    for (BView* child : fChildren)
        child->DetachFrom();
    if (fTracking)
        EndRectTracking();
    fWindow->ViewRemoved(this);
    fWindow->RemoveHandler(this);
    fWindow = nullptr;
}

void BView::CallAttached()
{
    // AttachedToWindow runs from the top down, AllAttached from the bottom up: when a view gets
    // AllAttached, its whole subtree has had both calls.
    AttachedToWindow();
    for (BView* child : fChildren)
        child->CallAttached();
    AllAttached();
}

void BView::CallDetached()
{
    DetachedFromWindow();
    for (BView* child : fChildren)
        child->CallDetached();
    AllDetached();
}

void BView::Show()
{
    // Hide and Show nest: after two Hides the level goes 2, 1, 0, and only the Show that reaches 0
    // asks for a repaint.
    if (--fShowLevel == 0)
        Invalidate();
    if (fWindow)
        fWindow->fGeometryGeneration++;
}

void BView::Hide()
{
    if (fShowLevel++ == 0 && fWindow) {
        fWindow->fGeometryGeneration++;
        // Invalidate() would do nothing here, as the view already counts as hidden.
        // VisibleInWindow ignores the show level, so it still gives the area that has to be
        // repainted.
        fWindow->InvalidateWindowArea(BRegion(VisibleInWindow()));
    }
}

bool BView::IsHidden() const
{
    return IsHiddenInTree();
}

bool BView::IsHiddenInTree() const
{
    for (const BView* view = this; view; view = view->fParent)
        if (view->fShowLevel > 0)
            return true;
    return false;
}

// --- geometry ------------------------------------------------------------------

BRect BView::Frame() const
{
    return fFrame;
}

BRect BView::Bounds() const
{
    return BRect(fOrigin.x, fOrigin.y, fOrigin.x + fFrame.Width(), fOrigin.y + fFrame.Height());
}

BPoint BView::LeftTop() const
{
    return fOrigin;
}

BPoint BView::WindowOffset() const
{
    // Adds up the shifts from view to window coordinates. Each level adds its frame's corner and
    // takes off its scroll origin: a frame at 20 scrolled to 100 gives -80, so view coordinate 100
    // lands on window coordinate 20.
    BPoint offset;
    for (const BView* view = this; view; view = view->fParent)
        offset += view->fFrame.LeftTop() - view->fOrigin;
    return offset;
}

BRect BView::VisibleInWindow() const
{
    // The bounds in window coordinates, cut by those of every ancestor and by the window.
    // Children, siblings and hidden levels are not considered, and the result can be an invalid
    // rectangle when nothing is left.
    BPoint offset = WindowOffset();
    BRect area = Bounds().OffsetByCopy(offset.x, offset.y);
    for (const BView* view = fParent; view; view = view->fParent) {
        BPoint parentOffset = view->WindowOffset();
        area = area & view->Bounds().OffsetByCopy(parentOffset.x, parentOffset.y);
    }
    if (fWindow)
        area = area & fWindow->Bounds();
    return area;
}

const BRegion& BView::VisibleRegion()
{
    // The region is recomputed only when the window's geometry counter has moved on. Code that
    // changes a frame, origin, show level or the tree must therefore raise the counter, or views
    // go on drawing with an old clip.
    if (fWindow && fVisibleGeneration == fWindow->fGeometryGeneration)
        return fVisible;
    fVisibleGeneration = fWindow ? fWindow->fGeometryGeneration : 0;
    fVisible.MakeEmpty();
    if (!fWindow || IsHiddenInTree())
        return fVisible;
    BRect area = VisibleInWindow();
    if (!area.IsValid())
        return fVisible;
    // This view's own pixels are its visible area less the frames of its shown children. Child
    // frames are in this view's coordinates, so the same offset fits them. Overlapping siblings
    // are not taken out.
    fVisible.Set(area);
    BPoint offset = WindowOffset();
    for (BView* child : fChildren)
        if (child->fShowLevel <= 0)
            fVisible.Exclude(child->fFrame.OffsetByCopy(offset.x, offset.y));
    return fVisible;
}

void BView::InvalidateClipping()
{
    if (fWindow)
        fWindow->fGeometryGeneration++;
}

void BView::NotifyFrameChanged(bool moved, bool resized)
{
    // The change is posted, not called, so it is handled later, from the window's message queue.
    // Views without B_FRAME_EVENTS get no message.
    if (!fWindow || !(fFlags & B_FRAME_EVENTS))
        return;
    if (moved)
        fWindow->PostMessage(B_VIEW_MOVED, this);
    if (resized)
        fWindow->PostMessage(B_VIEW_RESIZED, this);
}

void BView::MoveTo(BPoint where)
{
    where.x = std::round(where.x);
    where.y = std::round(where.y);
    // Compared after rounding, so small steps do not add up: MoveBy(0.4, 0) at 10 rounds back to
    // 10 and returns, however often it is called.
    if (where == fFrame.LeftTop())
        return;
    // The old area must be read before the frame changes; it is repainted below because the move
    // uncovers it.
    BRect before = fWindow ? VisibleInWindow() : BRect();
    fFrame.OffsetTo(where);
    InvalidateClipping();
    if (fWindow) {
        fWindow->InvalidateWindowArea(BRegion(before));
        Invalidate();
    }
    NotifyFrameChanged(true, false);
}

void BView::MoveTo(float x, float y)
{
    MoveTo(BPoint(x, y));
}
void BView::MoveBy(float dx, float dy)
{
    MoveTo(fFrame.left + dx, fFrame.top + dy);
}

void BView::ResizeTo(float width, float height)
{
    // Negative sizes become 0, so the right and bottom edges never pass the left and top ones.
    width = std::max(0.0f, std::round(width));
    height = std::max(0.0f, std::round(height));
    // The children are told the growth, not the new size, so it has to be worked out before fFrame
    // changes: from 100 to 130 they get 30.
    float dx = width - fFrame.Width(), dy = height - fFrame.Height();
    if (dx == 0 && dy == 0)
        return;
    BRect before = fWindow ? VisibleInWindow() : BRect();
    fFrame.right = fFrame.left + width;
    fFrame.bottom = fFrame.top + height;
    InvalidateClipping();
    LayoutChildren(dx, dy);
    if (fWindow) {
        fWindow->InvalidateWindowArea(BRegion(before));
        Invalidate();
    }
    NotifyFrameChanged(false, true);
}

void BView::ResizeBy(float dx, float dy)
{
    ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void BView::LayoutChildren(float dx, float dy)
{
    for (BView* child : fChildren)
        child->ParentResized(dx, dy);
}

// Moves and sizes this view for its parent's growth by (dx, dy) as its resizing mode says.
void BView::ParentResized(float dx, float dy)
{
    uint32 mode = fResizingMode;
    // The mode packs one rule per edge into four bits each: 0x1234 reads as top 1, left 2, bottom
    // 3, right 4.
    uint32 top = (mode >> 12) & 0xf, left = (mode >> 8) & 0xf, bottom = (mode >> 4) & 0xf, right = mode & 0xf;
    BRect next = fFrame;
    // Each edge is rounded by itself, halves away from zero. With both edges tied to the center
    // and dx = 5, both 2.5 become 3, and the width stays the same.
    next.left += std::round(edge_shift(left, _VIEW_RIGHT_, dx));
    next.right += std::round(edge_shift(right, _VIEW_RIGHT_, dx));
    next.top += std::round(edge_shift(top, _VIEW_BOTTOM_, dy));
    next.bottom += std::round(edge_shift(bottom, _VIEW_BOTTOM_, dy));
    // A parent that shrinks too far would turn the frame inside out. With 10 to 50, the right edge
    // following and dx = -60, right becomes -10 and is set back to 10. Growth is measured after
    // this, so the children get -40, not -60.
    if (next.right < next.left)
        next.right = next.left;
    if (next.bottom < next.top)
        next.bottom = next.top;
    bool moved = next.LeftTop() != fFrame.LeftTop();
    float growX = next.Width() - fFrame.Width(), growY = next.Height() - fFrame.Height();
    fFrame = next;
    if (growX != 0 || growY != 0)
        LayoutChildren(growX, growY);
    if (moved || growX != 0 || growY != 0) {
        InvalidateClipping();
        // Without the flag nothing is invalidated here. When the change began in ResizeTo, the
        // view resized there invalidates its own old and new area.
        if (fWindow && (growX != 0 || growY != 0) && (fFlags & B_FULL_UPDATE_ON_RESIZE))
            Invalidate();
    }
    NotifyFrameChanged(moved, growX != 0 || growY != 0);
}

void BView::ScrollTo(BPoint where)
{
    // This also ends a loop: a TargetScrolled that calls ScrollTo again with the same point
    // returns here, because fOrigin is set before the siblings are told.
    if (where == fOrigin)
        return;
    fOrigin = where;
    InvalidateClipping();
    Invalidate();
    // Scroll bars are looked for among the siblings. One that reports a bar for this view in
    // either direction is told once, even if it has both.
    if (fParent)
        for (BView* sibling : fParent->fChildren)
            if (sibling != this
                && (sibling->ScrollBarFor(this, B_HORIZONTAL) || sibling->ScrollBarFor(this, B_VERTICAL)))
                sibling->TargetScrolled(this, where);
}

void BView::ScrollTo(float x, float y)
{
    ScrollTo(BPoint(x, y));
}
void BView::ScrollBy(float dx, float dy)
{
    ScrollTo(BPoint(fOrigin.x + dx, fOrigin.y + dy));
}

void BView::SetResizingMode(uint32 mode)
{
    fResizingMode = mode;
}
uint32 BView::ResizingMode() const
{
    return fResizingMode;
}
void BView::SetFlags(uint32 flags)
{
    fFlags = flags;
}
uint32 BView::Flags() const
{
    return fFlags;
}

BScrollBar* BView::ScrollBar(orientation direction) const
{
    if (!fParent)
        return nullptr;
    for (BView* sibling : fParent->fChildren)
        if (sibling != this)
            if (BScrollBar* bar = sibling->ScrollBarFor(this, direction))
                return bar;
    return nullptr;
}

// --- conversions ---------------------------------------------------------------

BPoint BView::ConvertToScreen(BPoint point) const
{
    point += WindowOffset();
    return fWindow ? fWindow->ConvertToScreen(point) : point;
}
void BView::ConvertToScreen(BPoint* point) const
{
    *point = ConvertToScreen(*point);
}
BRect BView::ConvertToScreen(BRect rect) const
{
    // The conversion is a plain shift, so converting the point (0, 0) gives the offset for the
    // whole rectangle and its size is kept.
    BPoint shift = ConvertToScreen(BPoint(0, 0));
    return rect.OffsetByCopy(shift.x, shift.y);
}
void BView::ConvertToScreen(BRect* rect) const
{
    *rect = ConvertToScreen(*rect);
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
    if (fWindow)
        point = fWindow->ConvertFromScreen(point);
    return point - WindowOffset();
}
void BView::ConvertFromScreen(BPoint* point) const
{
    *point = ConvertFromScreen(*point);
}
BRect BView::ConvertFromScreen(BRect rect) const
{
    BPoint shift = ConvertFromScreen(BPoint(0, 0));
    return rect.OffsetByCopy(shift.x, shift.y);
}
void BView::ConvertFromScreen(BRect* rect) const
{
    *rect = ConvertFromScreen(*rect);
}

BPoint BView::ConvertToParent(BPoint point) const
{
    // One level only: the scroll origin comes off and the frame's corner is added. With origin 100
    // and frame left 20, x = 105 becomes 25.
    return point - fOrigin + fFrame.LeftTop();
}
void BView::ConvertToParent(BPoint* point) const
{
    *point = ConvertToParent(*point);
}
BRect BView::ConvertToParent(BRect rect) const
{
    BPoint shift = fFrame.LeftTop() - fOrigin;
    return rect.OffsetByCopy(shift.x, shift.y);
}
void BView::ConvertToParent(BRect* rect) const
{
    *rect = ConvertToParent(*rect);
}
BPoint BView::ConvertFromParent(BPoint point) const
{
    return point + fOrigin - fFrame.LeftTop();
}
void BView::ConvertFromParent(BPoint* point) const
{
    *point = ConvertFromParent(*point);
}
BRect BView::ConvertFromParent(BRect rect) const
{
    BPoint shift = fOrigin - fFrame.LeftTop();
    return rect.OffsetByCopy(shift.x, shift.y);
}
void BView::ConvertFromParent(BRect* rect) const
{
    *rect = ConvertFromParent(*rect);
}

// --- updates ---------------------------------------------------------------------

void BView::Invalidate(BRect rect)
{
    if (!fWindow || IsHiddenInTree())
        return;
    BPoint offset = WindowOffset();
    // Cut to what the ancestors let through, so a rectangle outside the view costs nothing.
    // Children are not cut out: those inside the area are repainted too.
    BRect area = rect.OffsetByCopy(offset.x, offset.y) & VisibleInWindow();
    if (area.IsValid())
        fWindow->InvalidateWindowArea(BRegion(area));
}

void BView::Invalidate(const BRegion* region)
{
    if (!region)
        return;
    for (int32 i = 0; i < region->CountRects(); i++)
        Invalidate(region->RectAt(i));
}

void BView::Invalidate()
{
    Invalidate(Bounds());
}

bool BView::IsFocus() const
{
    return fWindow && fWindow->fFocus == this;
}
void BView::Flush() const
{
    if (fWindow)
        fWindow->Flush();
}
void BView::Sync() const
{
    if (fWindow)
        fWindow->Sync();
}

void BView::EraseUpdate(const BRegion& area)
{
    if (fViewColor == B_TRANSPARENT_32_BIT)
        return;
    // Paint reads the clip from this pointer, so it is swapped for the fill and put back
    // afterwards. The pushed state keeps the program's own high color and drawing mode from being
    // changed.
    const BRegion* saved = fUpdateRegion;
    fUpdateRegion = &area;
    PushState();
    SetHighColor(fViewColor);
    SetDrawingMode(B_OP_COPY);
    FillRect(Bounds());
    PopState();
    fUpdateRegion = saved;
}

// Draws this view and its children where `update` (window coordinates) asks.
void BView::PaintUpdate(const BRegion& update)
{
    // Returning here skips the whole subtree. The view's own level is enough, since a hidden
    // parent never gets as far as its children.
    if (fShowLevel > 0 || !fWindow)
        return;
    // A copy, because the intersection would otherwise change the cached region.
    BRegion area(VisibleRegion());
    area.IntersectWith(&update);
    if (area.CountRects() > 0) {
        EraseUpdate(area);
        if (fFlags & B_WILL_DRAW) {
            BPoint offset = WindowOffset();
            BRect frame = area.Frame().OffsetByCopy(-offset.x, -offset.y);
            // The pointer refers to the local `area`, so it must be cleared before this method
            // returns. Draw itself gets the frame in view coordinates.
            fUpdateRegion = &area;
            Draw(frame);
            fUpdateRegion = nullptr;
        }
    }
    // Indexed, with the size read again each time, because a Draw hook may add or remove children
    // and iterators would not survive that.
    for (size_t i = 0; i < fChildren.size(); i++)
        fChildren[i]->PaintUpdate(update);
    if ((fFlags & B_DRAW_ON_CHILDREN) && fWindow) {
        BRegion whole(VisibleInWindow());
        whole.IntersectWith(&update);
        if (whole.CountRects() > 0) {
            BPoint offset = WindowOffset();
            fUpdateRegion = &whole;
            DrawAfterChildren(whole.Frame().OffsetByCopy(-offset.x, -offset.y));
            fUpdateRegion = nullptr;
        }
    }
}

// --- the pointer ------------------------------------------------------------------

void BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
    BPoint where;
    uint32 held = 0;
    if (!fWindow) {
        if (location)
            *location = where;
        if (buttons)
            *buttons = 0;
        return;
    }
    // Moves are merged: mouse messages are taken out until a press or release turns up, and only
    // the last one counts. From key, move, move, up, move it removes the two moves and the up,
    // reports the up, and leaves the key and the last move queued.
    BMessage* last = nullptr;
    if (checkMessageQueue) {
        BMessageQueue* queue = fWindow->MessageQueue();
        queue->Lock();
        for (int32 index = 0;;) {
            BMessage* message = queue->FindMessage(index);
            if (!message)
                break;
            if (!is_mouse_message(message->what)) {
                // The index advances only past messages that stay, since removing one brings the
                // next to the same index.
                index++;
                continue;
            }
            queue->RemoveMessage(message);
            // A removed message belongs to this method, so each one that is replaced is deleted
            // here and the last one after its fields are read.
            delete last;
            last = message;
            if (message->what != B_MOUSE_MOVED)
                break;
        }
        queue->Unlock();
    }
    if (last) {
        BPoint windowWhere;
        last->FindPoint("where", &windowWhere);
        held = (uint32)last->FindInt32("buttons");
        where = windowWhere - WindowOffset();
        // The release has left the queue, so the window will not handle it; the capture has to end
        // here once no button is down.
        if (last->what == B_MOUSE_UP && held == 0)
            fWindow->fCaptureView = nullptr;
        delete last;
    } else {
        BPoint screen;
        kit::DisplayServer::Default().GetPointer(&screen, &held);
        where = ConvertFromScreen(screen);
    }
    if (location)
        *location = where;
    if (buttons)
        *buttons = held;
}

void BView::BeginRectTracking(BRect startRect, uint32 style)
{
    if (!fWindow)
        return;
    BPoint offset = WindowOffset();
    // Remembered so that DetachFrom can end the tracking if the view leaves the window first.
    fTracking = true;
    kit::DisplayServer::Default().PostBeginRectTracking(fWindow->fServerId, startRect.OffsetByCopy(offset.x, offset.y),
                                                        style);
}

void BView::EndRectTracking()
{
    if (!fWindow || !fTracking)
        return;
    fTracking = false;
    kit::DisplayServer::Default().PostEndRectTracking(fWindow->fServerId);
}

status_t BView::SetEventMask(uint32 mask, uint32)
{
    fEventMask = mask;
    return B_OK;
}

uint32 BView::EventMask()
{
    return fEventMask;
}

// While the buttons are down, the pointer's messages then come here wherever it goes.
status_t BView::SetMouseEventMask(uint32 mask, uint32)
{
    if (!fWindow)
        return B_ERROR;
    // The capture starts only if a button is down at this moment; otherwise nothing is set and the
    // call still returns B_OK.
    uint32 buttons = 0;
    kit::DisplayServer::Default().GetPointer(nullptr, &buttons);
    if ((mask & B_POINTER_EVENTS) && buttons)
        fWindow->fCaptureView = this;
    return B_OK;
}

// --- drawing state ----------------------------------------------------------------

void BView::SetViewColor(rgb_color color)
{
    // Nothing is repainted here; the new color shows at the next erase. B_TRANSPARENT_32_BIT turns
    // erasing off.
    fViewColor = color;
}
void BView::SetViewColor(uchar r, uchar g, uchar b, uchar a)
{
    SetViewColor(make_color(r, g, b, a));
}
rgb_color BView::ViewColor() const
{
    return fViewColor;
}
void BView::SetHighColor(rgb_color color)
{
    fStates.back().high = color;
}
void BView::SetHighColor(uchar r, uchar g, uchar b, uchar a)
{
    SetHighColor(make_color(r, g, b, a));
}
rgb_color BView::HighColor() const
{
    return fStates.back().high;
}
void BView::SetLowColor(rgb_color color)
{
    fStates.back().low = color;
}
void BView::SetLowColor(uchar r, uchar g, uchar b, uchar a)
{
    SetLowColor(make_color(r, g, b, a));
}
rgb_color BView::LowColor() const
{
    return fStates.back().low;
}
void BView::SetDrawingMode(drawing_mode mode)
{
    fStates.back().mode = mode;
}
drawing_mode BView::DrawingMode() const
{
    return fStates.back().mode;
}
void BView::SetPenSize(float size)
{
    fStates.back().penSize = std::max(0.0f, size);
}
float BView::PenSize() const
{
    return fStates.back().penSize;
}
void BView::MovePenTo(BPoint point)
{
    fStates.back().pen = point;
}
void BView::MovePenTo(float x, float y)
{
    MovePenTo(BPoint(x, y));
}
void BView::MovePenBy(float x, float y)
{
    fStates.back().pen += BPoint(x, y);
}
BPoint BView::PenLocation() const
{
    return fStates.back().pen;
}

void BView::SetFont(const BFont* font, uint32 mask)
{
    if (!font)
        return;
    BFont& current = fStates.back().font;
    if (mask == B_FONT_ALL) {
        current = *font;
        return;
    }
    // Only the parts named in the mask are copied, and the rest of the current font stays as it
    // is.
    if (mask & B_FONT_FAMILY_AND_STYLE) {
        font_family family;
        font_style style;
        font->GetFamilyAndStyle(&family, &style);
        current.SetFamilyAndStyle(family, style);
    }
    if (mask & B_FONT_SIZE)
        current.SetSize(font->Size());
    if (mask & B_FONT_FACE)
        current.SetFace(font->Face());
}

void BView::GetFont(BFont* font) const
{
    if (font)
        *font = fStates.back().font;
}
void BView::SetFontSize(float size)
{
    fStates.back().font.SetSize(size);
}
void BView::GetFontHeight(font_height* height) const
{
    fStates.back().font.GetHeight(height);
}
float BView::StringWidth(const char* string) const
{
    return fStates.back().font.StringWidth(string);
}
float BView::StringWidth(const char* string, int32 length) const
{
    return fStates.back().font.StringWidth(string, length);
}

void BView::PushState()
{
    fStates.push_back(fStates.back());
}

void BView::PopState()
{
    // A surplus PopState is ignored, so the last state stays.
    if (fStates.size() > 1)
        fStates.pop_back();
}

void BView::ConstrainClippingRegion(BRegion* region)
{
    // A copy is kept in view coordinates and shifted into the window at each use, so it moves
    // along when the view moves or scrolls. An empty region stops all drawing; null lifts the
    // limit.
    if (region)
        fUserClip.reset(new BRegion(*region));
    else
        fUserClip.reset();
}

void BView::GetClippingRegion(BRegion* region) const
{
    if (!region)
        return;
    region->MakeEmpty();
    if (!fWindow)
        return;
    // The same clip that Paint builds, handed back in view coordinates. The cast is needed because
    // VisibleRegion may refresh its cache.
    BRegion clip(const_cast<BView*>(this)->VisibleRegion());
    if (fUpdateRegion)
        clip.IntersectWith(fUpdateRegion);
    BPoint offset = WindowOffset();
    if (fUserClip) {
        BRegion user(*fUserClip);
        user.OffsetBy((int32)offset.x, (int32)offset.y);
        clip.IntersectWith(&user);
    }
    clip.OffsetBy(-(int32)offset.x, -(int32)offset.y);
    *region = clip;
}

// --- drawing ----------------------------------------------------------------------

template <class Operation>
void BView::Paint(const Operation& operation)
{
    // Sets up the surface, clip and colors, then runs `operation` with a painter. It returns
    // without running it when there is nothing to draw on, so work that must always happen, such
    // as moving the pen, belongs outside the operation.
    if (!fWindow || IsHiddenInTree())
        return;
    int32 bytesPerRow, width, height;
    uint8* bits = fWindow->BackingStore(&bytesPerRow, &width, &height);
    if (!bits)
        return;
    kit::Surface surface;
    surface.bits = bits;
    surface.width = width;
    surface.height = height;
    surface.bytesPerRow = bytesPerRow;
    BPoint offset = WindowOffset();
    const BRegion* clip = &VisibleRegion();
    BRegion narrowed;
    if (fUpdateRegion || fUserClip) {
        // The cached region is copied only when something narrows it; plain drawing uses it
        // directly.
        narrowed = *clip;
        if (fUpdateRegion)
            narrowed.IntersectWith(fUpdateRegion);
        if (fUserClip) {
            BRegion user(*fUserClip);
            user.OffsetBy((int32)offset.x, (int32)offset.y);
            narrowed.IntersectWith(&user);
        }
        clip = &narrowed;
    }
    if (clip->CountRects() == 0)
        return;
    const State& state = fStates.back();
    kit::PaintState paint;
    paint.high = state.high;
    paint.low = state.low;
    paint.mode = state.mode;
    paint.penSize = state.penSize;
    // The painter works in window coordinates with `offset` as its origin and gets fDirty to
    // record the pixels it changes.
    kit::Painter painter(surface, *clip, offset, paint, &fWindow->fDirty);
    operation(painter);
    if (fWindow->fDirty.CountRects() > kMaxDirtyRects)
        fWindow->fDirty.Set(fWindow->fDirty.FrameInt());
}

void BView::StrokeLine(BPoint to, pattern p)
{
    StrokeLine(PenLocation(), to, p);
}

void BView::StrokeLine(BPoint from, BPoint to, pattern p)
{
    Paint([&](kit::Painter& painter) { painter.StrokeLine(from, to, p); });
    // The pen moves even if the line was clipped away or the view has no window, so a chain of
    // StrokeLine(to) calls keeps its path.
    MovePenTo(to);
}

void BView::StrokeRect(BRect rect, pattern p)
{
    Paint([&](kit::Painter& painter) { painter.StrokeRect(rect, p); });
}

void BView::FillRect(BRect rect, pattern p)
{
    Paint([&](kit::Painter& painter) { painter.FillRect(rect, p); });
}

void BView::FillRegion(BRegion* region, pattern p)
{
    if (!region)
        return;
    for (int32 i = 0; i < region->CountRects(); i++)
        FillRect(region->RectAt(i), p);
}

void BView::InvertRect(BRect rect)
{
    Paint([&](kit::Painter& painter) { painter.InvertRect(rect); });
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
    Paint([&](kit::Painter& painter) { painter.StrokeEllipse(rect, p); });
}

void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
    // The radii reach to the edges of the rectangle: center 50 with radius 20 spans 30 to 70.
    StrokeEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::FillEllipse(BRect rect, pattern p)
{
    Paint([&](kit::Painter& painter) { painter.FillEllipse(rect, p); });
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
    FillEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
    Paint([&](kit::Painter& painter) { painter.StrokeRoundRect(rect, xRadius, yRadius, p); });
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
    Paint([&](kit::Painter& painter) { painter.FillRoundRect(rect, xRadius, yRadius, p); });
}

void BView::StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
    BPoint points[3] = {a, b, c};
    StrokePolygon(points, 3, true, p);
}

void BView::FillTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
    BPoint points[3] = {a, b, c};
    FillPolygon(points, 3, p);
}

void BView::StrokePolygon(const BPoint* points, int32 count, bool closed, pattern p)
{
    Paint([&](kit::Painter& painter) { painter.StrokePolygon(points, count, closed, p); });
}

void BView::FillPolygon(const BPoint* points, int32 count, pattern p)
{
    Paint([&](kit::Painter& painter) { painter.FillPolygon(points, count, p); });
}

void BView::DrawText(const char* string, int32 length, BPoint where, const escapement_delta* delta)
{
    if (!string || length <= 0)
        return;
    const BFont& font = fStates.back().font;
    font_family family;
    font_style style;
    font.GetFamilyAndStyle(&family, &style);
    std::vector<kit::PlacedGlyph> glyphs;
    float width = kit::FontEngine::Default().Layout(family, style, font.Size(), string, length, &glyphs);
    if (delta) {
        // The extra space adds up from glyph to glyph. For "a b" with nonspace 2 and space 5 the
        // glyphs shift by 0, 2 and 7, and the width grows by 9.
        float extra = 0;
        const char* s = string;
        const char* end = string + length;
        for (kit::PlacedGlyph& glyph : glyphs) {
            glyph.x += extra;
            // Glyphs and code points are walked in step, so this relies on Layout giving one glyph
            // for each code point.
            uint32 code = kit::next_code_point(&s, end);
            extra += code == ' ' ? delta->space : delta->nonspace;
        }
        width += extra;
    }
    Paint([&](kit::Painter& painter) {
        BPoint origin = painter.Origin();
        // The start is rounded to a whole pixel once, halves upward: 10.25 + 5 + 0.5 = 15.75 gives
        // 15. Glyph offsets are rounded apart from it below, so the spacing does not depend on the
        // pen's fraction.
        int32 baseline = (int32)std::floor(where.y + origin.y + 0.5f);
        int32 penX = (int32)std::floor(where.x + origin.x + 0.5f);
        // Starts inside out, so the first drawn glyph sets all four edges. If no glyph has pixels,
        // as with blanks, it stays invalid and nothing is marked.
        clipping_rect touched = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const kit::PlacedGlyph& placed : glyphs) {
            const kit::Glyph* glyph = placed.glyph;
            if (glyph->width == 0 || glyph->height == 0)
                continue;
            int32 x = penX + (int32)std::lround(placed.x) + glyph->left;
            int32 y = baseline - glyph->top;
            painter.BlendMask(glyph->coverage.data(), glyph->width, glyph->width, glyph->height, x, y);
            touched.left = std::min(touched.left, x);
            touched.top = std::min(touched.top, y);
            // Edges are inclusive: 8 pixels from x = 20 end at 27.
            touched.right = std::max(touched.right, x + glyph->width - 1);
            touched.bottom = std::max(touched.bottom, y + glyph->height - 1);
        }
        if (is_valid(touched))
            painter.MarkDirty(touched);
    });
    // The pen advances by the unrounded width, even when nothing was visible, so the next string
    // continues from the exact end.
    MovePenTo(BPoint(where.x + width, where.y));
}

void BView::DrawString(const char* string, escapement_delta* delta)
{
    if (string)
        DrawText(string, (int32)strlen(string), PenLocation(), delta);
}

void BView::DrawString(const char* string, BPoint where, escapement_delta* delta)
{
    if (string)
        DrawText(string, (int32)strlen(string), where, delta);
}

void BView::DrawString(const char* string, int32 length, escapement_delta* delta)
{
    // `length` is an upper limit: a terminator before it ends the string, and a negative value
    // counts as 0, which draws nothing and leaves the pen alone.
    if (string)
        DrawText(string, (int32)strnlen(string, (size_t)std::max<int32>(0, length)), PenLocation(), delta);
}

void BView::DrawString(const char* string, int32 length, BPoint where, escapement_delta* delta)
{
    if (string)
        DrawText(string, (int32)strnlen(string, (size_t)std::max<int32>(0, length)), where, delta);
}

void BView::DrawChar(char c)
{
    DrawText(&c, 1, PenLocation(), nullptr);
}
void BView::DrawChar(char c, BPoint where)
{
    DrawText(&c, 1, where, nullptr);
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
    if (bitmap)
        DrawBitmap(bitmap, PenLocation());
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
    if (!bitmap)
        return;
    BRect bounds = bitmap->Bounds();
    // The destination has the size of the source, so nothing is scaled.
    DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect destination)
{
    if (bitmap)
        DrawBitmap(bitmap, bitmap->Bounds(), destination);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
    bool paletteScreen = kit::DisplayServer::Default().ScreenSpace() == B_CMAP8;
    Paint([&](kit::Painter& painter) {
        // Paint makes a new painter for each call, so the setting has to be given every time,
        // before the bitmap is drawn.
        painter.SetPaletteScreen(paletteScreen);
        painter.DrawBitmap(bitmap, source, destination);
    });
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
    // Takes the same path as DrawBitmap; nothing is queued here for a later Sync.
    DrawBitmap(bitmap, where);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect destination)
{
    DrawBitmap(bitmap, source, destination);
}
