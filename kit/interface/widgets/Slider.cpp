/*
 * Lets the user pick a whole number between two limits by moving a thumb along a bar. Mouse and
 * keys both go through SetValueFromUser, which clamps, sends the modification message when the
 * value changes, and invokes the control when asked to. ValueToX and XToValue convert between
 * values and pixels over the track given by TrackEnds. ThumbFrame is worked out afresh from the
 * value and the labels; the bar, the hash marks and the limit labels are placed from it, so
 * GetPreferredSize has to count the same rows.
 */
#include "Slider.h"

#include <algorithm>
#include <cmath>

#include "Message.h"
#include "Window.h"
#include "WidgetLook.h"

namespace {

const float kThumbHalfWidth = 5;  // the thumb is 11 pixels wide
const float kThumbHeight = 15;    // frame units: 16 pixels
const float kHashLength = 4;
const float kGap = 2;

}  // namespace

BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue, int32 maxValue,
                 thumb_style thumbType, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags),
      fMin(std::min(minValue, maxValue)),
      fMax(std::max(minValue, maxValue)),
      fKeyIncrement(1),
      fHashCount(0),
      fHashMarks(B_HASH_MARKS_NONE),
      fStyle(thumbType),
      fModificationMessage(nullptr),
      fBarColor(kit::look::Trough()),
      fFillColor(kit::look::BarFill()),
      fUseFill(false),
      fBarThickness(6),
      fGrabOffset(0)
{
    // The slider starts at its lower limit. The limits may be given in either order, since the
    // smaller one becomes fMin.
    SetValueNoUpdate(fMin);
}

BSlider::~BSlider()
{
    // The slider owns its modification message: it is deleted here or when another takes its
    // place.
    delete fModificationMessage;
}

// --- the model -----------------------------------------------------------------

void BSlider::SetValue(int32 value)
{
    BControl::SetValue(std::max(fMin, std::min(fMax, value)));
}

void BSlider::SetPosition(float position)
{
    // NaN counts as 0, and positions outside 0 to 1 go to the nearer end.
    position = std::fmax(0, std::fmin(1, std::isnan(position) ? 0 : position));
    // The span is computed in double, because fMax - fMin can overflow an int32 when the limits
    // are far apart. With limits 10 and 20, position 0.26 gives 12.6, which rounds to 13.
    SetValue((int32)std::lround(fMin + position * ((double)fMax - fMin)));
}

float BSlider::Position() const
{
    // With equal limits there is no span to divide by, so the position is 0.
    return fMax > fMin ? (float)(((double)Value() - fMin) / ((double)fMax - fMin)) : 0;
}

void BSlider::SetLimits(int32 minimum, int32 maximum)
{
    fMin = std::min(minimum, maximum);
    fMax = std::max(minimum, maximum);
    // Setting the value again clamps it to the new limits. The redraw is needed even if it stays
    // the same, because the thumb's place depends on the limits.
    SetValue(Value());
    Invalidate();
}

void BSlider::GetLimits(int32* minimum, int32* maximum) const
{
    if (minimum)
        *minimum = fMin;
    if (maximum)
        *maximum = fMax;
}

void BSlider::SetModificationMessage(BMessage* message)
{
    // Setting the message it already has must not go on, or the delete below would free the one
    // being kept.
    if (message == fModificationMessage)
        return;
    delete fModificationMessage;
    fModificationMessage = message;
}

BMessage* BSlider::ModificationMessage() const
{
    return fModificationMessage;
}

void BSlider::SetHashMarks(hash_mark_location where)
{
    fHashMarks = where;
    Invalidate();
}

hash_mark_location BSlider::HashMarks() const
{
    return fHashMarks;
}

void BSlider::SetHashMarkCount(int32 count)
{
    fHashCount = std::max<int32>(0, count);
    Invalidate();
}

int32 BSlider::HashMarkCount() const
{
    return fHashCount;
}

void BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
    fMinLabel = minLabel ? minLabel : "";
    fMaxLabel = maxLabel ? maxLabel : "";
    Invalidate();
}

