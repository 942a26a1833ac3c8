// BBox: an etched frame that groups other views, with an optional label set into
// its top edge. The children sit inside; the box only draws the frame and label.
#pragma once

#include <string>

#include "View.h"

class BBox : public BView {
public:
    BBox(BRect frame, const char* name = nullptr, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
         uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, border_style border = B_FANCY_BORDER);
    virtual ~BBox();

    virtual void Draw(BRect updateRect);
    virtual void AttachedToWindow();
    virtual void FrameResized(float newWidth, float newHeight);

    virtual void SetBorder(border_style border);
    border_style Border() const;
    void SetLabel(const char* label);
    const char* Label() const;
    // The area inside the frame, below the label, in view coordinates.
    BRect InnerFrame() const;

private:
    std::string fLabel;
    border_style fBorder;
};
