/*
 * Keeps a menu's items, links submenus to the items that open them, and does the layout, hit
 * testing, highlighting and drawing. The links go both ways: an item knows its menu and submenu,
 * and a submenu knows its superitem, so adding and removing must set or clear both sides.
 * LayoutItems gives the items their frames, which ItemIndexAt and redrawing of changed items then
 * rely on. fHighlighted is an index into the items, with -1 for none, and fTracker is set while
 * the menu is open.
 */
#include "Menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "InterfaceDefs.h"
#include "MenuItem.h"
#include "MenuMetrics.h"
#include "MenuTracker.h"
#include "Message.h"
#include "Window.h"
#include "WidgetLook.h"

using namespace kit::menu;

BMenu::BMenu(const char* name, menu_layout layout)
    : BView(BRect(0, 0, 10, 10), name, B_FOLLOW_NONE, B_WILL_DRAW),
      fSuperitem(nullptr),
      fLayout(layout),
      fEnabled(true),
      fRadioMode(false),
      fLabelFromMarked(false),
      fHighlighted(-1),
      fWidth(0),
      fHeight(0),
      fMarkWidth(kMarkColumn),
      fShortcutWidth(0),
      fArrowWidth(0),
      fTracker(nullptr)
{
    SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
    SetLowColor(ui_color(B_MENU_BACKGROUND_COLOR));
}

BMenu::~BMenu()
{
    // An open menu has its tracking cancelled before its items go away.
    if (kit::MenuTracker* tracker = fTracker)
        tracker->Cancel();
    std::vector<BMenuItem*> items;
    // The items are moved out first, so the menu is already empty while they are deleted one by
    // one.
    items.swap(fItems);
    for (BMenuItem* item : items) {
        item->SetMenu(nullptr);
        delete item;
    }
    // The item that opened this menu may outlive it and must not keep a pointer to it.
    if (fSuperitem && fSuperitem->fSubmenu == this)
        fSuperitem->fSubmenu = nullptr;
}

// --- items --------------------------------------------------------------------

bool BMenu::AddItem(BMenuItem* item)
{
    return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
    // An item belongs to one menu at a time, so one that already has a menu is refused and must be
    // removed there first.
    if (item == nullptr || item->Menu() != nullptr || index < 0 || index > CountItems())
        return false;
    fItems.insert(fItems.begin() + index, item);
    item->SetMenu(this);
    return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
    return AddItem(submenu, CountItems());
}

bool BMenu::AddItem(BMenu* submenu, int32 index)
{
    // A submenu can hang from one item only.
    if (submenu == nullptr || submenu->fSuperitem != nullptr)
        return false;
    BMenuItem* item = new BMenuItem(submenu);
    if (AddItem(item, index))
        return true;
    // Adding failed, for instance because of a bad index. Both links are cut before the item is
    // deleted, so the submenu stays whole and remains the caller's.
    item->fSubmenu = nullptr;
    submenu->fSuperitem = nullptr;
    delete item;
    return false;
}

bool BMenu::AddSeparatorItem()
{
    return AddItem(new BSeparatorItem());
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    BMenuItem* item = fItems[index];
    fItems.erase(fItems.begin() + index);
    item->SetMenu(nullptr);
    // Keeps the highlight on the same item: with 4 highlighted, removing 2 makes it 3. Removing
    // the highlighted item itself leaves none.
    if (fHighlighted == index)
        fHighlighted = -1;
    else if (fHighlighted > index)
        fHighlighted--;
    return item;
}

bool BMenu::RemoveItem(BMenuItem* item)
{
    return RemoveItem(IndexOf(item)) != nullptr;
}

// The item that held the submenu goes; the submenu is the caller's again.
bool BMenu::RemoveItem(BMenu* submenu)
{
    BMenuItem* item = RemoveItem(IndexOf(submenu));
    if (!item)
        return false;
    item->fSubmenu = nullptr;
    submenu->fSuperitem = nullptr;
    delete item;
    return true;
}

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
    if (index < 0 || count < 0 || index + count > CountItems())
        return false;
    for (int32 i = 0; i < count; i++) {
        // Later items move up, so the index stays the same. Without deleteItems the caller must
        // already hold the pointers, as they are not returned.
        BMenuItem* item = RemoveItem(index);
        if (deleteItems)
            delete item;
    }
    return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
    return index >= 0 && index < CountItems() ? fItems[index] : nullptr;
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
    BMenuItem* item = ItemAt(index);
    return item ? item->Submenu() : nullptr;
}

int32 BMenu::CountItems() const
{
    return (int32)fItems.size();
}

