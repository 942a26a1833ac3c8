#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DisplayBackend.h"

namespace kit {

const std::vector<BackendFactory>& display_backends()
{
    // The first is the desktop's, used unless another is asked for by name; "x11"
    // draws straight through Xlib on an X server.
    static const std::vector<BackendFactory> backends = {
        {"sdl", make_sdl_backend},
        {"x11", make_x11_backend},
        {"headless", make_headless_backend},
    };
    return backends;
}

namespace {

const char* setting_of(const char* name)
{
    const char* value = getenv(name);
    return value && *value ? value : nullptr;
}

// The headless screen shows nothing to anybody: only tests ask for it, by name.
const BackendFactory& chosen_backend()
{
    const std::vector<BackendFactory>& backends = display_backends();
    const char* setting = setting_of("VISTREL_DISPLAY");
    if (!setting)
        return backends.front();
    std::string known;
    for (const BackendFactory& backend : backends) {
        if (strcmp(setting, backend.name) == 0)
            return backend;
        known += (known.empty() ? "\"" : " nor \"") + std::string(backend.name) + "\"";
    }
    fprintf(stderr, "Vistrel: VISTREL_DISPLAY=%s is neither %s\n", setting, known.c_str());
    return backends.front();
}

// One line that names what could not be opened, as a user set it.
void report_no_display()
{
    const char* x11 = setting_of("DISPLAY");
    const char* wayland = setting_of("WAYLAND_DISPLAY");
    if (!x11 && !wayland)
        fprintf(stderr, "Vistrel: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
    else if (x11 && wayland)
        fprintf(stderr, "Vistrel: cannot open the display \"%s\" nor the Wayland display \"%s\"\n", x11, wayland);
    else if (x11)
        fprintf(stderr, "Vistrel: cannot open the display \"%s\"\n", x11);
    else
        fprintf(stderr, "Vistrel: cannot open the Wayland display \"%s\"\n", wayland);
}

}  // namespace

// The sdl display module sits beside this library, in the build and in the install alike.
std::unique_ptr<DisplayBackend> make_sdl_backend()
{
    Dl_info self;
    std::string folder;
    if (dladdr(reinterpret_cast<void*>(&make_sdl_backend), &self) != 0 && self.dli_fname != nullptr) {
        folder = self.dli_fname;
        folder = folder.substr(0, folder.rfind('/') + 1);
    }
    void* module = dlopen((folder + "libvistrel-display-sdl.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto make = module ? reinterpret_cast<DisplayBackend* (*)()>(dlsym(module, "vistrel_make_sdl_backend")) : nullptr;
    if (make == nullptr) {
        // A program whose windows cannot be shown ends here rather than run unseen.
        fprintf(stderr, "Vistrel: the sdl display cannot be loaded: %s\n", dlerror());
        _exit(1);
    }
    return std::unique_ptr<DisplayBackend>(make());
}

std::unique_ptr<DisplayBackend> make_display_backend()
{
    return chosen_backend().create();
}

void start_display_backend(DisplayBackend& backend, DisplayEvents* events)
{
    if (backend.Init(events) == B_OK)
        return;
    // A program whose windows cannot be shown ends here rather than run unseen.
    report_no_display();
    _exit(1);
}

}  // namespace kit
