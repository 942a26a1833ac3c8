// BButton: a push button with a label. A click (press and release inside the
// button) invokes it; while the button is held inside it is drawn pressed. Space
// and Enter press it when it has the focus.
//
// One button of a window may be its default button (MakeDefault): it is drawn with
// a heavier frame, and Enter presses it when the focus view does not take the key
// itself. The preferred size of a default button leaves room for that frame, three
// pixels on every side.
#pragma once

#include "Control.h"

class BButton : public BControl {
public:
    BButton(BRect frame, const char* name, const char* label, BMessage* message,
            uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    virtual ~BButton();

    virtual void Draw(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void AttachedToWindow();
    virtual void DetachedFromWindow();

    virtual void MakeDefault(bool isDefault);
    bool IsDefault() const;

    virtual void GetPreferredSize(float* width, float* height);
    virtual status_t Invoke(BMessage* message = nullptr);

protected:
    virtual void PressCompleted();

private:
    friend class BWindow;

    // Draws the button pressed for a moment and invokes it (Enter, Space).
    void PressFromKeyboard();

    bool fDefault;
};
