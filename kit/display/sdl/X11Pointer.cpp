#include "X11Pointer.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace kit {
namespace {

typedef Bool (*QueryPointerFunction)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*);

// SDL has loaded Xlib itself; the kit does not link it.
QueryPointerFunction LookUpQueryPointer()
{
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr)
        return nullptr;
    auto function = reinterpret_cast<QueryPointerFunction>(dlsym(xlib, "XQueryPointer"));
    // SDL keeps Xlib loaded, so the function stays valid after this handle goes.
    dlclose(xlib);
    return function;
}

}  // namespace

bool query_x11_pointer(SDL_Window* window, int32* x, int32* y)
{
    if (window == nullptr)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    static QueryPointerFunction queryPointer = LookUpQueryPointer();
    if (queryPointer == nullptr)
        return false;
    Window root, child;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    queryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    *x = rootX;
    *y = rootY;
    return true;
}

}  // namespace kit
