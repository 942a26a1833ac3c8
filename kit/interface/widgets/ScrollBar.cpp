/*
 * Keeps a value within a range, shows it as two arrows, a trough and a thumb, and scrolls a target
 * view along one axis to match. Clicks, repeat messages, thumb drags and the wheel all end in
 * SetValue, which rounds, clamps, redraws and calls ValueChanged to move the target.
 * TargetScrolled goes the other way and takes over the target's position without scrolling it
 * again. Measure turns range, value and proportion into pixels; hit testing, dragging and drawing
 * all read it, so they agree on where the thumb is. fPressed holds the pressed part from MouseDown
 * to MouseUp.
 */
#include "ScrollBar.h"

#include <cmath>

#include "AutoRepeater.h"
#include "Message.h"
#include "Window.h"
#include "WidgetLook.h"

namespace {

const uint32 kRepeatStep = '_srp';
const bigtime_t kRepeatDelay = 300000;
const bigtime_t kRepeatInterval = 50000;
const float kMinimumThumb = 12;
const float kWheelSteps = 3;  // small steps per notch of the wheel

}  // namespace

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max, orientation direction)
    : BView(frame, name,
            direction == B_VERTICAL ? (B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT) : (B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM),
            B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE | B_FRAME_EVENTS),
      fTarget(target),
      fOrientation(direction),
      fMin(0),
      fMax(0),
      fValue(0),
      fProportion(0),
      fSmallStep(1),
      fLargeStep(10),
      fPressed(kNoPart),
      fGrabOffset(0),
      fRepeater(new kit::AutoRepeater())
{
    SetViewColor(kit::look::Panel());
    // The members start as the range 0 to 0 with value 0, so a range that leaves out 0 moves the
    // value at once: 5 to 20 puts it at 5 and scrolls the target there.
    SetRange(min, max);
}

BScrollBar::~BScrollBar()
{
    fRepeater->Stop();
}

void BScrollBar::DetachedFromWindow()
{
    // The repeater's messages are addressed to this view, so they stop before it leaves its
    // window.
    StopRepeating();
    BView::DetachedFromWindow();
}

// --- the model -----------------------------------------------------------------

void BScrollBar::SetValue(float value)
{
    // fmin and fmax drop a NaN operand, so without this test a NaN would come out of the clamp as
    // fMax and jump to the end.
    if (std::isnan(value))
        return;
    value = std::round(value);
    // Clamping comes after rounding, so a fractional limit can still be reached: with a range of 0
    // to 10.4, a value of 12 ends at 10.4.
    value = std::fmax(fMin, std::fmin(fMax, value));
    if (value == fValue)
        return;
    // Stored before ValueChanged scrolls the target: if the scroll is reported back through
    // TargetScrolled with the same origin, the values match and it ends there.
    fValue = value;
    Invalidate();
    ValueChanged(fValue);
}

float BScrollBar::Value() const
{
    return fValue;
}

void BScrollBar::ValueChanged(float newValue)
{
    if (!fTarget)
        return;
    // Starts from the target's present origin and replaces one coordinate, so the position on the
    // other axis is kept.
    BPoint origin = fTarget->Bounds().LeftTop();
    if (fOrientation == B_HORIZONTAL)
        origin.x = newValue;
    else
        origin.y = newValue;
    fTarget->ScrollTo(origin);
}

void BScrollBar::SetProportion(float proportion)
{
    // The proportion is the thumb's share of the track, from 0 to 1. NaN counts as 1, and 0 makes
    // Measure fall back to a fixed thumb size.
    if (std::isnan(proportion) || proportion > 1)
        proportion = 1;
    if (proportion < 0)
        proportion = 0;
    if (proportion == fProportion)
        return;
    fProportion = proportion;
    Invalidate();
}

float BScrollBar::Proportion() const
{
    return fProportion;
}

