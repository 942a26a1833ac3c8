/*
 * Turns an SDL window into its X display and window id, then hands the title or dialog role to the
 * x11 backend's property writers and flushes, so the request leaves without waiting for other X
 * traffic. For a null window or another video driver both setters return before any X call.
 */
#include "X11WindowProperties.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "X11Properties.h"

namespace kit {
namespace {

struct X11Window {
    ::Display* display = nullptr;
    ::Window window = 0;
};

bool FindX11Window(SDL_Window* window, X11Window* found)
{
    if (window == nullptr)
        return false;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version and fails when it is not filled in.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    found->display = info.info.x11.display;
    found->window = info.info.x11.window;
    return true;
}

}  // namespace

void set_x11_title(SDL_Window* window, const std::string& title)
{
    X11Window x11;
    if (!FindX11Window(window, &x11))
        return;
    x11_set_title(x11.display, x11.window, title);
    XFlush(x11.display);
}

void set_x11_dialog_role(SDL_Window* window, const X11DialogRole& role)
{
    X11Window x11, parent;
    if (!FindX11Window(window, &x11))
        return;
    X11WindowRole x11Role;
    x11Role.parent = role.parent != nullptr && FindX11Window(role.parent, &parent) ? parent.window : 0;
    x11Role.dialog = role.dialog;
    x11Role.closable = role.closable;
    x11Role.zoomable = role.zoomable;
    x11Role.minimizable = role.minimizable;
    x11Role.resizable = role.resizable;
    x11_set_role(x11.display, x11.window, x11Role);
    XFlush(x11.display);
}

}  // namespace kit
