// BStringView: a line of text that the user cannot change, drawn in the high
// colour on the parent's colour, aligned left, centred or right in the view.
#pragma once

#include <string>

#include "View.h"

class BStringView : public BView {
public:
    BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                uint32 flags = B_WILL_DRAW);
    virtual ~BStringView();

    virtual void Draw(BRect updateRect);
    virtual void AttachedToWindow();
    virtual void GetPreferredSize(float* width, float* height);
    virtual void ResizeToPreferred();

    void SetText(const char* text);
    const char* Text() const;
    void SetAlignment(alignment flag);
    alignment Alignment() const;

private:
    std::string fText;
    alignment fAlign;
};
