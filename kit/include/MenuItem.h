// BMenuItem: one entry of a menu: a label and a message sent to the item's target
// when the user chooses it, or a submenu. It may show a shortcut (the command key,
// Ctrl, with a character and further modifiers; only shown, the window's own
// shortcuts do the work), be marked with a check, and be disabled. An item whose
// submenu is disabled is disabled too.
//
// The item owns its message (BInvoker) and its submenu. Invoke sends a copy of the
// message with "when" (int64), "source" (pointer to the item) and "index" (int32,
// the item's place in its menu). BSeparatorItem is a line between groups; it is
// never enabled or chosen.
#pragma once

#include <string>

#include "GraphicsDefs.h"
#include "Invoker.h"
#include "Rect.h"

class BMenu;

namespace kit {
class MenuTracker;
}

class BMenuItem : public BInvoker {
public:
    BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
    explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
    virtual ~BMenuItem();

    virtual void SetLabel(const char* label);
    const char* Label() const;
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;
    virtual void SetMarked(bool marked);
    bool IsMarked() const;
    virtual void SetShortcut(char shortcut, uint32 modifiers);
    char Shortcut(uint32* modifiers = nullptr) const;
    // The shortcut as shown, "Ctrl+S"; empty without one.
    std::string ShortcutText() const;

    BMenu* Submenu() const;
    BMenu* Menu() const;
    BRect Frame() const;  // in the menu's coordinates, once laid out

    virtual status_t Invoke(BMessage* message = nullptr);

protected:
    virtual void GetContentSize(float* width, float* height);
    virtual void DrawContent();
    virtual void Draw();
    virtual void Highlight(bool highlighted);
    bool IsSelected() const;
    BPoint ContentLocation() const;

private:
    friend class BMenu;
    friend class BSeparatorItem;
    friend class kit::MenuTracker;

    void SetMenu(BMenu* menu);
    void DrawMark(BRect frame, rgb_color color);
    void DrawSubmenuArrow(BRect frame, rgb_color color);

    std::string fLabel;
    BMenu* fSubmenu;
    BMenu* fMenu;
    char fShortcut;
    uint32 fModifiers;
    bool fMarked;
    bool fEnabled;
    bool fSelected;
    BRect fFrame;
};

class BSeparatorItem : public BMenuItem {
public:
    BSeparatorItem();
    virtual ~BSeparatorItem();

    virtual void SetEnabled(bool enabled);  // stays disabled

protected:
    virtual void GetContentSize(float* width, float* height);
    virtual void Draw();
};
