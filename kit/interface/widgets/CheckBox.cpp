/*
 * Draws a box with a label and flips its value on a completed click, Space or Enter. Mouse events
 * go to BControl's press tracking, which calls PressCompleted when the mouse button is released
 * inside the view, label included.
 */
#include "CheckBox.h"

#include <cmath>

#include "WidgetLook.h"

namespace {

const float kBoxSize = 12;  // frame units: 13 pixels
const float kLabelGap = 6;

}  // namespace

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
                     uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::~BCheckBox() {}

BRect BCheckBox::BoxFrame() const
{
    BRect bounds = Bounds();
    // Centres the box vertically: bounds of height 17 leave 5, halved and rounded down to 2, so it
    // spans 2 to 14.
    float top = bounds.top + std::floor((bounds.Height() - kBoxSize) / 2);
    return BRect(bounds.left, top, bounds.left + kBoxSize, top + kBoxSize);
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
    float label = Label() ? std::ceil(StringWidth(Label())) : 0;
    // A label 50 wide gives 12 + 6 + 50 + 2 = 70.
    if (width)
        *width = kBoxSize + kLabelGap + label + 2;
    if (height)
        *height = std::fmax(kBoxSize, kit::look::LineHeight(this) + 2);
}

void BCheckBox::Draw(BRect)
{
    BRect box = BoxFrame();
    bool enabled = IsEnabled();
    kit::look::DrawSunkenField(this, box, IsPressed() ? kit::look::PressedFace() : kit::look::FieldBackground(),
                               enabled, false);
    if (Value() == B_CONTROL_ON)
        kit::look::DrawCheckMark(this, box.InsetByCopy(2, 2), enabled ? kit::look::Text() : kit::look::DisabledText());
    if (!Label())
        return;
    float x = box.right + kLabelGap;
    float baseline = kit::look::CenteredBaseline(this, Bounds());
    SetHighColor(enabled ? kit::look::Text() : kit::look::DisabledText());
    DrawString(Label(), BPoint(x, baseline));
    if (IsFocus())
        kit::look::DrawFocusLine(this, x, x + std::ceil(StringWidth(Label())) - 1, baseline + 2);
}

void BCheckBox::Toggle()
{
    // The value changes before Invoke, so the message carries the new state in be:value. A value
    // other than B_CONTROL_ON counts as off and is switched on.
    SetValue(Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON);
    Invoke();
}

void BCheckBox::MouseDown(BPoint)
{
    StartPress();
}

void BCheckBox::MouseMoved(BPoint where, uint32, const BMessage*)
{
    FollowPress(where);
}

void BCheckBox::MouseUp(BPoint where)
{
    FinishPress(where);
}

void BCheckBox::PressCompleted()
{
    Toggle();
}

void BCheckBox::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes > 0 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
        Toggle();
        return;
    }
    BControl::KeyDown(bytes, numBytes);
}