int32 BMenu::IndexOf(const BMenuItem* item) const
{
    auto found = std::find(fItems.begin(), fItems.end(), item);
    return found == fItems.end() ? -1 : (int32)(found - fItems.begin());
}

int32 BMenu::IndexOf(const BMenu* submenu) const
{
    for (int32 i = 0; i < CountItems(); i++)
        if (fItems[i]->Submenu() == submenu)
            return i;
    return -1;
}

BMenuItem* BMenu::FindItem(const char* label) const
{
    if (label == nullptr)
        return nullptr;
    // Searches depth first: an item comes before its submenu, and that whole submenu before the
    // next item. The first match wins when labels repeat.
    for (BMenuItem* item : fItems) {
        if (std::strcmp(item->Label(), label) == 0)
            return item;
        if (item->Submenu())
            if (BMenuItem* found = item->Submenu()->FindItem(label))
                return found;
    }
    return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
    for (BMenuItem* item : fItems) {
        // Items without a message are skipped, so a search for command 0 doesn't match them by
        // accident.
        if (item->Message() && item->Command() == command)
            return item;
        if (item->Submenu())
            if (BMenuItem* found = item->Submenu()->FindItem(command))
                return found;
    }
    return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
    return ItemAt(FindMarkedIndex());
}

int32 BMenu::FindMarkedIndex() const
{
    for (int32 i = 0; i < CountItems(); i++)
        if (fItems[i]->IsMarked())
            return i;
    return -1;
}

// Goes on after a failure, so the other items still get the target; the last error is the one
// returned.
status_t BMenu::SetTargetForItems(BHandler* target)
{
    status_t result = B_OK;
    for (BMenuItem* item : fItems)
        if (status_t status = item->SetTarget(target, nullptr); status != B_OK)
            result = status;
    return result;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
    status_t result = B_OK;
    for (BMenuItem* item : fItems)
        if (status_t status = item->SetTarget(messenger); status != B_OK)
            result = status;
    return result;
}

// --- settings -------------------------------------------------------------------

void BMenu::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    // Whether this menu is enabled can show in the item that opens it, so that item is redrawn in
    // the parent menu.
    if (fSuperitem && fSuperitem->Menu())
        fSuperitem->Menu()->ItemChanged(fSuperitem);
}

bool BMenu::IsEnabled() const
{
    return fEnabled;
}
void BMenu::SetRadioMode(bool on)
{
    fRadioMode = on;
}
bool BMenu::IsRadioMode() const
{
    return fRadioMode;
}
void BMenu::SetLabelFromMarked(bool on)
{
    fLabelFromMarked = on;
}
bool BMenu::IsLabelFromMarked() const
{
    return fLabelFromMarked;
}
BMenu* BMenu::Supermenu() const
{
    return fSuperitem ? fSuperitem->Menu() : nullptr;
}
BMenuItem* BMenu::Superitem() const
{
    return fSuperitem;
}
menu_layout BMenu::Layout() const
{
    return fLayout;
}
int32 BMenu::HighlightedIndex() const
{
    return fHighlighted;
}
bool BMenu::IsOpen() const
{
    return fTracker != nullptr;
}

void BMenu::MarkChosen(BMenuItem* item)
{
    // Marks the chosen item and unmarks its siblings. This comes before the label step, which
    // requires the item to be marked; outside radio mode the label follows only an item that
    // already is.
    if (fRadioMode)
        for (BMenuItem* each : fItems)
            each->SetMarked(each == item);
    if (fLabelFromMarked && fSuperitem && item && item->IsMarked())
        fSuperitem->SetLabel(item->Label());
}

// An item changed while its menu may be open on the screen: draw it again there.
void BMenu::ItemChanged(BMenuItem* item)
{
    if (!Window() || IndexOf(item) < 0)
        return;
    // The view may be touched only with its looper locked. If the lock can't be had, the redraw is
    // skipped.
    if (LockLooper()) {
        Invalidate(item->Frame());
        UnlockLooper();
    }
}

// --- layout and drawing ------------------------------------------------------------

