// The mouse's side buttons (back and forward, X buttons 8 and 9), reported in
// B_MOUSE_DOWN's and B_MOUSE_UP's "buttons" beside the three the platform knows.
// A view that acts only on the primary, secondary or tertiary button should test
// for these first and leave them to whoever browses.
#pragma once

#include "SupportDefs.h"

namespace kit {

constexpr uint32 kBackMouseButton = 0x08;
constexpr uint32 kForwardMouseButton = 0x10;
constexpr uint32 kSideMouseButtons = kBackMouseButton | kForwardMouseButton;

}  // namespace kit
