#include "MenuWindow.h"

#include "Menu.h"
#include "MenuTracker.h"
#include "Message.h"
#include "WindowLink.h"

namespace kit {

MenuWindow::MenuWindow(MenuTracker* tracker, BMenu* menu, BRect frame)
    : BWindow(frame, menu->Name() ? menu->Name() : "", B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
              B_POPUP_WINDOW | B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE | B_AVOID_FOCUS),
      fTracker(tracker),
      fMenu(menu)
{
}

MenuWindow::~MenuWindow()
{
    ReleaseMenu();
}

void MenuWindow::ReleaseMenu()
{
    if (fMenu && fMenu->Window() == this)
        RemoveChild(fMenu);
    fMenu = nullptr;
}

void MenuWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    switch (message->what) {
        case B_MOUSE_DOWN:
        case B_MOUSE_UP:
        case B_MOUSE_MOVED:
        case B_KEY_DOWN:
            fTracker->Post(new BMessage(*message));
            return;
        case B_KEY_UP:
        case B_MOUSE_WHEEL_CHANGED:
            return;
        case B_QUIT_REQUESTED:
            // The desktop dismisses the menu (another program took the focus): it
            // closes, choosing nothing.
            if (message->FindBool(kCloseBoxField)) {
                fTracker->Post(new BMessage(MenuTracker::kCancel));
                return;
            }
            break;
    }
    BWindow::DispatchMessage(message, handler);
}

// Only the application's quit asks a menu window to go: the menu closes with it.
bool MenuWindow::QuitRequested()
{
    ReleaseMenu();
    fTracker->Post(new BMessage(MenuTracker::kWindowGone));
    return true;
}

}  // namespace kit
