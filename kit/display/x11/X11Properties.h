// Window properties and client messages both desktop backends set on X: the title
// as exact UTF-8, a dialog's role for the window manager, reading cardinals, windows
// and text back, and the XDND replies. Each takes the connection and the window.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace kit {

struct X11WindowRole {
    Window parent = 0;  // kept over it by the window manager; none when 0
    bool dialog = false;
    bool closable = true;
    bool zoomable = true;
    bool minimizable = true;
    bool resizable = true;
};

// Sets _NET_WM_NAME (UTF8_STRING) to `title` when it is valid UTF-8, and the legacy
// WM_NAME in Latin-1 when every character has one, else in UTF-8 labelled so.
void x11_set_title(Display* display, Window window, const std::string& title);
// Sets WM_TRANSIENT_FOR, _NET_WM_WINDOW_TYPE and the Motif functions; call before
// the window is mapped, as window managers read them then.
void x11_set_role(Display* display, Window window, const X11WindowRole& role);

// The first `count` CARDINAL (or WINDOW) values of a property; how many were read.
int x11_read_cardinals(Display* display, Window window, Atom property, long* values, int count);
int x11_read_windows(Display* display, Window window, Atom property, long* values, int count);
// A text property (a selection's answer) whole; false when there is none.
bool x11_read_text(Display* display, Window window, Atom property, std::string* text);

// The types an XdndEnter offers: in the message, or in the source's XdndTypeList.
std::vector<Atom> x11_drag_types(Display* display, const XClientMessageEvent& enter);
// XdndStatus (accepting when `accepted`) or XdndFinished to the drag's source.
void x11_send_drop_reply(Display* display, Window source, Window target, Atom type, long accepted, Atom action);

}  // namespace kit
