// Key codes of physical keys, for the few bindings that must hold whatever the
// keyboard layout types on the key (B_KEY_DOWN's "key"). Function keys have the
// platform's codes (B_F1_KEY ...); every other key is 0x100 plus its USB HID usage,
// which is where it sits on the keyboard, not what it types.
#pragma once

#include "SupportDefs.h"

namespace kit {

// The 0 key of the digit row ("à" on a French layout).
constexpr int32 kDigitZeroKey = 0x100 + 0x27;

}  // namespace kit
