// BMenu: a list of menu items (BMenuItem), some of which may lead to submenus. A
// menu is a view, but it is not added to a window by the program: while it is open
// it lives in a window of its own above every other (a pop-up window), and the
// kit tracks the pointer and the keys there until the user chooses an item or
// closes the menu. BPopUpMenu::Go opens one; BMenuField opens its menu.
//
// An open menu shows each item's label, a check mark for marked items, the
// shortcut right-aligned ("Ctrl+S"), an arrow for items with a submenu, and greys
// the disabled ones. Hovering over (or the right arrow on) a submenu's item opens
// the submenu beside it; the up and down arrows move between items, Enter chooses,
// the left arrow closes a submenu and Escape closes the menu.
//
// In radio mode choosing an item marks it and unmarks the others. A menu whose label
// follows the marked item (SetLabelFromMarked) lets its superitem (or menu field)
// show the marked item's label.
//
// Ownership: the menu owns its items; an item owns its submenu. Deleting a menu
// deletes its items and their submenus; a menu that is open closes first. Items may
// be changed while the menu is closed, from the thread that uses the menu.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "Messenger.h"
#include "View.h"

class BMenuItem;
class BPopUpMenu;

namespace kit {
class MenuTracker;
class MenuWindow;
}  // namespace kit

enum menu_layout { B_ITEMS_IN_ROW = 0, B_ITEMS_IN_COLUMN, B_ITEMS_IN_MATRIX };

class BMenu : public BView {
public:
    explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
    virtual ~BMenu();

    virtual void Draw(BRect updateRect);
    virtual void AttachedToWindow();
    virtual void GetPreferredSize(float* width, float* height);

    // Items: the menu takes each over; RemoveItem hands it back.
    bool AddItem(BMenuItem* item);
    bool AddItem(BMenuItem* item, int32 index);
    bool AddItem(BMenu* submenu);
    bool AddItem(BMenu* submenu, int32 index);
    bool AddSeparatorItem();
    bool RemoveItem(BMenuItem* item);
    BMenuItem* RemoveItem(int32 index);
    bool RemoveItem(BMenu* submenu);
    bool RemoveItems(int32 index, int32 count, bool deleteItems = false);

    BMenuItem* ItemAt(int32 index) const;
    BMenu* SubmenuAt(int32 index) const;
    int32 CountItems() const;
    int32 IndexOf(const BMenuItem* item) const;
    int32 IndexOf(const BMenu* submenu) const;
    BMenuItem* FindItem(const char* label) const;  // also in submenus
    BMenuItem* FindItem(uint32 command) const;     // also in submenus
    BMenuItem* FindMarked() const;
    int32 FindMarkedIndex() const;

    virtual status_t SetTargetForItems(BHandler* target);
    virtual status_t SetTargetForItems(BMessenger messenger);

    // A disabled menu shows its superitem disabled and does not open.
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;
    virtual void SetRadioMode(bool on);
    bool IsRadioMode() const;
    virtual void SetLabelFromMarked(bool on);
    bool IsLabelFromMarked() const;

    BMenu* Supermenu() const;
    BMenuItem* Superitem() const;
    menu_layout Layout() const;

    // While the menu is open: the index of the highlighted item, or -1.
    int32 HighlightedIndex() const;

private:
    friend class BMenuItem;
    friend class BPopUpMenu;
    friend class BMenuField;
    friend class kit::MenuTracker;
    friend class kit::MenuWindow;

    // Works out every item's frame and the menu's size (frame units).
    void LayoutItems();
    BRect LaidOutFrame() const;
    int32 ItemIndexAt(BPoint where) const;
    bool IsItemSelectable(int32 index) const;
    int32 NextSelectable(int32 from, int32 step) const;
    void SetHighlighted(int32 index);
    void DrawItemAt(int32 index);
    // Marks `item` as the one chosen in radio mode, and updates a label that follows it.
    void MarkChosen(BMenuItem* item);
    void ItemChanged(BMenuItem* item);
    bool IsOpen() const;

    std::vector<BMenuItem*> fItems;
    BMenuItem* fSuperitem;
    menu_layout fLayout;
    bool fEnabled;
    bool fRadioMode;
    bool fLabelFromMarked;
    int32 fHighlighted;
    float fWidth, fHeight;                    // laid out size, frame units
    float fMarkWidth;                         // room for the check mark at the left
    float fShortcutWidth;                     // room for the widest shortcut at the right
    float fArrowWidth;                        // room for the submenu arrow
    std::atomic<kit::MenuTracker*> fTracker;  // the tracking that has this menu open, if any
};
