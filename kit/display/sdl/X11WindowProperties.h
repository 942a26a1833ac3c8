// What the kit tells an X11 window manager about a window that SDL cannot say, or
// says wrongly: the title as exact UTF-8 (SDL 2.26 leaves _NET_WM_NAME stale for
// some texts and labels UTF-8 bytes in WM_NAME as Latin-1), and a dialog's role:
// the window it belongs to, its type and the functions its frame offers, written
// as the x11 backend writes them; on any other video driver these do nothing.
#pragma once

#include <SDL.h>

#include <string>

namespace kit {

struct X11DialogRole {
    SDL_Window* parent = nullptr;  // kept over it by the window manager; none when null
    bool dialog = false;
    bool closable = true;
    bool zoomable = true;
    bool minimizable = true;
    bool resizable = true;
};

// Sets _NET_WM_NAME (UTF8_STRING) to `title`, which must be valid UTF-8, and the
// legacy WM_NAME in Latin-1 when every character has one, else in UTF-8 labelled so.
void set_x11_title(SDL_Window* window, const std::string& title);
// Sets WM_TRANSIENT_FOR, _NET_WM_WINDOW_TYPE and the Motif functions; call before
// the window is mapped, as window managers read them then.
void set_x11_dialog_role(SDL_Window* window, const X11DialogRole& role);

}  // namespace kit
