// BControl: a view that the user works to change a value, and that reports each
// change as a message through the invoker it also is (a button, a check box, a
// slider, a text field).
//
// The control owns its message (BInvoker). Without a target of its own it sends
// to its window, which AttachedToWindow sets. Invoke adds "when" (int64, the time),
// "source" (pointer to the control) and "be:value" (int32, Value()) to a copy of the
// message before sending it. A disabled control draws greyed and takes no input.
// Controls are used on their window's thread, or with the window locked.
//
// Keyboard navigation: controls made with B_NAVIGABLE take the focus when clicked,
// show a focus mark while they have it, and Tab and Shift+Tab move the focus on
// to the next and previous B_NAVIGABLE view of the window.
#pragma once

#include <string>

#include "Invoker.h"
#include "View.h"

enum { B_CONTROL_OFF = 0, B_CONTROL_ON = 1 };

class BControl : public BView, public BInvoker {
public:
    BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode, uint32 flags);
    virtual ~BControl();

    virtual void AttachedToWindow();
    virtual void MakeFocus(bool focus = true);
    virtual void KeyDown(const char* bytes, int32 numBytes);

    virtual void SetLabel(const char* label);
    const char* Label() const;  // nullptr when the control has none

    virtual void SetValue(int32 value);
    int32 Value() const;

    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;

    // The size the control would like (frame units: pixels - 1).
    virtual void GetPreferredSize(float* width, float* height);
    virtual void ResizeToPreferred();

    virtual status_t Invoke(BMessage* message = nullptr);

protected:
    // Sets the value without redrawing (for subclasses that draw the change themselves).
    void SetValueNoUpdate(int32 value);
    bool IsTracking() const;
    void SetTracking(bool tracking);

    // Press tracking for a control that acts on a click: MouseDown, MouseMoved and
    // MouseUp hand their points on to these. While the button is held the control
    // is pressed whenever the pointer is inside it, and redraws as that changes; a
    // release inside completes the press (PressCompleted). A disabled control
    // takes no press.
    void StartPress();
    void FollowPress(BPoint where);
    void FinishPress(BPoint where);
    virtual void PressCompleted();
    bool IsPressed() const;
    // Without redrawing, for a press that does not come from the pointer.
    void SetPressed(bool pressed);

private:
    std::string fLabel;
    bool fHasLabel;
    int32 fValue;
    bool fEnabled;
    bool fTracking;
    bool fPressed;
    bool fWasNavigable;
};
