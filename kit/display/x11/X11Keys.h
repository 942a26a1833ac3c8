// How the X keyboard's keys and modifier state read as the kit's: the key bytes of
// InterfaceDefs.h for keys that are not characters, and the modifier bits with the
// side of the key held (X's state does not tell left from right, so the backend
// keeps which modifier keys are down).
#pragma once

#include <X11/Xlib.h>

#include "SupportDefs.h"

namespace kit {

// B_UP_ARROW, B_ENTER, B_FUNCTION_KEY ... for a key that is not a character; 0 else.
uint8 x11_key_byte(KeySym keysym);
// The "key" field: B_F1_KEY... for function keys, else 0x100 + the key's number.
int32 x11_key_code(KeySym keysym, unsigned int keycode);
bool x11_is_modifier_key(KeySym keysym);

class X11ModifierKeys {
public:
    // Notes a modifier key going down or up.
    void Note(KeySym keysym, bool down);
    // The kit's modifiers for an event's state, with the sides held.
    uint32 Modifiers(unsigned int state) const;

private:
    uint32 fSides = 0;
};

}  // namespace kit
