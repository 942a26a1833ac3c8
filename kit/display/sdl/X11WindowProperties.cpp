#include "X11WindowProperties.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "ValidUTF8.h"

namespace kit {
namespace {

// The few Xlib calls used here, taken from the library SDL has loaded: the kit does
// not link Xlib itself.
struct Xlib {
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XChangeProperty) changeProperty = nullptr;
    decltype(&XDeleteProperty) deleteProperty = nullptr;
    decltype(&XFlush) flush = nullptr;

    bool Loaded() const { return internAtom && changeProperty && deleteProperty && flush; }
};

const Xlib& LoadedXlib()
{
    static const Xlib xlib = [] {
        Xlib loaded;
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr)
            return loaded;
        loaded.internAtom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(library, "XInternAtom"));
        loaded.changeProperty = reinterpret_cast<decltype(&XChangeProperty)>(dlsym(library, "XChangeProperty"));
        loaded.deleteProperty = reinterpret_cast<decltype(&XDeleteProperty)>(dlsym(library, "XDeleteProperty"));
        loaded.flush = reinterpret_cast<decltype(&XFlush)>(dlsym(library, "XFlush"));
        // Xlib stays loaded as long as SDL runs on it; the reference is dropped.
        dlclose(library);
        return loaded;
    }();
    return xlib;
}

struct X11Window {
    ::Display* display = nullptr;
    ::Window window = 0;
};

bool FindX11Window(SDL_Window* window, X11Window* found)
{
    if (window == nullptr || !LoadedXlib().Loaded())
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    found->display = info.info.x11.display;
    found->window = info.info.x11.window;
    return true;
}

Atom AtomNamed(::Display* display, const char* name)
{
    return LoadedXlib().internAtom(display, name, False);
}

// The text in Latin-1 when every character of it has a Latin-1 byte.
bool ToLatin1(const std::string& utf8, std::string* latin1)
{
    latin1->clear();
    for (size_t at = 0; at < utf8.size();) {
        unsigned char lead = (unsigned char)utf8[at];
        if (lead < 0x80) {
            *latin1 += (char)lead;
            at++;
        } else if ((lead == 0xC2 || lead == 0xC3) && at + 1 < utf8.size()) {
            *latin1 += (char)(((lead & 0x03) << 6) | ((unsigned char)utf8[at + 1] & 0x3F));
            at += 2;
        } else {
            return false;
        }
    }
    return true;
}

void SetTextProperty(const X11Window& x11, Atom property, Atom type, const std::string& text)
{
    LoadedXlib().changeProperty(x11.display, x11.window, property, type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()), (int)text.size());
}

// The Motif hints that window managers read for the functions a frame offers.
struct MotifHints {
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};
const unsigned long kMotifHintsFunctions = 1;
const unsigned long kMotifFunctionResize = 2, kMotifFunctionMove = 4, kMotifFunctionMinimize = 8,
                    kMotifFunctionMaximize = 16, kMotifFunctionClose = 32;

}  // namespace

void set_x11_title(SDL_Window* window, const std::string& title)
{
    X11Window x11;
    if (!FindX11Window(window, &x11) || !is_valid_utf8(title))
        return;
    Atom utf8String = AtomNamed(x11.display, "UTF8_STRING");
    SetTextProperty(x11, AtomNamed(x11.display, "_NET_WM_NAME"), utf8String, title);
    std::string latin1;
    if (ToLatin1(title, &latin1))
        SetTextProperty(x11, XA_WM_NAME, XA_STRING, latin1);
    else
        SetTextProperty(x11, XA_WM_NAME, utf8String, title);
    LoadedXlib().flush(x11.display);
}

void set_x11_dialog_role(SDL_Window* window, const X11DialogRole& role)
{
    X11Window x11, parent;
    if (!FindX11Window(window, &x11))
        return;
    const Xlib& xlib = LoadedXlib();
    if (role.parent != nullptr && FindX11Window(role.parent, &parent)) {
        long owner = (long)parent.window;
        xlib.changeProperty(x11.display, x11.window, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&owner), 1);
    } else {
        xlib.deleteProperty(x11.display, x11.window, XA_WM_TRANSIENT_FOR);
    }
    if (role.dialog) {
        long type = (long)AtomNamed(x11.display, "_NET_WM_WINDOW_TYPE_DIALOG");
        xlib.changeProperty(x11.display, x11.window, AtomNamed(x11.display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
    }
    MotifHints hints = {};
    hints.flags = kMotifHintsFunctions;
    hints.functions = kMotifFunctionMove | (role.resizable ? kMotifFunctionResize : 0)
                      | (role.minimizable ? kMotifFunctionMinimize : 0) | (role.zoomable ? kMotifFunctionMaximize : 0)
                      | (role.closable ? kMotifFunctionClose : 0);
    Atom motif = AtomNamed(x11.display, "_MOTIF_WM_HINTS");
    xlib.changeProperty(x11.display, x11.window, motif, motif, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&hints), 5);
    xlib.flush(x11.display);
}

}  // namespace kit
