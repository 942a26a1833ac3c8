/*
 * Draws a border with an optional label set into its top edge; label and border changes store the
 * value and redraw.
 */
#include "Box.h"

#include <cmath>

#include "WidgetLook.h"

namespace {

const float kLabelInset = 10;  // from the box's left edge to its label

}  // namespace

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags), fBorder(border)
{
    SetViewColor(kit::look::Panel());
    SetLowColor(kit::look::Panel());
}

BBox::~BBox() {}

void BBox::AttachedToWindow()
{
    if (BView* parent = Parent()) {
        SetViewColor(parent->ViewColor());
        SetLowColor(parent->ViewColor());
    }
    BView::AttachedToWindow();
}

void BBox::SetBorder(border_style border)
{
    fBorder = border;
    Invalidate();
}

border_style BBox::Border() const
{
    return fBorder;
}

void BBox::SetLabel(const char* label)
{
    fLabel = label ? label : "";
    Invalidate();
}

const char* BBox::Label() const
{
    return fLabel.empty() ? nullptr : fLabel.c_str();
}

void BBox::FrameResized(float, float)
{
    Invalidate();
}

BRect BBox::InnerFrame() const
{
    BRect inner = Bounds().InsetByCopy(2, 2);
    // With a label the top edge moves below the label's whole line: a line height of 15 puts it at
    // 17, not 2.
    if (!fLabel.empty())
        inner.top = Bounds().top + kit::look::LineHeight(this) + 2;
    return inner;
}

void BBox::Draw(BRect)
{
    BRect frame = Bounds();
    float labelHeight = fLabel.empty() ? 0 : kit::look::LineHeight(this);
    // The border's top runs through the middle of the label, 7 pixels down for a line height of
    // 15.
    frame.top += std::floor(labelHeight / 2);
    if (fBorder == B_FANCY_BORDER) {
        // Two rectangles one pixel apart, dark then light, look like an engraved groove.
        SetHighColor(kit::look::Shadow());
        StrokeRect(BRect(frame.left, frame.top, frame.right - 1, frame.bottom - 1));
        SetHighColor(kit::look::Shine());
        StrokeRect(BRect(frame.left + 1, frame.top + 1, frame.right, frame.bottom));
    } else if (fBorder == B_PLAIN_BORDER) {
        SetHighColor(kit::look::Frame());
        StrokeRect(frame);
    }
    if (fLabel.empty())
        return;
    float width = std::ceil(StringWidth(fLabel.c_str()));
    // The border is painted over behind the label, with 2 pixels spare on either side: a label 40
    // wide covers 10 to 49, the gap 8 to 51. Filling must precede DrawString.
    BRect gap(Bounds().left + kLabelInset - 2, Bounds().top, Bounds().left + kLabelInset + width + 1,
              Bounds().top + labelHeight);
    SetHighColor(ViewColor());
    FillRect(gap);
    font_height fh;
    GetFontHeight(&fh);
    SetHighColor(kit::look::Text());
    DrawString(fLabel.c_str(), BPoint(Bounds().left + kLabelInset, Bounds().top + std::ceil(fh.ascent)));
}
