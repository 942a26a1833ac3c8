#include "X11PressWatch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <vector>

namespace kit {

namespace {

// The display server's thread alone calls these, on SDL's one connection.
Display* sWatchedDisplay = nullptr;
int sInputOpcode = -1;

// A pointer over windows nested deeper than this is over none of ours.
const int kMaxDepth = 16;

Display* display_of(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

const XEvent* x11_event(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return nullptr;
    return &event.syswm.msg->msg.x11.event;
}

bool is_raw_press(const XEvent* x)
{
    return x && sInputOpcode >= 0 && x->xcookie.type == GenericEvent && x->xcookie.extension == sInputOpcode
           && x->xcookie.evtype == XI_RawButtonPress;
}

// SDL selects raw events on the root window for itself; selecting replaces the
// client's whole mask there, so the press is added to what is selected already.
bool select_raw_presses(Display* display)
{
    Window root = DefaultRootWindow(display);
    std::vector<unsigned char> bits(XIMaskLen(XI_LASTEVENT), 0);
    int count = 0;
    if (XIEventMask* selected = XIGetSelectedEvents(display, root, &count)) {
        for (int i = 0; i < count; i++)
            if (selected[i].deviceid == XIAllMasterDevices)
                for (int b = 0; b < selected[i].mask_len && b < (int)bits.size(); b++)
                    bits[b] = selected[i].mask[b];
        XFree(selected);
    }
    XISetMask(bits.data(), XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = (int)bits.size();
    mask.mask = bits.data();
    bool selectedNow = XISelectEvents(display, root, &mask, 1) == Success;
    XFlush(display);
    return selectedNow;
}

}  // namespace

bool x11_watch_presses(SDL_Window* window)
{
    Display* display = display_of(window);
    if (display == nullptr)
        return false;
    if (display == sWatchedDisplay)
        return true;
    int opcode, firstEvent, firstError;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError))
        return false;
    // Raw events reach a client during another's grab (the window manager's, say)
    // from version 2.1 on; SDL has asked for 2.2 already where it uses the extension.
    int major = 2, minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2)
        return false;
    if (!select_raw_presses(display))
        return false;
    sWatchedDisplay = display;
    sInputOpcode = opcode;
    return true;
}

bool x11_raw_press(const SDL_Event& event, int32* button)
{
    const XEvent* x = x11_event(event);
    if (!is_raw_press(x) || x->xcookie.data == nullptr)
        return false;
    *button = static_cast<const XIRawEvent*>(x->xcookie.data)->detail;
    return true;
}

bool x11_is_raw_press_event(const SDL_Event& event)
{
    return is_raw_press(x11_event(event));
}

unsigned long x11_event_serial(const SDL_Event& event)
{
    const XEvent* x = x11_event(event);
    return x ? x->xany.serial : 0;
}

bool x11_pointer_over(const SDL_Event& event, const X11WindowTest& isOurs, int32* x, int32* y, bool* overOurs)
{
    const XEvent* xEvent = x11_event(event);
    if (xEvent == nullptr)
        return false;
    Display* display = xEvent->xany.display;
    Window root, child;
    int rootX, rootY, windowX, windowY;
    unsigned int buttons;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY,
                       &buttons))
        return false;
    *x = rootX;
    *y = rootY;
    *overOurs = false;
    // Down from the top-level window under the pointer (a window manager's frame,
    // say) to the innermost one, which is ours when the press reaches the program.
    for (int depth = 0; child != None && depth < kMaxDepth; depth++) {
        if (isOurs(child)) {
            *overOurs = true;
            break;
        }
        Window parent = child;
        if (!XQueryPointer(display, parent, &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons))
            break;
    }
    return true;
}

bool x11_focus_elsewhere(SDL_Window* window, const X11WindowTest& isOurs)
{
    Display* display = display_of(window);
    if (display == nullptr)
        return false;
    Window focus = None;
    int revert;
    XGetInputFocus(display, &focus, &revert);
    Window root = DefaultRootWindow(display);
    if (focus == None || focus == PointerRoot || focus == root)
        return false;
    for (int depth = 0; focus != root; depth++) {
        if (isOurs(focus) || depth == kMaxDepth)
            return false;
        Window parent = None, top;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, focus, &top, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        focus = parent;
    }
    return true;
}

}  // namespace kit
