// BSlider: a thumb on a horizontal bar that picks a whole value between two
// limits. The label is drawn above the bar with the text of UpdateText at its
// right, limit labels below the bar's ends, and hash marks above and/or below it.
//
// Dragging the thumb (or pressing on the bar, which moves the thumb there) sends
// the modification message on every change and the message (Invoke) when the
// button is released. With the focus, the left and down arrows lower the value by
// the key increment, the right and up arrows raise it, Page Up and Page Down move by
// a tenth of the range, Home and End go to the limits; each key invokes.
#pragma once

#include <string>

#include "Control.h"

enum hash_mark_location {
    B_HASH_MARKS_NONE = 0,
    B_HASH_MARKS_TOP = 1,
    B_HASH_MARKS_LEFT = 1,
    B_HASH_MARKS_BOTTOM = 2,
    B_HASH_MARKS_RIGHT = 2,
    B_HASH_MARKS_BOTH = 3
};

enum thumb_style { B_BLOCK_THUMB, B_TRIANGLE_THUMB };

class BSlider : public BControl {
public:
    BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue, int32 maxValue,
            thumb_style thumbType = B_BLOCK_THUMB, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
    virtual ~BSlider();

    virtual void Draw(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void GetPreferredSize(float* width, float* height);

    virtual void SetValue(int32 value);        // kept within the limits
    virtual void SetPosition(float position);  // 0 (min) to 1 (max)
    float Position() const;
    virtual void SetLimits(int32 minimum, int32 maximum);
    void GetLimits(int32* minimum, int32* maximum) const;

    virtual void SetModificationMessage(BMessage* message);  // owned
    BMessage* ModificationMessage() const;
    virtual void SetHashMarks(hash_mark_location where);
    hash_mark_location HashMarks() const;
    virtual void SetHashMarkCount(int32 count);
    int32 HashMarkCount() const;
    virtual void SetLimitLabels(const char* minLabel, const char* maxLabel);
    const char* MinLimitLabel() const;
    const char* MaxLimitLabel() const;
    virtual void SetKeyIncrementValue(int32 increment);
    int32 KeyIncrementValue() const;
    virtual void SetBarColor(rgb_color color);
    rgb_color BarColor() const;
    virtual void UseFillColor(bool useFill, const rgb_color* color = nullptr);
    bool FillColor(rgb_color* color) const;
    virtual void SetBarThickness(float thickness);
    float BarThickness() const;
    thumb_style Style() const;

    // Hook: the text shown at the right of the label; nullptr for none.
    virtual const char* UpdateText() const;

    // The bar and the thumb, in view coordinates.
    BRect BarFrame() const;
    BRect ThumbFrame() const;

private:
    float LineHeight() const;
    void TrackEnds(float* left, float* right) const;
    float ValueToX(int32 value) const;
    int32 XToValue(float x) const;
    void SetValueFromUser(int64 value, bool invoke);
    void DrawHashMarks(BRect bar);
    void DrawThumb(BRect thumb);

    int32 fMin, fMax, fKeyIncrement, fHashCount;
    hash_mark_location fHashMarks;
    thumb_style fStyle;
    BMessage* fModificationMessage;
    std::string fMinLabel, fMaxLabel;
    rgb_color fBarColor, fFillColor;
    bool fUseFill;
    float fBarThickness;
    float fGrabOffset;
};
