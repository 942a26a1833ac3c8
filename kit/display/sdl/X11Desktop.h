// What the SDL backend asks of X11 and of the window manager directly, where SDL has
// no call for it: the frame extents the window manager has set on a window now (SDL
// keeps a copy that it refreshes only while it handles events), where the window's
// content area is on the screen, and stacking a window below another. Every call is
// harmless on another video driver: it does nothing and reports zero extents.
#pragma once

#include <SDL.h>

#include "DisplayBackend.h"

union SDL_Event;

namespace kit {

// The X window of an SDL window, 0 on another video driver.
unsigned long x11_window_id(SDL_Window* window);
// What the window manager's frame adds around the window; zero when nothing frames it.
FrameExtents x11_frame_extents(SDL_Window* window);
// The window's content area's top-left on the screen, as the X server has it now.
bool x11_content_origin(SDL_Window* window, int32* x, int32* y);
// Whether a window manager manages the window (true on another driver than X11).
bool x11_managed(SDL_Window* window);
// Puts the window on top of the others without activating it: through the window
// manager when one runs (it stacks the frames), else directly.
void x11_raise_without_focus(SDL_Window* window);
// Asks the window manager, before the window is first mapped, to show it without
// giving it the focus (a user time of 0).
void x11_ask_not_to_focus(SDL_Window* window);
// The X window that has the keyboard focus now (0 for none, or on another driver).
unsigned long x11_input_focus(SDL_Window* window);
// Without a window manager, gives the focus back to `focus`, an earlier
// x11_input_focus, after mapping `window` took it (SDL focuses what it maps there).
void x11_restore_focus(SDL_Window* window, unsigned long focus);
// For an SDL_SYSWMEVENT: the X window whose frame extents it changed, else 0.
unsigned long x11_frame_extents_changed(const SDL_Event& event);

}  // namespace kit
