// BCheckBox: a box that is ticked (B_CONTROL_ON) or not (B_CONTROL_OFF), with a
// label to its right. A click on the box or the label, or Space with the focus,
// turns it over and invokes it.
#pragma once

#include "Control.h"

class BCheckBox : public BControl {
public:
    BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    virtual ~BCheckBox();

    virtual void Draw(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void GetPreferredSize(float* width, float* height);

    // The box in view coordinates.
    BRect BoxFrame() const;

protected:
    virtual void PressCompleted();

private:
    void Toggle();
};