const char* BSlider::MinLimitLabel() const
{
    // An empty label reads as null, which the drawing and the preferred height take to mean no
    // label.
    return fMinLabel.empty() ? nullptr : fMinLabel.c_str();
}
const char* BSlider::MaxLimitLabel() const
{
    return fMaxLabel.empty() ? nullptr : fMaxLabel.c_str();
}
void BSlider::SetKeyIncrementValue(int32 increment)
{
    // At least 1, so an arrow key cannot stand still or move the wrong way.
    fKeyIncrement = std::max<int32>(1, increment);
}
int32 BSlider::KeyIncrementValue() const
{
    return fKeyIncrement;
}

void BSlider::SetBarColor(rgb_color color)
{
    fBarColor = color;
    Invalidate();
}

rgb_color BSlider::BarColor() const
{
    return fBarColor;
}

void BSlider::UseFillColor(bool useFill, const rgb_color* color)
{
    fUseFill = useFill;
    // Without a colour the earlier one is kept, so the fill can be switched off and on again
    // without losing it.
    if (color)
        fFillColor = *color;
    Invalidate();
}

bool BSlider::FillColor(rgb_color* color) const
{
    // The caller's colour is written just when the fill is in use; otherwise it stays untouched.
    if (color && fUseFill)
        *color = fFillColor;
    return fUseFill;
}

void BSlider::SetBarThickness(float thickness)
{
    fBarThickness = std::fmax(3, std::round(thickness));
    Invalidate();
}

float BSlider::BarThickness() const
{
    return fBarThickness;
}
thumb_style BSlider::Style() const
{
    return fStyle;
}
const char* BSlider::UpdateText() const
{
    return nullptr;
}

// --- geometry ---------------------------------------------------------------------

float BSlider::LineHeight() const
{
    return kit::look::LineHeight(this);
}

BRect BSlider::ThumbFrame() const
{
    BRect bounds = Bounds();
    float top = bounds.top;
    // The label and the update text share one line, at the left and the right, so either of them
    // moves the thumb down by the same amount.
    if (Label() || UpdateText())
        top += LineHeight() + kGap;
    if (fHashMarks & B_HASH_MARKS_TOP)
        top += kHashLength + 1;
    float x = ValueToX(Value());
    return BRect(x - kThumbHalfWidth, top, x + kThumbHalfWidth, top + kThumbHeight);
}

BRect BSlider::BarFrame() const
{
    BRect bounds = Bounds();
    BRect thumb = ThumbFrame();
    // The bar is centred on the thumb's height: a thumb from 0 to 15 has its middle at 7, and a
    // thickness of 6 gives a bar from 4 to 9, six rows.
    float middle = std::floor((thumb.top + thumb.bottom) / 2);
    float half = std::floor(fBarThickness / 2);
    return BRect(bounds.left + kThumbHalfWidth, middle - half, bounds.right - kThumbHalfWidth,
                 middle - half + fBarThickness - 1);
}

// The thumb's centre runs between these two x positions.
void BSlider::TrackEnds(float* left, float* right) const
{
    // Half a thumb is left free at both ends, so the thumb stays inside the view at either limit.
    BRect bounds = Bounds();
    *left = bounds.left + kThumbHalfWidth;
    *right = bounds.right - kThumbHalfWidth;
}

float BSlider::ValueToX(int32 value) const
{
    float left, right;
    TrackEnds(&left, &right);
    if (fMax <= fMin)
        return left;
    // With bounds from 0 to 210 the track runs from 5 to 205; for limits 0 and 100, value 25 lies
    // at 5 + 0.25 * 200 = 55. XToValue turns 55 back into 25. When there are more values than
    // pixels, several share one x.
    return left + std::round((float)(((double)value - fMin) / ((double)fMax - fMin)) * (right - left));
}

int32 BSlider::XToValue(float x) const
{
    float left, right;
    TrackEnds(&left, &right);
    // A view too narrow for any track yields the lower limit instead of dividing by zero or a
    // negative width.
    if (right <= left)
        return fMin;
    // A pointer dragged past either end counts as being at that end.
    double share = std::fmax(0, std::fmin(1, (x - left) / (right - left)));
    return (int32)std::lround(fMin + share * ((double)fMax - fMin));
}

