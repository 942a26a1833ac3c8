// BPopUpMenu: a menu opened at a point of the screen with Go, as a context menu.
//
// Go(where, deliversMessage, openAnyway, clickToOpen, asynchronous) opens the menu
// with its top-left corner at `where` (screen coordinates), moved as needed to lie
// on the screen:
//  - openAnyway: open even when no mouse button is held (as from the keyboard);
//    without it, Go returns nullptr at once when the buttons are already up.
//  - The menu follows the held button and chooses the item under the pointer when
//    it is released. Releasing it on no item closes the menu, except inside the
//    click-to-open rectangle (screen coordinates), which leaves the menu open (as a
//    plain click does); an open menu then works with clicks and keys.
//  - deliversMessage: the chosen item's message is sent to its target (Invoke).
//  - Synchronous (the default): Go returns the chosen item, or nullptr. It must not be
//    called on a thread that the menu's window would need.
//  - Asynchronous: Go returns nullptr at once and the menu runs on a thread of its own;
//    the chosen item is only delivered through its message. With AsyncAutoDestruct
//    the menu deletes itself when it closes.
// Go on a menu that is open already returns nullptr. Deleting the menu while it is open
// closes it first, choosing nothing.
#pragma once

#include <atomic>
#include <memory>

#include "Menu.h"

class BPopUpMenu : public BMenu {
public:
    explicit BPopUpMenu(const char* title, bool radioMode = true, bool labelFromMarked = true,
                        menu_layout layout = B_ITEMS_IN_COLUMN);
    virtual ~BPopUpMenu();

    BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false, bool asynchronous = false);
    BMenuItem* Go(BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen, bool asynchronous = false);
    BMenuItem* Go(BPoint where, bool deliversMessage, bool openAnyway, BRect* clickToOpen, bool asynchronous = false);

    void SetAsyncAutoDestruct(bool on);
    bool AsyncAutoDestruct() const;

private:
    struct AsyncRun;

    BMenuItem* Start(BPoint where, bool deliversMessage, bool openAnyway, const BRect* clickToOpen, bool asynchronous);
    void FinishAsync();

    std::unique_ptr<AsyncRun> fAsync;
    bool fAutoDestruct;
    std::atomic<bool> fDestroying;
};