void BMenu::LayoutItems()
{
    float widest = 0, shortcuts = 0;
    bool submenus = false;
    // The first pass finds sizes that the items share: the widest content, the widest shortcut and
    // whether an arrow column is needed. Columns that no item uses get width 0.
    for (BMenuItem* item : fItems) {
        float width, height;
        item->GetContentSize(&width, &height);
        widest = std::fmax(widest, width);
        std::string shortcut = item->ShortcutText();
        if (!shortcut.empty())
            shortcuts = std::fmax(shortcuts, std::ceil(StringWidth(shortcut.c_str())));
        submenus |= item->Submenu() != nullptr;
    }
    fShortcutWidth = shortcuts > 0 ? kShortcutGap + shortcuts : 0;
    fArrowWidth = submenus ? kArrowColumn : 0;
    if (fLayout == B_ITEMS_IN_ROW) {
        float x = kBorder;
        float height = 0;
        for (BMenuItem* item : fItems) {
            float width, h;
            item->GetContentSize(&width, &h);
            // In a row each item is as wide as its own content plus the mark column and gap, and
            // the next starts right after it.
            item->fFrame = BRect(x, kBorder, x + width + kMarkColumn + kRowItemGap - 1, kBorder + h - 1);
            x += width + kMarkColumn + kRowItemGap;
            height = std::fmax(height, h);
        }
        // Sizes are stored as BRect measures them, one less than the number of pixels.
        fWidth = x + kBorder - 1;
        fHeight = 2 * kBorder + height - 1;
        return;
    }
    float width =
        std::fmax(kMinimumWidth, 2 * kBorder + kMarkColumn + widest + fShortcutWidth + fArrowWidth + kRightPadding);
    float y = kBorder + kVerticalInset;
    for (BMenuItem* item : fItems) {
        float w, height;
        item->GetContentSize(&w, &height);
        // In a column the items share the same left and right edges, so the highlight and a click
        // cover the full width. Edges are inclusive: an item 18 high at y = 10 ends at 27 and the
        // next starts at 28.
        item->fFrame = BRect(kBorder, y, width - 1 - kBorder, y + height - 1);
        y += height;
    }
    fWidth = width - 1;
    fHeight = y + kVerticalInset + kBorder - 1;
}

// Reports the result of the last LayoutItems, and is of no use before the first one.
BRect BMenu::LaidOutFrame() const
{
    return BRect(0, 0, fWidth, fHeight);
}

void BMenu::GetPreferredSize(float* width, float* height)
{
    // Lays out afresh, so the call also updates the item frames. Either pointer may be null.
    LayoutItems();
    if (width)
        *width = fWidth;
    if (height)
        *height = fHeight;
}

// Uses the frames from the last layout; a point on the border or in the padding gives -1.
int32 BMenu::ItemIndexAt(BPoint where) const
{
    for (int32 i = 0; i < CountItems(); i++)
        if (fItems[i]->Frame().Contains(where))
            return i;
    return -1;
}

bool BMenu::IsItemSelectable(int32 index) const
{
    BMenuItem* item = ItemAt(index);
    return item && item->IsEnabled() && dynamic_cast<BSeparatorItem*>(item) == nullptr;
}

// The next item that can be chosen, `step` (1 or -1) at a time, going round; from -1
// the first (or the last) one.
int32 BMenu::NextSelectable(int32 from, int32 step) const
{
    int32 count = CountItems();
    for (int32 tried = 1; tried <= count; tried++) {
        // Adding count before the second % keeps the index from going negative: with 5 items, from
        // 0 with step -1 gives (-1 + 5) % 5 = 4. The last try comes back to `from`, so a lone
        // selectable item is its own successor, and -1 means none can be chosen.
        int32 index =
            from < 0 ? (step > 0 ? tried - 1 : count - tried) : ((from + step * tried) % count + count) % count;
        if (IsItemSelectable(index))
            return index;
    }
    return -1;
}

void BMenu::SetHighlighted(int32 index)
{
    if (index == fHighlighted)
        return;
    int32 old = fHighlighted;
    fHighlighted = index;
    // Both flags are changed before either item is drawn. An index of -1 finds no item, so passing
    // it just clears the highlight.
    if (BMenuItem* item = ItemAt(old))
        item->fSelected = false;
    if (BMenuItem* item = ItemAt(index))
        item->fSelected = true;
    DrawItemAt(old);
    DrawItemAt(index);
    if (Window())
        Flush();
}

void BMenu::DrawItemAt(int32 index)
{
    BMenuItem* item = ItemAt(index);
    // Draws straight away and not through Invalidate; without a window there is nothing to draw
    // on.
    if (item && Window())
        item->Draw();
}

void BMenu::AttachedToWindow()
{
    BView::AttachedToWindow();
}

void BMenu::Draw(BRect)
{
    BRect bounds = Bounds();
    SetHighColor(kit::look::DarkShadow());
    StrokeRect(bounds);
    // A light line inside the left and top edges gives the raised look. The items are drawn after
    // the frame.
    SetHighColor(kit::look::Shine());
    StrokeLine(BPoint(bounds.left + 1, bounds.bottom - 1), BPoint(bounds.left + 1, bounds.top + 1));
    StrokeLine(BPoint(bounds.left + 1, bounds.top + 1), BPoint(bounds.right - 1, bounds.top + 1));
    for (BMenuItem* item : fItems)
        item->Draw();
}
