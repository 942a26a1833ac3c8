// BScrollBar: a bar that shows which part of a target view is visible and scrolls
// it. The value lies in the range [min, max] and is the target's scroll position
// along the bar (the left or top of its bounds); the proportion (0 to 1) is how
// much of the whole is visible and gives the thumb its length.
//
// The arrows at both ends move the value by the small step, a press in the trough
// by the large step toward the pointer (both repeat while the button is held), and
// the thumb drags it. A bar whose range is empty (max == min) shows no thumb and
// takes no input. Setting the value calls ValueChanged, which scrolls the target;
// when the target scrolls by itself the bar follows without calling ValueChanged.
//
// A scroll bar is a child of its target's parent (BScrollView puts it there), so
// that the target's ScrollBar(orientation) finds it. Used on the window's thread,
// or with the window locked.
#pragma once

#include <memory>

#include "View.h"

#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

namespace kit {
class AutoRepeater;
}

class BScrollBar : public BView {
public:
    BScrollBar(BRect frame, const char* name, BView* target, float min, float max, orientation direction);
    virtual ~BScrollBar();

    virtual void Draw(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void MessageReceived(BMessage* message);
    virtual void DetachedFromWindow();

    // Hook: the value changed through SetValue or the user; scrolls the target.
    virtual void ValueChanged(float newValue);

    void SetValue(float value);  // kept within the range, in whole pixels
    float Value() const;
    void SetProportion(float proportion);  // kept within [0, 1]; not a number counts as 1
    float Proportion() const;
    void SetRange(float min, float max);  // a max below min is taken as min
    void GetRange(float* min, float* max) const;
    void SetSteps(float smallStep, float largeStep);
    void GetSteps(float* smallStep, float* largeStep) const;

    void SetTarget(BView* target);
    void SetTarget(const char* targetName);  // a view of that name in the window
    BView* Target() const;
    orientation Orientation() const;

protected:
    virtual BScrollBar* ScrollBarFor(const BView* target, orientation direction) const;
    virtual void TargetScrolled(const BView* target, BPoint origin);

private:
    enum Part { kNoPart, kArrowBack, kArrowForward, kTroughBack, kTroughForward, kThumb };

    struct Geometry {
        float length;       // pixels along the bar
        float arrow;        // pixels of each arrow
        float trackStart;   // first pixel of the trough
        float trackLength;  // pixels of the trough
        float thumbStart;   // first pixel of the thumb
        float thumbLength;  // 0 when there is no thumb
    };

    Geometry Measure() const;
    BRect AlongBar(float start, float length) const;
    Part PartAt(BPoint where) const;
    float Along(BPoint where) const;
    bool IsActive() const;
    void StepFor(Part part);
    void StartRepeating(Part part);
    void StopRepeating();
    void DragThumbTo(BPoint where);
    void DrawArrow(BRect box, bool back, bool pressed);
    void DrawThumb(BRect thumb);

    BView* fTarget;
    orientation fOrientation;
    float fMin, fMax, fValue, fProportion, fSmallStep, fLargeStep;
    Part fPressed;
    float fGrabOffset;  // where in the thumb the pointer holds it
    BPoint fPointer;    // last pointer position while a part is pressed
    std::unique_ptr<kit::AutoRepeater> fRepeater;
};