void BSlider::GetPreferredSize(float* width, float* height)
{
    float h = kThumbHeight;
    if (Label() || UpdateText())
        h += LineHeight() + kGap;
    if (fHashMarks & B_HASH_MARKS_TOP)
        h += kHashLength + 1;
    if (fHashMarks & B_HASH_MARKS_BOTTOM)
        h += kHashLength + 1;
    if (MinLimitLabel() || MaxLimitLabel())
        h += LineHeight() + kGap;
    float w = Label() ? std::ceil(StringWidth(Label())) + 40 : 100;
    // The present width is the least it asks for, so fitting the slider to its preferred size does
    // not make it narrower.
    if (width)
        *width = std::fmax(w, Bounds().Width());
    if (height)
        *height = h;
}

void BSlider::FrameResized(float, float)
{
    // The right track end, the thumb and the right-aligned texts all depend on the width, so the
    // whole view is drawn again.
    Invalidate();
}

// --- drawing ------------------------------------------------------------------

void BSlider::Draw(BRect)
{
    BRect bounds = Bounds();
    bool enabled = IsEnabled();
    rgb_color text = enabled ? kit::look::Text() : kit::look::DisabledText();
    font_height fh;
    GetFontHeight(&fh);
    SetHighColor(text);
    float labelBaseline = bounds.top + std::ceil(fh.ascent);
    if (Label())
        DrawString(Label(), BPoint(bounds.left, labelBaseline));
    if (const char* update = UpdateText())
        DrawString(update, BPoint(bounds.right + 1 - std::ceil(StringWidth(update)), labelBaseline));

    BRect bar = BarFrame();
    kit::look::DrawSunkenField(this, bar, fBarColor, enabled, false);
    BRect thumb = ThumbFrame();
    if (fUseFill && enabled && bar.InsetByCopy(2, 2).IsValid()) {
        BRect fill = bar.InsetByCopy(2, 2);
        // The fill stops at the thumb's centre. At the lower limit that lies left of where the
        // fill starts, so the rectangle is invalid and nothing is drawn.
        fill.right = std::fmin(fill.right, std::floor((thumb.left + thumb.right) / 2));
        if (fill.IsValid()) {
            SetHighColor(fFillColor);
            FillRect(fill);
        }
    }
    DrawHashMarks(bar);
    // Drawn after the bar, the fill and the marks, because the thumb lies on top of them.
    DrawThumb(thumb);

    if (MinLimitLabel() || MaxLimitLabel()) {
        // The limit labels go under the thumb, and below the lower hash marks if these are shown.
        float below = thumb.bottom + kGap + ((fHashMarks & B_HASH_MARKS_BOTTOM) ? kHashLength + 1 : 0);
        float baseline = below + std::ceil(fh.ascent);
        SetHighColor(text);
        if (MinLimitLabel())
            DrawString(MinLimitLabel(), BPoint(bounds.left, baseline));
        if (MaxLimitLabel())
            DrawString(MaxLimitLabel(), BPoint(bounds.right + 1 - std::ceil(StringWidth(MaxLimitLabel())), baseline));
    }
}

void BSlider::DrawHashMarks(BRect bar)
{
    // Fewer than two marks cannot span the bar, and a count of 1 would divide by zero below.
    if (fHashMarks == B_HASH_MARKS_NONE || fHashCount < 2)
        return;
    BRect thumb = ThumbFrame();
    SetHighColor(kit::look::DarkShadow());
    for (int32 i = 0; i < fHashCount; i++) {
        // The first and last marks fall on the ends of the bar, where the thumb's centre stands at
        // the limits: 5 marks on a bar from 5 to 205 lie at 5, 55, 105, 155 and 205.
        float x = std::round(bar.left + (bar.right - bar.left) * i / (float)(fHashCount - 1));
        if (fHashMarks & B_HASH_MARKS_TOP)
            StrokeLine(BPoint(x, thumb.top - kHashLength - 1), BPoint(x, thumb.top - 2));
        if (fHashMarks & B_HASH_MARKS_BOTTOM)
            StrokeLine(BPoint(x, thumb.bottom + 2), BPoint(x, thumb.bottom + kHashLength + 1));
    }
}

