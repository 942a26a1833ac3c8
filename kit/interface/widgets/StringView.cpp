/*
 * Shows one line of text on its parent's background colour, at the left, at the right or centred.
 * SetText and SetAlignment store their value and invalidate; Draw measures the text anew each
 * time, so no position has to be kept up to date.
 */
#include "StringView.h"

#include <cmath>

#include "WidgetLook.h"

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fText(text ? text : ""), fAlign(B_ALIGN_LEFT)
{
    SetViewColor(kit::look::Panel());
    SetLowColor(kit::look::Panel());
}

BStringView::~BStringView() {}

void BStringView::AttachedToWindow()
{
    if (BView* parent = Parent()) {
        SetViewColor(parent->ViewColor());
        SetLowColor(parent->ViewColor());
    }
    BView::AttachedToWindow();
}

void BStringView::SetText(const char* text)
{
    std::string next = text ? text : "";
    // An unchanged text costs no redraw, so it can be set again and again cheaply.
    if (next == fText)
        return;
    fText = next;
    Invalidate();
}

const char* BStringView::Text() const
{
    return fText.c_str();
}

void BStringView::SetAlignment(alignment flag)
{
    fAlign = flag;
    Invalidate();
}

alignment BStringView::Alignment() const
{
    return fAlign;
}

void BStringView::GetPreferredSize(float* width, float* height)
{
    if (width)
        *width = std::ceil(StringWidth(fText.c_str())) + 1;
    if (height)
        *height = kit::look::LineHeight(this);
}

void BStringView::ResizeToPreferred()
{
    float width, height;
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

void BStringView::Draw(BRect)
{
    if (fText.empty())
        return;
    BRect bounds = Bounds();
    float width = StringWidth(fText.c_str());
    // With bounds 0 to 99 and a text 40 wide, right alignment starts at 60 and centring at 30. A
    // centred text wider than the view starts left of its edge.
    float x = bounds.left;
    if (fAlign == B_ALIGN_RIGHT)
        x = bounds.right + 1 - std::ceil(width);
    else if (fAlign == B_ALIGN_CENTER)
        x = bounds.left + std::floor((bounds.Width() + 1 - width) / 2);
    DrawString(fText.c_str(), BPoint(x, kit::look::CenteredBaseline(this, bounds)));
}