void BScrollBar::SetRange(float min, float max)
{
    if (std::isnan(min))
        min = 0;
    // A reversed range collapses onto its minimum: 10 to 5 becomes 10 to 10, which leaves the bar
    // inactive.
    if (std::isnan(max) || max < min)
        max = min;
    if (min == fMin && max == fMax)
        return;
    fMin = min;
    fMax = max;
    Invalidate();
    // The old value is kept if it still fits. Otherwise it moves to the nearest limit and the
    // target follows, so the value stays inside the new range.
    float kept = std::fmax(fMin, std::fmin(fMax, fValue));
    if (kept != fValue) {
        fValue = kept;
        ValueChanged(fValue);
    }
}

void BScrollBar::GetRange(float* min, float* max) const
{
    if (min)
        *min = fMin;
    if (max)
        *max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
    fSmallStep = smallStep;
    fLargeStep = largeStep;
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
    if (smallStep)
        *smallStep = fSmallStep;
    if (largeStep)
        *largeStep = fLargeStep;
}

void BScrollBar::SetTarget(BView* target)
{
    fTarget = target;
}

void BScrollBar::SetTarget(const char* targetName)
{
    // The name is looked up now, in the window the bar is in; without a window, a name or a match
    // the bar has no target.
    fTarget = Window() && targetName ? Window()->FindView(targetName) : nullptr;
}

BView* BScrollBar::Target() const
{
    return fTarget;
}
orientation BScrollBar::Orientation() const
{
    return fOrientation;
}

BScrollBar* BScrollBar::ScrollBarFor(const BView* target, orientation direction) const
{
    return target == fTarget && direction == fOrientation ? const_cast<BScrollBar*>(this) : nullptr;
}

void BScrollBar::TargetScrolled(const BView* target, BPoint origin)
{
    if (target != fTarget)
        return;
    // Taken as it is, neither rounded nor clamped, because the target is already there. Measure
    // clamps it again when it places the thumb, so a position outside the range cannot push the
    // thumb off the track.
    float value = fOrientation == B_HORIZONTAL ? origin.x : origin.y;
    if (value == fValue)
        return;
    fValue = value;
    Invalidate();
}

bool BScrollBar::IsActive() const
{
    return fMax > fMin;
}

// --- geometry -----------------------------------------------------------------

BScrollBar::Geometry BScrollBar::Measure() const
{
    BRect bounds = Bounds();
    Geometry g;
    bool horizontal = fOrientation == B_HORIZONTAL;
    // Width and Height are one less than the pixels covered: bounds from 0 to 99 give 99, hence
    // 100 pixels.
    g.length = (horizontal ? bounds.Width() : bounds.Height()) + 1;
    float thickness = (horizontal ? bounds.Height() : bounds.Width()) + 1;
    // The arrows are square until the bar gets too short for both, then they share it: 16 thick
    // and 20 long gives two arrows of 10 and a track of 0, so no thumb.
    g.arrow = std::fmin(thickness, std::floor(g.length / 2));
    g.trackStart = g.arrow;
    g.trackLength = std::fmax(0, g.length - 2 * g.arrow);
    g.thumbStart = g.trackStart;
    g.thumbLength = 0;
    // A thumbLength of 0 tells the callers there is no thumb. Leaving here also keeps the division
    // by fMax - fMin below from meeting an empty range.
    if (!IsActive() || g.trackLength <= 0)
        return g;
    // A bar 230 long and 15 thick has a track of 200 starting at 15. Proportion 0.25 gives a thumb
    // of 50; value 100 in a range of 0 to 300 is a third of the way, so the thumb starts at 15 +
    // 150 / 3 = 65. With proportion 0 the thumb would be 30, twice the thickness.
    float thumb = fProportion > 0 ? std::round(fProportion * g.trackLength) : 2 * thickness;
    // The lower limit is itself capped at the track length, so the thumb does not outgrow a track
    // shorter than kMinimumThumb.
    thumb = std::fmax(std::fmin(kMinimumThumb, g.trackLength), std::fmin(thumb, g.trackLength));
    float share = (std::fmax(fMin, std::fmin(fMax, fValue)) - fMin) / (fMax - fMin);
    g.thumbLength = thumb;
    g.thumbStart = g.trackStart + std::round(share * (g.trackLength - thumb));
    return g;
}

