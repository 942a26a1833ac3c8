// The keys of an image window, in one table that the window and its view read:
// the window adds the command-key shortcuts that the kit does not already give
// every window, the view acts on the plain keys and on the keys bound by their
// key code, and the view's context menu shows a shortcut beside the item that
// sends the same command to the same target. Keys are matched on the character
// typed, except those with a key code, which hold whatever the keyboard layout.
#pragma once

#include "SupportDefs.h"

class BWindow;

// The view's own actions, which no message carries.
enum : uint32 {
    KEY_CONTEXT_MENU = 'kcmn',
    KEY_SCROLL = 'kscr',
    KEY_ZOOM_IN = 'kzin',
    KEY_ZOOM_OUT = 'kzou',
    KEY_ZOOM_ONE_TO_ONE = 'kz11',
    KEY_ZOOM_TO_FIT = 'kzft',
};

// Who acts on a command. The image window passes the application's commands
// that reach it through its shortcuts on to the application.
enum class CommandTarget { Application, Window, View };

struct KeyBinding {
    char key;
    // B_COMMAND_KEY for a shortcut; 0 for a key of the view, which it takes
    // whatever else is held (Shift makes an arrow scroll a page).
    uint32 modifiers;
    uint32 command;
    CommandTarget target;
    uint32 flags;
    // The physical key (B_KEY_DOWN's "key") for a binding that ignores the
    // layout, with `key` unused; 0 to match on `key`.
    int32 keyCode;
};

enum : uint32 {
    KEY_IN_MENU = 1 << 0,   // shown in the context menu
    KEY_FROM_KIT = 1 << 1,  // a shortcut that every window has from the kit
};

// Adds the image window's own shortcuts to `window`, each sending its command to
// the window.
void AddImageWindowShortcuts(BWindow* window);

// The view's binding of `key`, or nullptr.
const KeyBinding* FindViewKey(char key);
// The binding of the physical key `keyCode` with `modifiers` held (only the
// command key counts), or nullptr.
const KeyBinding* FindKeyCodeBinding(int32 keyCode, uint32 modifiers);

// The key the context menu shows beside the item that sends `command` to
// `target`, or 0.
char MenuShortcutFor(uint32 command, CommandTarget target);
