// Where the pointer is, asked of the X server itself. SDL's own global pointer
// state is a cache that a warped pointer never updates, and SDL reports a pointer
// that leaves a window as held at that window's edge.
#pragma once

#include <SDL.h>

#include "SupportDefs.h"

namespace kit {

// The pointer on the screen, through the X connection of `window`; false when SDL
// does not run on X11 or the window is null. On the display server's thread.
bool query_x11_pointer(SDL_Window* window, int32* x, int32* y);

}  // namespace kit