BRect BScrollBar::AlongBar(float start, float length) const
{
    // BRect edges are inclusive, hence the - 1: start 15 and length 50 cover 15 to 64. A length of
    // 0 gives an invalid rectangle, which Draw and DrawArrow test for.
    BRect bounds = Bounds();
    if (fOrientation == B_HORIZONTAL)
        return BRect(bounds.left + start, bounds.top, bounds.left + start + length - 1, bounds.bottom);
    return BRect(bounds.left, bounds.top + start, bounds.right, bounds.top + start + length - 1);
}

float BScrollBar::Along(BPoint where) const
{
    BRect bounds = Bounds();
    return fOrientation == B_HORIZONTAL ? where.x - bounds.left : where.y - bounds.top;
}

BScrollBar::Part BScrollBar::PartAt(BPoint where) const
{
    if (!Bounds().Contains(where))
        return kNoPart;
    Geometry g = Measure();
    float a = Along(where);
    // The parts are tested from the start of the bar to its end, so each test can rely on the
    // earlier ones having failed.
    if (a < g.arrow)
        return kArrowBack;
    if (a >= g.length - g.arrow)
        return kArrowForward;
    if (!IsActive() || g.thumbLength <= 0)
        return kNoPart;
    if (a < g.thumbStart)
        return kTroughBack;
    if (a >= g.thumbStart + g.thumbLength)
        return kTroughForward;
    return kThumb;
}

// --- input ----------------------------------------------------------------------

void BScrollBar::StepFor(Part part)
{
    switch (part) {
        case kArrowBack:
            SetValue(fValue - fSmallStep);
            break;
        case kArrowForward:
            SetValue(fValue + fSmallStep);
            break;
        case kTroughBack:
            SetValue(fValue - fLargeStep);
            break;
        case kTroughForward:
            SetValue(fValue + fLargeStep);
            break;
        default:
            break;
    }
}

void BScrollBar::StartRepeating(Part part)
{
    fPressed = part;
    // Without a looper no message could reach this view; the press then keeps its single step from
    // MouseDown.
    if (Looper())
        fRepeater->Start(BMessenger(this), kRepeatStep, kRepeatDelay, kRepeatInterval);
}

void BScrollBar::StopRepeating()
{
    fRepeater->Stop();
}

void BScrollBar::MouseDown(BPoint where)
{
    if (!IsActive())
        return;
    Part part = PartAt(where);
    fPointer = where;
    if (part == kNoPart)
        return;
    if (part == kThumb) {
        fPressed = kThumb;
        // Remembers where on the thumb it was gripped, so that it does not jump to the pointer:
        // pressed at 70 with the thumb at 65, the offset is 5.
        fGrabOffset = Along(where) - Measure().thumbStart;
        Invalidate();
        return;
    }
    // The press itself takes the first step; further ones come as kRepeatStep messages while the
    // button is held.
    StepFor(part);
    StartRepeating(part);
    Invalidate();
}

void BScrollBar::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (fPressed == kNoPart)
        return;
    fPointer = where;
    if (fPressed == kThumb)
        DragThumbTo(where);
}

void BScrollBar::MouseUp(BPoint)
{
    if (fPressed == kNoPart)
        return;
    StopRepeating();
    fPressed = kNoPart;
    Invalidate();
}

void BScrollBar::DragThumbTo(BPoint where)
{
    Geometry g = Measure();
    // The way the thumb can travel stands for the whole range. With a track of 200 from 15, a
    // thumb of 50 and a range of 0 to 300, the room is 150; a pointer at 145 with grab offset 5
    // gives 125, hence 125 / 150 * 300 = 250. SetValue clamps a pointer dragged past either end.
    float room = g.trackLength - g.thumbLength;
    if (room <= 0)
        return;
    float start = Along(where) - fGrabOffset - g.trackStart;
    SetValue(fMin + start / room * (fMax - fMin));
}

