/*
 * Holds what clickable widgets share: label, value, enabled state, press tracking and the sending
 * of their message. A subclass forwards mouse events to StartPress, FollowPress and FinishPress,
 * and overrides PressCompleted for what a finished click does.
 */
#include "Control.h"

#include "Message.h"
#include "OS.h"
#include "Window.h"
#include "Invocation.h"
#include "WidgetLook.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
                   uint32 flags)
    : BView(frame, name, resizingMode, flags),
      BInvoker(message, nullptr, nullptr),
      fLabel(label ? label : ""),
      fHasLabel(label != nullptr),
      fValue(B_CONTROL_OFF),
      fEnabled(true),
      fTracking(false),
      fPressed(false),
      fWasNavigable(false)
{
    SetViewColor(kit::look::Panel());
    SetLowColor(kit::look::Panel());
}

BControl::~BControl() {}

void BControl::AttachedToWindow()
{
    if (BView* parent = Parent()) {
        SetViewColor(parent->ViewColor());
        SetLowColor(parent->ViewColor());
    }
    // The window becomes the target only if there is no valid one yet, so a target chosen earlier
    // survives attaching.
    if (!Messenger().IsValid())
        SetTarget(Window());
    BView::AttachedToWindow();
}

// The window tells the view that loses the focus after it moved, so both sides
// redraw whatever the state says.
void BControl::MakeFocus(bool focus)
{
    if (focus && !fEnabled)
        return;
    BView::MakeFocus(focus);
    Invalidate();
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
    BView::KeyDown(bytes, numBytes);
}

void BControl::SetLabel(const char* label)
{
    std::string next = label ? label : "";
    // Null and an empty label differ: Label() returns null for the first, so both text and flag
    // must match to skip the redraw.
    if (next == fLabel && fHasLabel == (label != nullptr))
        return;
    fLabel = next;
    fHasLabel = label != nullptr;
    Invalidate();
}

const char* BControl::Label() const
{
    return fHasLabel ? fLabel.c_str() : nullptr;
}

void BControl::SetValue(int32 value)
{
    if (value == fValue)
        return;
    fValue = value;
    Invalidate();
}

int32 BControl::Value() const
{
    return fValue;
}

void BControl::SetValueNoUpdate(int32 value)
{
    // Doesn't invalidate; the caller has to see to the redraw.
    fValue = value;
}

void BControl::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    // A disabled control is skipped by keyboard navigation.
    if (!enabled) {
        // The flag is remembered so that enabling again doesn't make a control navigable that
        // wasn't before.
        fWasNavigable = (Flags() & B_NAVIGABLE) != 0;
        SetFlags(Flags() & ~B_NAVIGABLE);
        if (IsFocus())
            BView::MakeFocus(false);
    } else if (fWasNavigable) {
        SetFlags(Flags() | B_NAVIGABLE);
    }
    Invalidate();
}

bool BControl::IsEnabled() const
{
    return fEnabled;
}

void BControl::GetPreferredSize(float* width, float* height)
{
    if (width)
        *width = Bounds().Width();
    if (height)
        *height = Bounds().Height();
}

void BControl::ResizeToPreferred()
{
    float width, height;
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

status_t BControl::Invoke(BMessage* message)
{
    // The message sent is a copy, so the control's own isn't altered by the added fields. With
    // neither a given nor an own message nothing is sent.
    BMessage copy;
    if (!make_invocation(message, Message(), this, &copy))
        return B_BAD_VALUE;
    copy.AddInt32("be:value", fValue);
    return BInvoker::Invoke(&copy);
}

bool BControl::IsTracking() const
{
    return fTracking;
}
void BControl::SetTracking(bool tracking)
{
    fTracking = tracking;
}

void BControl::StartPress()
{
    if (!fEnabled)
        return;
    SetTracking(true);
    fPressed = true;
    Invalidate();
}

void BControl::FollowPress(BPoint where)
{
    if (!IsTracking())
        return;
    // Dragging off the control shows it released and dragging back shows it pressed again;
    // tracking goes on either way.
    bool inside = Bounds().Contains(where);
    if (inside != fPressed) {
        fPressed = inside;
        Invalidate();
    }
}

void BControl::FinishPress(BPoint where)
{
    if (!IsTracking())
        return;
    // State is reset before PressCompleted, which may run a subclass's action; a release outside
    // cancels the click.
    SetTracking(false);
    fPressed = false;
    Invalidate();
    if (Bounds().Contains(where))
        PressCompleted();
}

void BControl::PressCompleted() {}

bool BControl::IsPressed() const
{
    return fPressed;
}
void BControl::SetPressed(bool pressed)
{
    fPressed = pressed;
}
