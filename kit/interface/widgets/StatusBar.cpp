/*
 * Draws a progress bar under one line of text, with a label and text at the left and a second pair
 * at the right. The setters store their state and call Invalidate; Draw works out the geometry and
 * the fill from it afresh. The value never goes below 0 or above a positive maximum, a clamp that
 * SetMaxValue and SetTo both apply and Update gets through SetTo.
 */
#include "StatusBar.h"

#include <cmath>

#include "WidgetLook.h"

namespace {

const float kDefaultBarHeight = 16;
const float kTextGap = 2;  // between the text line and the bar

}  // namespace

BStatusBar::BStatusBar(BRect frame, const char* name, const char* label, const char* trailingLabel)
    : BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
      fLabel(label ? label : ""),
      fTrailingLabel(trailingLabel ? trailingLabel : ""),
      fMax(100),
      fValue(0),
      fBarHeight(kDefaultBarHeight),
      fBarColor(kit::look::BarFill())
{
    SetViewColor(kit::look::Panel());
    SetLowColor(kit::look::Panel());
}

BStatusBar::~BStatusBar() {}

void BStatusBar::AttachedToWindow()
{
    if (BView* parent = Parent()) {
        SetViewColor(parent->ViewColor());
        SetLowColor(parent->ViewColor());
    }
    BView::AttachedToWindow();
}

void BStatusBar::GetPreferredSize(float* width, float* height)
{
    if (width)
        *width = Bounds().Width();
    // The - 1 turns a count of pixel rows into a BRect height: a 15-pixel text line gives 15 + 2 +
    // 16 - 1 = 32, which is rows 0 to 32.
    if (height)
        *height = TextLineHeight() + kTextGap + fBarHeight - 1;
}

void BStatusBar::ResizeToPreferred()
{
    float width, height;
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

void BStatusBar::SetBarColor(rgb_color color)
{
    fBarColor = color;
    Invalidate();
}

rgb_color BStatusBar::BarColor() const
{
    return fBarColor;
}

void BStatusBar::SetBarHeight(float height)
{
    // Five rows is the least that shows a fill, as the sunken field's edges take two at the top
    // and two at the bottom.
    fBarHeight = std::fmax(5, std::round(height));
    Invalidate();
}

float BStatusBar::BarHeight() const
{
    return fBarHeight;
}

void BStatusBar::SetText(const char* text)
{
    fText = text ? text : "";
    Invalidate();
}

void BStatusBar::SetTrailingText(const char* text)
{
    fTrailingText = text ? text : "";
    Invalidate();
}

void BStatusBar::SetMaxValue(float max)
{
    if (std::isnan(max))
        return;
    fMax = max;
    // A lower maximum pulls the value down with it: 80 becomes 50 under a maximum of 50, and
    // raising the maximum later does not bring 80 back.
    fValue = std::fmax(0, std::fmin(fValue, std::fmax(0, fMax)));
    Invalidate();
}

// A null text keeps the stored one, while an empty string clears it. A NaN value keeps the current
// value but still lets the texts change, which Update relies on.
void BStatusBar::SetTo(float value, const char* text, const char* trailingText)
{
    if (!std::isnan(value))
        fValue = std::fmax(0, std::fmin(value, std::fmax(0, fMax)));
    if (text)
        fText = text;
    if (trailingText)
        fTrailingText = trailingText;
    Invalidate();
}

void BStatusBar::Update(float delta, const char* text, const char* trailingText)
{
    SetTo(std::isnan(delta) ? NAN : fValue + delta, text, trailingText);
}

// The maximum, the bar's colour and its height survive a reset.
void BStatusBar::Reset(const char* label, const char* trailingLabel)
{
    fLabel = label ? label : "";
    fTrailingLabel = trailingLabel ? trailingLabel : "";
    fText.clear();
    fTrailingText.clear();
    fValue = 0;
    Invalidate();
}

float BStatusBar::CurrentValue() const
{
    return fValue;
}
float BStatusBar::MaxValue() const
{
    return fMax;
}
const char* BStatusBar::Label() const
{
    return fLabel.c_str();
}
const char* BStatusBar::TrailingLabel() const
{
    return fTrailingLabel.c_str();
}
const char* BStatusBar::Text() const
{
    return fText.c_str();
}
const char* BStatusBar::TrailingText() const
{
    return fTrailingText.c_str();
}

float BStatusBar::TextLineHeight() const
{
    return kit::look::LineHeight(this);
}

BRect BStatusBar::BarFrame() const
{
    BRect bounds = Bounds();
    // In a view too short for both, the bar moves up over the text: with a 15-pixel line and
    // bounds 0 to 20, top is min(17, 20 - 16 + 1) = 5.
    float top = std::fmin(bounds.top + TextLineHeight() + kTextGap, bounds.bottom - fBarHeight + 1);
    top = std::fmax(bounds.top, top);
    return BRect(bounds.left, top, bounds.right, std::fmin(bounds.bottom, top + fBarHeight - 1));
}

float BStatusBar::FillWidth(BRect inside) const
{
    if (fMax <= 0 || fValue <= 0)
        return 0;
    float share = std::fmin(fValue / fMax, 1.0f);
    // Width() + 1 counts the pixel columns: 100 columns at a value of 25 out of 100 fill 25.
    return std::round((inside.Width() + 1) * share);
}

void BStatusBar::DrawTexts()
{
    BRect bounds = Bounds();
    font_height fh;
    GetFontHeight(&fh);
    float baseline = bounds.top + std::ceil(fh.ascent);
    std::string left = fLabel.empty() ? fText : fText.empty() ? fLabel : fLabel + " " + fText;
    std::string right = fTrailingLabel.empty()  ? fTrailingText
                        : fTrailingText.empty() ? fTrailingLabel
                                                : fTrailingText + " " + fTrailingLabel;
    SetHighColor(kit::look::Text());
    if (!left.empty())
        DrawString(left.c_str(), BPoint(bounds.left, baseline));
    if (!right.empty())
        DrawString(right.c_str(), BPoint(bounds.right + 1 - std::ceil(StringWidth(right.c_str())), baseline));
}

void BStatusBar::Draw(BRect)
{
    // The texts come first, so that a bar moved up in a short view covers them.
    DrawTexts();
    BRect bar = BarFrame();
    kit::look::DrawSunkenField(this, bar, kit::look::FieldBackground(), true, false);
    BRect inside = bar.InsetByCopy(2, 2);
    if (!inside.IsValid())
        return;
    float fill = FillWidth(inside);
    if (fill > 0) {
        SetHighColor(fBarColor);
        FillRect(BRect(inside.left, inside.top, inside.left + fill - 1, inside.bottom));
    }
}