void BScrollBar::MessageReceived(BMessage* message)
{
    switch (message->what) {
        // A step that was already queued when the button went up finds kNoPart here and does
        // nothing.
        case kRepeatStep:
            // Arrows repeat while the pointer stays on them; the trough until the
            // thumb has come to the pointer.
            if (fPressed != kNoPart && fPressed != kThumb && PartAt(fPointer) == fPressed)
                StepFor(fPressed);
            return;
        case B_MOUSE_WHEEL_CHANGED: {
            float dx = message->FindFloat("be:wheel_delta_x");
            float dy = message->FindFloat("be:wheel_delta_y");
            // A horizontal bar prefers the sideways delta but falls back to the vertical one, so a
            // plain wheel can move it too. A vertical bar ignores dx.
            float delta = fOrientation == B_HORIZONTAL && dx != 0 ? dx : dy;
            if (delta != 0 && IsActive())
                SetValue(fValue + delta * fSmallStep * kWheelSteps);
            return;
        }
    }
    BView::MessageReceived(message);
}

// --- drawing ------------------------------------------------------------------

void BScrollBar::Draw(BRect)
{
    BRect bounds = Bounds();
    Geometry g = Measure();
    SetHighColor(kit::look::Frame());
    StrokeRect(bounds);
    // Inset across the bar by one pixel, so that filling the trough leaves the frame line around
    // it.
    BRect trough = AlongBar(g.trackStart, g.trackLength);
    if (fOrientation == B_HORIZONTAL)
        trough.InsetBy(0, 1);
    else
        trough.InsetBy(1, 0);
    if (trough.IsValid()) {
        SetHighColor(kit::look::Trough());
        FillRect(trough);
    }
    DrawArrow(AlongBar(0, g.arrow), true, fPressed == kArrowBack);
    DrawArrow(AlongBar(g.length - g.arrow, g.arrow), false, fPressed == kArrowForward);
    if (g.thumbLength > 0)
        DrawThumb(AlongBar(g.thumbStart, g.thumbLength));
}

void BScrollBar::DrawArrow(BRect box, bool back, bool pressed)
{
    if (!box.IsValid())
        return;
    bool active = IsActive();
    kit::look::DrawButtonFace(this, box, pressed, true);
    kit::look::ArrowDirection direction = fOrientation == B_HORIZONTAL
                                              ? (back ? kit::look::kArrowLeft : kit::look::kArrowRight)
                                              : (back ? kit::look::kArrowUp : kit::look::kArrowDown);
    kit::look::DrawArrow(this, box.InsetByCopy(2, 2), direction,
                         active ? kit::look::Text() : kit::look::DisabledText());
}

void BScrollBar::DrawThumb(BRect thumb)
{
    kit::look::DrawButtonFace(this, thumb, fPressed == kThumb, true);
    BPoint middle((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
    middle.x = std::floor(middle.x);
    middle.y = std::floor(middle.y);
    bool horizontal = fOrientation == B_HORIZONTAL;
    float length = horizontal ? thumb.Width() : thumb.Height();
    // Too short for the grip, whose lines and highlights reach from 3 before the middle to 4 after
    // it.
    if (length < 14)
        return;
    // Three grip lines across the middle of the thumb.
    for (int i = -1; i <= 1; i++) {
        // A dark line with a light one a pixel further on looks like a groove; the three pairs sit
        // at -3, 0 and +3 from the middle.
        float at = (horizontal ? middle.x : middle.y) + i * 3;
        SetHighColor(kit::look::Shadow());
        if (horizontal)
            StrokeLine(BPoint(at, thumb.top + 4), BPoint(at, thumb.bottom - 4));
        else
            StrokeLine(BPoint(thumb.left + 4, at), BPoint(thumb.right - 4, at));
        SetHighColor(kit::look::Shine());
        if (horizontal)
            StrokeLine(BPoint(at + 1, thumb.top + 4), BPoint(at + 1, thumb.bottom - 4));
        else
            StrokeLine(BPoint(thumb.left + 4, at + 1), BPoint(thumb.right - 4, at + 1));
    }
}
