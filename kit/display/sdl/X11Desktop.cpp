/*
 * Answers questions about an SDL window and its stacking and focus by talking to the X server over
 * SDL's own connection. Each function that takes a window first turns it into a display and X
 * window through one helper, and falls back to a neutral result when that fails. Raising and
 * restoring focus then branch on whether an EWMH window manager runs, which is asked afresh on
 * each call. Nothing is cached here, so most calls cost at least one round trip to the server.
 */
#include "X11Desktop.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kit {

namespace {

struct X11Handle {
    Display* display = nullptr;
    Window window = 0;
};

bool handle_of(SDL_Window* window, X11Handle* handle)
{
    SDL_SysWMinfo info;
    // SDL compares this version with its own before it fills the struct, so it must be set ahead
    // of the query.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    handle->display = info.info.x11.display;
    handle->window = info.info.x11.window;
    return handle->display != nullptr && handle->window != 0;
}

Atom atom(Display* display, const char* name)
{
    // False creates the atom when no client has named it yet, so a missing name doesn't come back
    // as None.
    return XInternAtom(display, name, False);
}

// The CARDINAL values of a property, at most `count` of them; how many were read.
int read_cardinals(Display* display, Window window, Atom property, long* values, int count)
{
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    // A property that doesn't exist still returns Success, with type None and no items; the type
    // test below turns that into a count of 0.
    if (XGetWindowProperty(display, window, property, 0, count, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data)
            != Success
        || data == nullptr)
        return 0;
    int read = 0;
    // Xlib hands over format 32 items as an array of long, even where long has 64 bits, so the
    // data must not be read as int32.
    if (type == XA_CARDINAL && format == 32) {
        const long* cardinals = reinterpret_cast<const long*>(data);
        for (; read < count && (unsigned long)read < items; read++)
            values[read] = cardinals[read];
    }
    XFree(data);
    return read;
}

// Whether an EWMH window manager runs: it names its check window on the root.
bool window_manager_runs(Display* display)
{
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom(display, "_NET_SUPPORTING_WM_CHECK"), 0, 1, False,
                           XA_WINDOW, &type, &format, &items, &after, &data)
        != Success)
        return false;
    bool found = data != nullptr && type == XA_WINDOW && items == 1;
    if (data != nullptr)
        XFree(data);
    return found;
}

}  // namespace

unsigned long x11_window_id(SDL_Window* window)
{
    X11Handle handle;
    return handle_of(window, &handle) ? handle.window : 0;
}

FrameExtents x11_frame_extents(SDL_Window* window)
{
    FrameExtents extents;
    X11Handle handle;
    long values[4];
    if (!handle_of(window, &handle)
        || read_cardinals(handle.display, handle.window, atom(handle.display, "_NET_FRAME_EXTENTS"), values, 4) != 4)
        return extents;
    // A frame larger than any screen is no frame a window manager draws.
    for (long value : values)
        if (value < 0 || value > 4096)
            return extents;
    // EWMH orders the values left, right, top, bottom: 1, 1, 24, 4 gives a top of 24 and a bottom
    // of 4.
    extents.left = (int32)values[0];
    extents.right = (int32)values[1];
    extents.top = (int32)values[2];
    extents.bottom = (int32)values[3];
    return extents;
}

bool x11_content_origin(SDL_Window* window, int32* x, int32* y)
{
    X11Handle handle;
    if (!handle_of(window, &handle))
        return false;
    int rootX, rootY;
    Window child;
    // The window's own point (0, 0), expressed in root coordinates, is its top-left on the screen.
    // On failure x and y stay untouched.
    if (!XTranslateCoordinates(handle.display, handle.window, DefaultRootWindow(handle.display), 0, 0, &rootX, &rootY,
                               &child))
        return false;
    *x = rootX;
    *y = rootY;
    return true;
}

bool x11_managed(SDL_Window* window)
{
    X11Handle handle;
    // The short circuit gives true without a handle and keeps a null display from reaching the
    // property query.
    return !handle_of(window, &handle) || window_manager_runs(handle.display);
}

void x11_raise_without_focus(SDL_Window* window)
{
    X11Handle handle;
    if (!handle_of(window, &handle))
        return;
    Display* display = handle.display;
    if (window_manager_runs(display)) {
        // Source 2, a request the user made: openbox ignores the others.
        XEvent event = {};
        // EWMH requests go to the root window with both substructure masks, which is how the
        // window manager receives them. A sibling of 0 means above all others, not above one
        // particular window.
        event.xclient.type = ClientMessage;
        event.xclient.window = handle.window;
        event.xclient.message_type = atom(display, "_NET_RESTACK_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = 0;
        event.xclient.data.l[2] = Above;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        XRaiseWindow(display, handle.window);
    }
    // Neither branch waits for a reply, so without the flush the request could sit in Xlib's
    // buffer.
    XFlush(display);
}

unsigned long x11_input_focus(SDL_Window* window)
{
    X11Handle handle;
    if (!handle_of(window, &handle))
        return 0;
    Window focus = 0;
    int revert;
    XGetInputFocus(handle.display, &focus, &revert);
    // PointerRoot is a focus mode, not a window; None is already 0.
    return focus == PointerRoot ? 0 : focus;
}

void x11_restore_focus(SDL_Window* window, unsigned long focus)
{
    X11Handle handle;
    if (!handle_of(window, &handle) || focus == 0 || window_manager_runs(handle.display))
        return;
    // If that window later becomes unviewable, the focus passes to its nearest viewable ancestor.
    XSetInputFocus(handle.display, focus, RevertToParent, CurrentTime);
    XFlush(handle.display);
}

void x11_ask_not_to_focus(SDL_Window* window)
{
    X11Handle handle;
    if (!handle_of(window, &handle))
        return;
    // Must be a long, since Xlib reads format 32 data in longs.
    long userTime = 0;
    XChangeProperty(handle.display, handle.window, atom(handle.display, "_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&userTime), 1);
}

unsigned long x11_frame_extents_changed(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    // The event type is tested first because xproperty is one member of a union. Deleting the
    // property also sends PropertyNotify, so removed extents count as a change too.
    if (x.type != PropertyNotify || x.xproperty.atom != atom(x.xproperty.display, "_NET_FRAME_EXTENTS"))
        return 0;
    return x.xproperty.window;
}

}  // namespace kit
