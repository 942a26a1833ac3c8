// Presses of the pointer anywhere on the screen. X gives a press on another
// program's window, or on the desktop, to that program alone, yet a menu that is
// open must close on it: the X Input extension's raw presses on the root window
// tell every client that asks of every press, without a grab that SDL or the
// window manager could take away. SDL reads the X events; the backend sees them as
// SDL_SYSWMEVENTs, whose extension data only lives while SDL hands the event to
// an event watch. Every call is harmless on another video driver.
#pragma once

#include <SDL.h>

#include <functional>

#include "SupportDefs.h"

namespace kit {

// Whether an X window (by id) is one of the program's.
typedef std::function<bool(unsigned long)> X11WindowTest;

// Asks for the raw presses on the window's display, once per connection, keeping
// what SDL asked for; false on another driver or without XInput 2.
bool x11_watch_presses(SDL_Window* window);

// For an SDL_SYSWMEVENT in an event watch: whether it is a raw press of the X
// button `*button` (1 left, 2 middle, 3 right, 4 and up the wheel).
bool x11_raw_press(const SDL_Event& event, int32* button);
// For the same event when it is taken from the queue, its extension data gone.
bool x11_is_raw_press_event(const SDL_Event& event);
// The X event's number on its connection, which tells the two sightings apart from others.
unsigned long x11_event_serial(const SDL_Event& event);

// For a raw press: where the pointer is on the screen now, and whether it is over
// a window of the program's (its content, not a window manager's frame around it).
bool x11_pointer_over(const SDL_Event& event, const X11WindowTest& isOurs, int32* x, int32* y, bool* overOurs);

// Whether the keyboard focus is on a window of another program (not on one of
// ours, and not on none at all or wherever the pointer is).
bool x11_focus_elsewhere(SDL_Window* window, const X11WindowTest& isOurs);

}  // namespace kit
