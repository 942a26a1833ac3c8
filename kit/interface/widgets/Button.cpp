/*
 * Draws a push button, turns a mouse press, Space or Enter into Invoke, and keeps the window and
 * its default button in agreement. The window's pointer and the button's fDefault flag are set by
 * two methods that call each other, so each stores its own side first and returns when nothing
 * changes. Mouse handling rests on BControl, which calls PressCompleted after a release inside the
 * button.
 */
#include "Button.h"

#include <cmath>

#include "OS.h"
#include "Window.h"
#include "WidgetLook.h"

namespace {

const float kDefaultRing = 3;    // pixels of the default button's outer frame
const float kLabelPadding = 20;  // room left and right of the label, together
const float kMinimumWidth = 60;
const float kVerticalPadding = 10;
const bigtime_t kKeyPressShown = 60000;

}  // namespace

// The window keeps the default button as a view to send Enter to; the button knows
// itself as one.
void BWindow::SetDefaultButton(BButton* button)
{
    if (fDefaultButton == button)
        return;
    BButton* old = fDefaultButton;
    // Both pointers change before MakeDefault is called, which asks the window and would otherwise
    // call back in here. In a change from A to B, A finds itself no longer the window's default
    // and B finds itself already it, so neither recurses.
    fDefaultButton = button;
    fDefaultButtonView = button;
    if (old)
        old->MakeDefault(false);
    if (button)
        button->MakeDefault(true);
}

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fDefault(false)
{
}

BButton::~BButton() {}

void BButton::AttachedToWindow()
{
    BControl::AttachedToWindow();
    if (fDefault)
        Window()->SetDefaultButton(this);
}

void BButton::DetachedFromWindow()
{
    if (Window() && Window()->DefaultButton() == this) {
        bool wasDefault = fDefault;
        Window()->SetDefaultButton(nullptr);
        fDefault = wasDefault;  // it is default again when added back
    }
    BControl::DetachedFromWindow();
}

void BButton::MakeDefault(bool isDefault)
{
    if (isDefault == fDefault)
        return;
    fDefault = isDefault;
    if (BWindow* window = Window()) {
        if (isDefault && window->DefaultButton() != this)
            window->SetDefaultButton(this);
        else if (!isDefault && window->DefaultButton() == this)
            window->SetDefaultButton(nullptr);
    }
    Invalidate();
}

bool BButton::IsDefault() const
{
    return fDefault;
}

void BButton::GetPreferredSize(float* width, float* height)
{
    float labelWidth = Label() ? std::ceil(StringWidth(Label())) : 0;
    // A label 30 wide gives 50, raised to the minimum 60; as default button it asks for 66, the
    // ring coming on top.
    float w = std::fmax(labelWidth + kLabelPadding, kMinimumWidth);
    float h = kit::look::LineHeight(this) + kVerticalPadding;
    if (fDefault) {
        w += 2 * kDefaultRing;
        h += 2 * kDefaultRing;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void BButton::Draw(BRect)
{
    BRect bounds = Bounds();
    SetHighColor(ViewColor());
    FillRect(bounds);
    BRect face = bounds;
    if (fDefault) {
        kit::look::DrawDefaultRing(this, bounds, 1, IsEnabled());
        face.InsetBy(kDefaultRing, kDefaultRing);
    }
    if (!face.IsValid())
        return;
    kit::look::DrawButtonFace(this, face, IsPressed(), IsEnabled());
    if (!Label())
        return;
    float labelWidth = StringWidth(Label());
    float shift = IsPressed() ? 1 : 0;
    // Width() + 1 is the pixel count: a 60 pixel face and a 30 pixel label leave 15 on each side.
    float x = std::floor(face.left + (face.Width() + 1 - labelWidth) / 2) + shift;
    float baseline = kit::look::CenteredBaseline(this, face) + shift;
    SetHighColor(IsEnabled() ? kit::look::Text() : kit::look::DisabledText());
    DrawString(Label(), BPoint(x, baseline));
    if (IsFocus())
        kit::look::DrawFocusLine(this, x, x + std::ceil(labelWidth) - 1, baseline + 2);
}

void BButton::MouseDown(BPoint)
{
    StartPress();
}

void BButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
    FollowPress(where);
}

void BButton::MouseUp(BPoint where)
{
    FinishPress(where);
}

void BButton::PressCompleted()
{
    Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes > 0 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
        PressFromKeyboard();
        return;
    }
    BControl::KeyDown(bytes, numBytes);
}

void BButton::PressFromKeyboard()
{
    SetPressed(true);
    // Drawn directly and flushed, because this thread sleeps next and an Invalidate would be
    // handled too late to show the press.
    Draw(Bounds());
    Flush();
    snooze(kKeyPressShown);
    SetPressed(false);
    Invalidate();
    Invoke();
}

status_t BButton::Invoke(BMessage* message)
{
    return BControl::Invoke(message);
}
