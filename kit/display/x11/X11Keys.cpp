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

// Where a key sits, as a USB HID usage, by its Linux input code (an X server's
// keycode less 8 under evdev): the same numbers the sdl display reports, so that
// bindings made on the physical key hold on either backend.
const uint8 kUsageByInputCode[] = {
    0,    0x29, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x2D, 0x2E, 0x2A, 0x2B,  // 0-15
    0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18, 0x0C, 0x12, 0x13, 0x2F, 0x30, 0x28, 0xE0, 0x04, 0x16,  // 16-31
    0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F, 0x33, 0x34, 0x35, 0xE1, 0x31, 0x1D, 0x1B, 0x06, 0x19,  // 32-47
    0x05, 0x11, 0x10, 0x36, 0x37, 0x38, 0xE5, 0x55, 0xE2, 0x2C, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E,  // 48-63
    0x3F, 0x40, 0x41, 0x42, 0x43, 0x53, 0x47, 0x5F, 0x60, 0x61, 0x56, 0x5C, 0x5D, 0x5E, 0x57, 0x59,  // 64-79
    0x5A, 0x5B, 0x62, 0x63, 0,    0,    0x64, 0x44, 0x45, 0,    0,    0,    0,    0,    0,    0,     // 80-95
    0x58, 0xE4, 0x54, 0x46, 0xE6, 0,    0x4A, 0x52, 0x4B, 0x50, 0x4F, 0x4D, 0x51, 0x4E, 0x49, 0x4C,  // 96-111
    0,    0,    0,    0,    0,    0,    0,    0x48, 0,    0,    0,    0,    0,    0xE3, 0xE7, 0x65,  // 112-127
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
    unsigned int inputCode = keycode - 8;
    if (keycode < 8 || inputCode >= sizeof(kUsageByInputCode) || kUsageByInputCode[inputCode] == 0)
        return 0;
    return 0x100 + (int32)kUsageByInputCode[inputCode];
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

// Control is the command key and the logo key the control key, as on the sdl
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
