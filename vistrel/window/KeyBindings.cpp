/*
 * Holds the key table and answers lookups in it by typed character, by key code and by command.
 * Rows fall into three kinds: command-key shortcuts, plain characters and key codes, and the two
 * predicates keep the first two kinds apart from the third. The lookups scan from the top and
 * return the first match, so row order decides between rows that match alike.
 */
#include "KeyBindings.h"

#include "InterfaceDefs.h"
#include "KeyCodes.h"
#include "Message.h"
#include "MessageCodes.h"
#include "Window.h"

namespace {

const CommandTarget kApp = CommandTarget::Application;
const CommandTarget kWindow = CommandTarget::Window;
const CommandTarget kView = CommandTarget::View;

// Rows that leave out the last field get a keyCode of 0 and match on the character, which is
// case-sensitive: 'f' is bound, 'F' is not.
const KeyBinding kKeyBindings[] = {
    {'?', B_COMMAND_KEY, B_ABOUT_REQUESTED, kApp, 0},
    {'I', B_COMMAND_KEY, MSG_PICTURE_INFO, kWindow, KEY_IN_MENU},
    {'O', B_COMMAND_KEY, MSG_SHOW_OPEN_PANEL, kApp, KEY_IN_MENU},
    {'S', B_COMMAND_KEY, MSG_SAVE_IMAGE, kWindow, KEY_IN_MENU},
    {'A', B_COMMAND_KEY, MSG_TOGGLE_ASK_8BIT, kApp, 0},
    {'D', B_COMMAND_KEY, MSG_TOGGLE_NO_DITHER, kApp, 0},
    {'W', B_COMMAND_KEY, B_QUIT_REQUESTED, kWindow, KEY_FROM_KIT | KEY_IN_MENU},
    {'Q', B_COMMAND_KEY, B_QUIT_REQUESTED, kApp, KEY_FROM_KIT | KEY_IN_MENU},
    {B_SPACE, 0, KEY_CONTEXT_MENU, kView, 0},
    {B_ENTER, 0, KEY_CONTEXT_MENU, kView, 0},
    {B_ESCAPE, 0, B_QUIT_REQUESTED, kWindow, 0},
    {B_LEFT_ARROW, 0, KEY_SCROLL, kView, 0},
    {B_RIGHT_ARROW, 0, KEY_SCROLL, kView, 0},
    {B_UP_ARROW, 0, KEY_SCROLL, kView, 0},
    {B_DOWN_ARROW, 0, KEY_SCROLL, kView, 0},
    {'+', 0, KEY_ZOOM_IN, kView, 0},
    {'=', 0, KEY_ZOOM_IN, kView, 0},
    {'-', 0, KEY_ZOOM_OUT, kView, 0},
    {'1', 0, KEY_ZOOM_ONE_TO_ONE, kView, 0},
    {'0', 0, KEY_ZOOM_TO_FIT, kView, 0},
    {'f', 0, MSG_TOGGLE_FULL_SCREEN, kWindow, 0},
    {'n', 0, MSG_NEXT_PICTURE, kWindow, 0},
    {'p', 0, MSG_PREVIOUS_PICTURE, kWindow, 0},
    {B_DELETE, 0, MSG_MOVE_TO_TRASH, kWindow, 0},
    {'a', 0, MSG_TOGGLE_ANIMATION, kWindow, 0},
    {'.', 0, MSG_NEXT_FRAME, kWindow, 0},
    {',', 0, MSG_PREVIOUS_FRAME, kWindow, 0},
    {0, 0, MSG_TOGGLE_FULL_SCREEN, kWindow, 0, B_F11_KEY},
    {0, B_COMMAND_KEY, MSG_TOGGLE_FIT_DEFAULT, kApp, 0, kit::kDigitZeroKey},
};

bool IsShortcut(const KeyBinding& binding)
{
    // Without the keyCode test, the Command row with key 0 would be added as a shortcut for
    // character 0.
    return (binding.modifiers & B_COMMAND_KEY) != 0 && binding.keyCode == 0;
}

bool IsCharacterKey(const KeyBinding& binding)
{
    return (binding.modifiers & B_COMMAND_KEY) == 0 && binding.keyCode == 0;
}

}  // namespace

void AddImageWindowShortcuts(BWindow* window)
{
    for (const KeyBinding& binding : kKeyBindings) {
        // The kit's own shortcuts are skipped here but stay in the table so that the menu can show
        // their keys. AddShortcut implies the Command key, hence the modifiers of 0, and the
        // window takes over the message.
        if (IsShortcut(binding) && !(binding.flags & KEY_FROM_KIT))
            window->AddShortcut(binding.key, 0, new BMessage(binding.command), window);
    }
}

const KeyBinding* FindViewKey(char key)
{
    for (const KeyBinding& binding : kKeyBindings) {
        // Rows with a key code have key 0, so a character of 0 finds nothing here. The result
        // points into the static table and must not be freed.
        if (IsCharacterKey(binding) && binding.key == key)
            return &binding;
    }
    return nullptr;
}

const KeyBinding* FindKeyCodeBinding(int32 keyCode, uint32 modifiers)
{
    for (const KeyBinding& binding : kKeyBindings) {
        // A keyCode of 0 must not match, since the character rows all carry it. Masking both sides
        // lets Shift with F11 still match, while Command with F11 finds nothing.
        if (binding.keyCode != 0 && binding.keyCode == keyCode
            && (binding.modifiers & B_COMMAND_KEY) == (modifiers & B_COMMAND_KEY))
            return &binding;
    }
    return nullptr;
}

char MenuShortcutFor(uint32 command, CommandTarget target)
{
    for (const KeyBinding& binding : kKeyBindings) {
        // The target is compared as well because B_QUIT_REQUESTED stands in the table for both the
        // window ('W') and the application ('Q'). Escape sends it too, but lacks KEY_IN_MENU and
        // is passed over.
        if ((binding.flags & KEY_IN_MENU) && binding.command == command && binding.target == target)
            return binding.key;
    }
    return 0;
}
