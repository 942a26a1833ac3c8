/*
 * Draws one row of the list and works out its height. Update must run before DrawItem, because it
 * sets the baseline that the text is placed on. DrawItem then paints the background, the icon and
 * the name, and for files the size and date, at offsets from the row's left edge. The columns are
 * held by pointer: a new layout shows at the next drawing without touching the items, and the
 * columns must outlive them.
 */
#include "FileItem.h"

#include <cmath>
#include <string>
#include <vector>

#include "Font.h"
#include "View.h"
#include "WidgetLook.h"

namespace kit {

namespace {

const float kRowPadding = 6;
const float kIconSize = 14;

}  // namespace

FileItem::FileItem(const DirectoryEntry& entry, const FileColumns* columns)
    : fEntry(entry), fColumns(columns), fBaseline(0)
{
}

void FileItem::Update(BView* owner, const BFont* font)
{
    font_height fh;
    font->GetHeight(&fh);
    SetWidth(owner->Bounds().Width() + 1);
    // With ascent 9.3, descent 2.4 and leading 0.5 the height is 13 + 6 = 19, and the baseline
    // lies 3 + 10 = 13 below the row's top.
    SetHeight(std::ceil(fh.ascent + fh.descent + fh.leading) + kRowPadding);
    fBaseline = kRowPadding / 2 + std::ceil(fh.ascent);
}

void FileItem::DrawIcon(BView* owner, BRect box)
{
    if (fEntry.isDirectory) {
        BRect tab(box.left, box.top + 1, box.left + 5, box.top + 3);
        BRect body(box.left, box.top + 3, box.right, box.bottom - 1);
        owner->SetHighColor(make_color(214, 170, 60));
        owner->FillRect(tab);
        owner->SetHighColor(make_color(240, 200, 90));
        owner->FillRect(body);
        owner->SetHighColor(make_color(150, 110, 30));
        owner->StrokeRect(body);
        return;
    }
    BRect page(box.left + 2, box.top, box.right - 2, box.bottom);
    owner->SetHighColor(make_color(255, 255, 255));
    owner->FillRect(page);
    owner->SetHighColor(make_color(120, 120, 120));
    owner->StrokeRect(page);
    owner->SetHighColor(make_color(170, 170, 170));
    // In a box 14 high this draws three lines, 4, 7 and 10 below the top; the next, at 13, would
    // touch the border.
    for (float y = page.top + 4; y < page.bottom - 1; y += 3)
        owner->StrokeLine(BPoint(page.left + 2, y), BPoint(page.right - 2, y));
}

void FileItem::DrawItem(BView* owner, BRect frame, bool complete)
{
    bool focused = owner->IsFocus();
    // An unselected row is filled only on a complete redraw; otherwise the icon and text go over
    // what is already there.
    if (IsSelected() || complete) {
        rgb_color background = owner->ViewColor();
        if (IsSelected())
            background = focused ? look::Selection() : look::InactiveSelection();
        owner->SetHighColor(background);
        owner->FillRect(frame);
    }
    float middle = std::floor((frame.top + frame.bottom) / 2);
    DrawIcon(owner, BRect(frame.left + 5, middle - kIconSize / 2, frame.left + 5 + kIconSize, middle + kIconSize / 2));
    owner->SetHighColor(IsSelected() && focused ? look::SelectedText() : look::Text());
    float baseline = frame.top + fBaseline;

    BFont font;
    owner->GetFont(&font);
    // A folder's name may run on over its empty size and date columns, while a file's name stops
    // 60 before the size column's right edge. For a width of 500, sizeRight is 360 and a file's
    // name gets 360 - 60 - 24 = 276.
    float nameRoom = (fEntry.isDirectory ? frame.right - 4 : fColumns->sizeRight - 60) - fColumns->nameLeft;
    // The four extra bytes leave room for a three-byte UTF-8 ellipsis and the closing NUL.
    std::vector<char> shown(fEntry.name.size() + 4);
    // The lower bound of 10 keeps the width positive when the panel is very narrow.
    font.TruncateString(fEntry.name.c_str(), B_TRUNCATE_MIDDLE, std::fmax(10, nameRoom), shown.data());
    owner->DrawString(shown.data(), BPoint(frame.left + fColumns->nameLeft, baseline));
    if (fEntry.isDirectory)
        return;
    std::string size = DirectoryModel::SizeText(fEntry);
    owner->DrawString(size.c_str(),
                      BPoint(frame.left + fColumns->sizeRight - std::ceil(font.StringWidth(size.c_str())), baseline));
    std::string date = DirectoryModel::DateText(fEntry.modified);
    owner->DrawString(date.c_str(), BPoint(frame.left + fColumns->dateLeft, baseline));
}

}  // namespace kit
