// MenuWindow: the pop-up window an open menu (or submenu) lives in while the user
// works it. It draws the menu like any window draws its views, but hands the
// pointer and the keys to the MenuTracker that runs the menu, which decides for
// every open level at once. The menu view is the program's: the window gives it
// back (RemoveChild) before it goes, however it goes. A close request from the
// desktop closes the whole menu, as Escape does.
#pragma once

#include "Window.h"

class BMenu;

namespace kit {

class MenuTracker;

class MenuWindow : public BWindow {
public:
    MenuWindow(MenuTracker* tracker, BMenu* menu, BRect frame);
    virtual ~MenuWindow();

    virtual void DispatchMessage(BMessage* message, BHandler* handler);
    virtual bool QuitRequested();

    // With the window locked: takes the menu out of the window.
    void ReleaseMenu();

private:
    MenuTracker* fTracker;
    BMenu* fMenu;
};

}  // namespace kit
