/*
 * Keeps the state and measurements of one list row, and draws the text kind of row. Update must
 * run with the owner's font before a row is placed or drawn, because it sets the height, the width
 * and the text baseline. The setters only store values; redrawing and laying out again are left to
 * the owner.
 */
#include "ListItem.h"

#include <cmath>

#include "Font.h"
#include "View.h"
#include "WidgetLook.h"

namespace {

const float kIndentPerLevel = 10;
const float kTextInset = 4;
const float kRowPadding = 4;  // pixels above and below a line of text, together

}  // namespace

// --- BListItem ----------------------------------------------------------------

BListItem::BListItem(uint32 outlineLevel, bool expanded)
    : fWidth(0), fHeight(0), fLevel(outlineLevel), fSelected(false), fEnabled(true), fExpanded(expanded)
{
}

BListItem::~BListItem() {}

float BListItem::Height() const
{
    return fHeight;
}
float BListItem::Width() const
{
    return fWidth;
}
void BListItem::SetHeight(float height)
{
    fHeight = height;
}
void BListItem::SetWidth(float width)
{
    fWidth = width;
}
bool BListItem::IsSelected() const
{
    return fSelected;
}
void BListItem::Select()
{
    fSelected = true;
}
void BListItem::Deselect()
{
    fSelected = false;
}
void BListItem::SetEnabled(bool enabled)
{
    fEnabled = enabled;
}
bool BListItem::IsEnabled() const
{
    return fEnabled;
}
bool BListItem::IsExpanded() const
{
    return fExpanded;
}
void BListItem::SetExpanded(bool expanded)
{
    fExpanded = expanded;
}
uint32 BListItem::OutlineLevel() const
{
    return fLevel;
}

void BListItem::Update(BView* owner, const BFont* font)
{
    font_height fh;
    font->GetHeight(&fh);
    SetWidth(owner->Bounds().Width() + 1);
    SetHeight(std::ceil(fh.ascent + fh.descent + fh.leading) + kRowPadding);
}

// --- BStringItem ----------------------------------------------------------------

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
    : BListItem(outlineLevel, expanded), fText(text ? text : ""), fBaseline(0)
{
}

BStringItem::~BStringItem() {}

void BStringItem::SetText(const char* text)
{
    // The measured width stays as it was until Update runs again.
    fText = text ? text : "";
}
const char* BStringItem::Text() const
{
    return fText.c_str();
}

void BStringItem::Update(BView* owner, const BFont* font)
{
    BListItem::Update(owner, font);
    font_height fh;
    font->GetHeight(&fh);
    // Half of the padding lies above the text, so an ascent of 11.2 puts the baseline 2 + 12 = 14
    // below the row's top.
    fBaseline = kRowPadding / 2 + std::ceil(fh.ascent);
    // Replaces the owner's width set by the base class with the text's own. Text 50.3 wide at
    // level 2 needs 51 + 8 + 20 = 79.
    SetWidth(std::ceil(font->StringWidth(fText.c_str())) + 2 * kTextInset + OutlineLevel() * kIndentPerLevel);
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
    bool focused = owner->IsFocus();
    // An unselected row is filled only on a complete redraw; otherwise the text goes over what is
    // already there.
    if (IsSelected() || complete) {
        rgb_color background = owner->ViewColor();
        if (IsSelected())
            background = focused ? kit::look::Selection() : kit::look::InactiveSelection();
        owner->SetHighColor(background);
        owner->FillRect(frame);
    }
    rgb_color text = kit::look::Text();
    // Disabled is tested first, so a disabled row keeps its dim text even while selected.
    if (!IsEnabled())
        text = kit::look::DisabledText();
    else if (IsSelected() && focused)
        text = kit::look::SelectedText();
    owner->SetHighColor(text);
    float x = frame.left + kTextInset + OutlineLevel() * kIndentPerLevel;
    owner->DrawString(fText.c_str(), BPoint(x, frame.top + fBaseline));
}
