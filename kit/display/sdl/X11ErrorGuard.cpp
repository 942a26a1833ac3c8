#include "X11ErrorGuard.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace kit {
namespace {

typedef int (*XErrorHandlerFunction)(Display*, XErrorEvent*);
typedef XErrorHandlerFunction (*SetErrorHandlerFunction)(XErrorHandlerFunction);

int ReportError(Display*, XErrorEvent* error)
{
    // A wake-up sent to a window that was destroyed meanwhile is harmless.
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    fprintf(stderr, "Vistrel: X error %d on request %d ignored\n", (int)error->error_code, (int)error->request_code);
    return 0;
}

}  // namespace

void install_x11_error_guard()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0)
        return;
    // SDL has loaded Xlib itself; the kit does not link it.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr)
        return;
    auto setHandler = reinterpret_cast<SetErrorHandlerFunction>(dlsym(xlib, "XSetErrorHandler"));
    if (setHandler != nullptr)
        setHandler(ReportError);
    dlclose(xlib);
}

}  // namespace kit
