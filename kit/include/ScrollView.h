// BScrollView: a frame around a target view with a horizontal and/or a vertical
// scroll bar beside it. The constructor takes the target's frame as given and
// sizes the scroll view to hold the target, its border (none, 1 pixel plain,
// 2 pixels fancy) and its bars: the vertical bar lies to the right of the target,
// B_V_SCROLL_BAR_WIDTH wide in frame units, the horizontal bar below it, and a
// corner square closes the gap when both exist. The target moves inside, to the
// border's width from the top-left corner, and its ScrollBar(orientation) finds
// the bars, which follow the scroll view's edges when it is resized.
//
// The scroll view owns the target and the bars as its children. The mouse wheel
// over the target scrolls it through the bars, sideways with Shift held. A target
// that takes the focus may highlight the border (SetBorderHighlighted).
#pragma once

#include "View.h"

class BScrollBar;

class BScrollView : public BView {
public:
    BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = 0,
                bool horizontal = false, bool vertical = false, border_style border = B_FANCY_BORDER);
    virtual ~BScrollView();

    virtual void Draw(BRect updateRect);
    virtual void MessageReceived(BMessage* message);
    virtual void FrameResized(float newWidth, float newHeight);

    BScrollBar* ScrollBar(orientation direction) const;
    BView* Target() const;
    void SetTarget(BView* target);

    virtual void SetBorder(border_style border);
    border_style Border() const;
    virtual status_t SetBorderHighlighted(bool highlighted);
    bool IsBorderHighlighted() const;

    // The frame a scroll view around a target of frame `targetFrame` takes.
    static BRect FrameFor(BRect targetFrame, bool horizontal, bool vertical, border_style border);
    static float BorderSize(border_style border);

private:
    void PlaceChildren();

    BView* fTarget;
    BScrollBar* fHorizontal;
    BScrollBar* fVertical;
    border_style fBorder;
    bool fHighlighted;
};