void BSlider::DrawThumb(BRect thumb)
{
    bool enabled = IsEnabled();
    if (fStyle == B_TRIANGLE_THUMB) {
        BPoint tip((thumb.left + thumb.right) / 2, thumb.top);
        SetHighColor(enabled ? kit::look::Face() : kit::look::Panel());
        FillTriangle(tip, thumb.LeftBottom(), thumb.RightBottom());
        SetHighColor(IsFocus() ? kit::look::Focus() : (enabled ? kit::look::Frame() : kit::look::DisabledFrame()));
        StrokeTriangle(tip, thumb.LeftBottom(), thumb.RightBottom());
        return;
    }
    kit::look::DrawButtonFace(this, thumb, IsTracking(), enabled);
    if (IsFocus()) {
        SetHighColor(kit::look::Focus());
        StrokeRect(thumb);
    }
    float middle = std::floor((thumb.left + thumb.right) / 2);
    SetHighColor(kit::look::Shadow());
    StrokeLine(BPoint(middle, thumb.top + 4), BPoint(middle, thumb.bottom - 4));
}

// --- input ------------------------------------------------------------------------

void BSlider::SetValueFromUser(int64 wanted, bool invoke)
{
    // The wanted value comes as int64, so adding a step to a value near the int32 limits cannot
    // overflow; it is narrowed after the clamp.
    int32 value = (int32)std::max<int64>(fMin, std::min<int64>(fMax, wanted));
    // The modification message goes out just for a real change, while the control's own message
    // below does not depend on one.
    if (value != Value()) {
        SetValue(value);
        if (fModificationMessage)
            Invoke(fModificationMessage);
    }
    if (invoke)
        Invoke();
}

void BSlider::MouseDown(BPoint where)
{
    if (!IsEnabled())
        return;
    if ((Flags() & B_NAVIGABLE) && !IsFocus())
        MakeFocus(true);
    BRect thumb = ThumbFrame();
    float centre = (thumb.left + thumb.right) / 2;
    // Gripping the thumb off its centre keeps that distance during the drag. A press elsewhere has
    // offset 0 and brings the thumb's centre to the pointer.
    fGrabOffset = thumb.Contains(where) ? where.x - centre : 0;
    SetTracking(true);
    // Passing false holds back the control's own message until MouseUp; during the drag just the
    // modification message is sent.
    SetValueFromUser(XToValue(where.x - fGrabOffset), false);
    Invalidate();
}

void BSlider::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (IsTracking())
        SetValueFromUser(XToValue(where.x - fGrabOffset), false);
}

void BSlider::MouseUp(BPoint)
{
    if (!IsTracking())
        return;
    SetTracking(false);
    Invalidate();
    // Sent once per drag, on release, even if the value ended where it began.
    Invoke();
}

void BSlider::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes <= 0 || !IsEnabled()) {
        BControl::KeyDown(bytes, numBytes);
        return;
    }
    // A page is a tenth of the span, but at least 1: limits 0 and 255 give 25, and 0 and 5 would
    // give 0 and so use 1. The span is taken in int64, as it may not fit an int32.
    int32 page = std::max<int32>(1, (int32)(((int64)fMax - fMin) / 10));
    int64 value = Value();
    switch (bytes[0]) {
        case B_LEFT_ARROW:
        case B_DOWN_ARROW:
            // A key press has no release to wait for, so the control's message is sent at once,
            // even at a limit where the value cannot move.
            SetValueFromUser(value - fKeyIncrement, true);
            return;
        case B_RIGHT_ARROW:
        case B_UP_ARROW:
            SetValueFromUser(value + fKeyIncrement, true);
            return;
        case B_PAGE_DOWN:
            SetValueFromUser(value - page, true);
            return;
        case B_PAGE_UP:
            SetValueFromUser(value + page, true);
            return;
        case B_HOME:
            SetValueFromUser(fMin, true);
            return;
        case B_END:
            SetValueFromUser(fMax, true);
            return;
    }
    // Keys the slider has no use for are left to BControl.
    BControl::KeyDown(bytes, numBytes);
}
