/*
 * Draws a bold caption above a two-tone rule that spans the view. The constructor keeps its own
 * copy of the caption and derives the view's height from the bold font's measurements, which Draw
 * then uses to place the text and the rule.
 */
#include "OutputFormatWindow.h"

#include <cstring>

#include "PanelLayout.h"

namespace {

// Space above the text line, the rule's offset below it and the view's own height,
// each from the bottom of the text line.
const float kSpaceAbove = 10;
const float kRuleOffset = 12;
const float kHeightBelowLine = 19;

}  // namespace

CaptionView::CaptionView(BRect frame, const char* name, const char* caption)
    : BView(frame, name, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW), text(nullptr), lineHeight(0), descent(0)
{
    if (caption == nullptr)
        caption = "";
    size_t length = strlen(caption);
    text = new char[length + 1];
    memcpy(text, caption, length + 1);
    SetViewColor(panel_layout::kPanelGrey);
    SetLowColor(panel_layout::kPanelGrey);
    SetFont(be_bold_font, B_FONT_ALL);
    font_height height;
    be_bold_font->GetHeight(&height);
    lineHeight = height.ascent + height.descent + height.leading;
    descent = height.descent;
    // The height of the frame passed in is not used: a 15-pixel line gives a view height of 34, so
    // what goes below must be placed from Frame().
    ResizeTo(frame.Width(), lineHeight + kHeightBelowLine);
}

CaptionView::~CaptionView()
{
    delete[] text;
}

void CaptionView::Draw(BRect /*updateRect*/)
{
    float right = Bounds().right;
    float ruleTop = lineHeight + kRuleOffset;
    SetHighColor(0, 0, 0, 255);
    // With a 15-pixel line and a descent of 3, the baseline is at 22, the text line ends at 25 and
    // the rule starts at 27.
    DrawString(text, BPoint(0, lineHeight + kSpaceAbove - descent));
    SetHighColor(144, 144, 144, 255);
    FillRect(BRect(0, ruleTop, right, ruleTop));
    SetHighColor(255, 255, 255, 255);
    FillRect(BRect(0, ruleTop + 1, right, ruleTop + 1));
}
