#include "X11Keys.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "InterfaceDefs.h"

namespace kit {

namespace {

struct KeyByte {
    KeySym keysym;
    uint8 byte;
};

const KeyByte kKeyBytes[] = {
    {XK_Up, B_UP_ARROW},    {XK_Down, B_DOWN_ARROW},    {XK_Left, B_LEFT_ARROW},     {XK_Right, B_RIGHT_ARROW},
    {XK_KP_Up, B_UP_ARROW}, {XK_KP_Down, B_DOWN_ARROW}, {XK_KP_Left, B_LEFT_ARROW},  {XK_KP_Right, B_RIGHT_ARROW},
    {XK_Return, B_ENTER},   {XK_KP_Enter, B_ENTER},     {XK_Escape, B_ESCAPE},       {XK_Home, B_HOME},
    {XK_End, B_END},        {XK_Page_Up, B_PAGE_UP},    {XK_Page_Down, B_PAGE_DOWN}, {XK_BackSpace, B_BACKSPACE},
    {XK_Tab, B_TAB},        {XK_ISO_Left_Tab, B_TAB},   {XK_Delete, B_DELETE},       {XK_KP_Delete, B_DELETE},
    {XK_Insert, B_INSERT},  {XK_space, B_SPACE},
};

struct SideKey {
    KeySym keysym;
    uint32 bits;
};

const SideKey kSideKeys[] = {
    {XK_Shift_L, B_LEFT_SHIFT_KEY},      {XK_Shift_R, B_RIGHT_SHIFT_KEY}, {XK_Control_L, B_LEFT_COMMAND_KEY},
    {XK_Control_R, B_RIGHT_COMMAND_KEY}, {XK_Alt_L, B_LEFT_OPTION_KEY},   {XK_Alt_R, B_RIGHT_OPTION_KEY},
    {XK_Meta_L, B_LEFT_OPTION_KEY},      {XK_Meta_R, B_RIGHT_OPTION_KEY}, {XK_Super_L, B_LEFT_CONTROL_KEY},
    {XK_Super_R, B_RIGHT_CONTROL_KEY},
};

}  // namespace

uint8 x11_key_byte(KeySym keysym)
{
    for (const KeyByte& entry : kKeyBytes) {
        if (entry.keysym == keysym)
            return entry.byte;
    }
    return keysym >= XK_F1 && keysym <= XK_F12 ? B_FUNCTION_KEY : 0;
}

int32 x11_key_code(KeySym keysym, unsigned int keycode)
{
    if (keysym >= XK_F1 && keysym <= XK_F12)
        return B_F1_KEY + (int32)(keysym - XK_F1);
    return 0x100 + (int32)keycode;
}

bool x11_is_modifier_key(KeySym keysym)
{
    return IsModifierKey(keysym) || keysym == XK_Mode_switch || keysym == XK_ISO_Level3_Shift;
}

void X11ModifierKeys::Note(KeySym keysym, bool down)
{
    for (const SideKey& side : kSideKeys) {
        if (side.keysym != keysym)
            continue;
        if (down)
            fSides |= side.bits;
        else
            fSides &= ~side.bits;
    }
}

// Control is the command key and the logo key the control key, as on the SDL
// backend, so that shortcuts read the same on either.
uint32 X11ModifierKeys::Modifiers(unsigned int state) const
{
    uint32 out = 0;
    if (state & ShiftMask)
        out |= B_SHIFT_KEY | (fSides & (B_LEFT_SHIFT_KEY | B_RIGHT_SHIFT_KEY));
    if (state & ControlMask)
        out |= B_COMMAND_KEY | (fSides & (B_LEFT_COMMAND_KEY | B_RIGHT_COMMAND_KEY));
    if (state & Mod1Mask)
        out |= B_OPTION_KEY | (fSides & (B_LEFT_OPTION_KEY | B_RIGHT_OPTION_KEY));
    if (state & Mod4Mask)
        out |= B_CONTROL_KEY | (fSides & (B_LEFT_CONTROL_KEY | B_RIGHT_CONTROL_KEY));
    if (state & LockMask)
        out |= B_CAPS_LOCK;
    if (state & Mod2Mask)
        out |= B_NUM_LOCK;
    if (state & Mod5Mask)
        out |= B_MENU_KEY;
    // A side key held without its mask yet (the state is from before the press).
    if ((out & B_SHIFT_KEY) == 0 && (fSides & (B_LEFT_SHIFT_KEY | B_RIGHT_SHIFT_KEY)))
        out |= B_SHIFT_KEY | (fSides & (B_LEFT_SHIFT_KEY | B_RIGHT_SHIFT_KEY));
    if ((out & B_COMMAND_KEY) == 0 && (fSides & (B_LEFT_COMMAND_KEY | B_RIGHT_COMMAND_KEY)))
        out |= B_COMMAND_KEY | (fSides & (B_LEFT_COMMAND_KEY | B_RIGHT_COMMAND_KEY));
    if ((out & B_OPTION_KEY) == 0 && (fSides & (B_LEFT_OPTION_KEY | B_RIGHT_OPTION_KEY)))
        out |= B_OPTION_KEY | (fSides & (B_LEFT_OPTION_KEY | B_RIGHT_OPTION_KEY));
    return out;
}

}  // namespace kit
