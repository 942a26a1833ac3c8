#include "SdlBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "InterfaceDefs.h"
#include "MouseButtons.h"
#include "X11Desktop.h"
#include "X11ErrorGuard.h"
#include "X11Pointer.h"
#include "X11PressWatch.h"
#include "X11WindowProperties.h"

namespace kit {

// The module's one entry: the display library loads this backend only when it is
// chosen, so that a program on the x11 backend never loads SDL's libraries.
extern "C" __attribute__((visibility("default"))) DisplayBackend* vistrel_make_sdl_backend()
{
    return new SdlBackend();
}

uint32 sdl_modifiers_to_kit(uint16 m)
{
    uint32 out = 0;
    if (m & KMOD_LSHIFT)
        out |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
    if (m & KMOD_RSHIFT)
        out |= B_SHIFT_KEY | B_RIGHT_SHIFT_KEY;
    if (m & KMOD_LCTRL)
        out |= B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
    if (m & KMOD_RCTRL)
        out |= B_COMMAND_KEY | B_RIGHT_COMMAND_KEY;
    if (m & KMOD_LALT)
        out |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
    if (m & KMOD_RALT)
        out |= B_OPTION_KEY | B_RIGHT_OPTION_KEY;
    if (m & KMOD_LGUI)
        out |= B_CONTROL_KEY | B_LEFT_CONTROL_KEY;
    if (m & KMOD_RGUI)
        out |= B_CONTROL_KEY | B_RIGHT_CONTROL_KEY;
    if (m & KMOD_CAPS)
        out |= B_CAPS_LOCK;
    if (m & KMOD_NUM)
        out |= B_NUM_LOCK;
    if (m & KMOD_MODE)
        out |= B_MENU_KEY;
    return out;
}

uint8 sdl_key_to_byte(SDL_Keycode key)
{
    switch (key) {
        case SDLK_UP:
            return B_UP_ARROW;
        case SDLK_DOWN:
            return B_DOWN_ARROW;
        case SDLK_LEFT:
            return B_LEFT_ARROW;
        case SDLK_RIGHT:
            return B_RIGHT_ARROW;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_RETURN2:
            return B_ENTER;
        case SDLK_ESCAPE:
            return B_ESCAPE;
        case SDLK_HOME:
            return B_HOME;
        case SDLK_END:
            return B_END;
        case SDLK_PAGEUP:
            return B_PAGE_UP;
        case SDLK_PAGEDOWN:
            return B_PAGE_DOWN;
        case SDLK_BACKSPACE:
            return B_BACKSPACE;
        case SDLK_TAB:
            return B_TAB;
        case SDLK_DELETE:
            return B_DELETE;
        case SDLK_INSERT:
            return B_INSERT;
        case SDLK_SPACE:
            return B_SPACE;
        default:
            if (key >= SDLK_F1 && key <= SDLK_F12)
                return B_FUNCTION_KEY;
            return 0;
    }
}

char shifted_us_character(char c)
{
    static const char kPlain[] = "`1234567890-=[]\\;',./";
    static const char kShifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    if (c >= 'a' && c <= 'z')
        return (char)(c - 'a' + 'A');
    for (size_t i = 0; kPlain[i]; i++)
        if (kPlain[i] == c)
            return kShifted[i];
    return c;
}

namespace {

int32 key_code(const SDL_Keysym& keysym)
{
    if (keysym.sym >= SDLK_F1 && keysym.sym <= SDLK_F12)
        return B_F1_KEY + (keysym.sym - SDLK_F1);
    return 0x100 + (int32)keysym.scancode;
}

bool is_modifier_key(SDL_Keycode key)
{
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_MODE:
        case SDLK_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

bool is_printable_key(SDL_Keycode key)
{
    return key >= 0x20 && key < 0x7f;
}

uint32 kit_button(uint8 sdlButton)
{
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return B_PRIMARY_MOUSE_BUTTON;
        case SDL_BUTTON_RIGHT:
            return B_SECONDARY_MOUSE_BUTTON;
        case SDL_BUTTON_MIDDLE:
            return B_TERTIARY_MOUSE_BUTTON;
        case SDL_BUTTON_X1:
            return kit::kBackMouseButton;
        case SDL_BUTTON_X2:
            return kit::kForwardMouseButton;
        default:
            return 0;
    }
}

bool is_b_rgb32(const SDL_Surface* surface)
{
    uint32 format = surface->format->format;
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

namespace {

bool is_set(const char* name)
{
    const char* value = getenv(name);
    return value && *value;
}

// The video drivers for the displays the environment names, X11 first; nullptr for none.
const char* video_drivers()
{
    bool x11 = is_set("DISPLAY");
    bool wayland = is_set("WAYLAND_DISPLAY");
    if (x11 && wayland)
        return "x11,wayland";
    if (x11)
        return "x11";
    return wayland ? "wayland" : nullptr;
}

}  // namespace

SdlBackend::SdlBackend() {}

SdlBackend::~SdlBackend()
{
    if (!fStarted)
        return;
    SDL_DelEventWatch(&SdlBackend::WatchEvent, this);
    SDL_Quit();
}

status_t SdlBackend::Init(DisplayEvents* events)
{
    fEvents = events;
    // The program, not SDL, decides what Ctrl+C and closing the last window mean.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Only a display a user can see, and only one the environment names: SDL would
    // otherwise fall back to drawing offscreen, and probing Wayland where none is set
    // makes its library complain about XDG_RUNTIME_DIR.
    const char* drivers = video_drivers();
    if (!getenv("SDL_VIDEODRIVER")) {
        if (drivers == nullptr)
            return B_ERROR;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return B_ERROR;
    fStarted = true;
    install_x11_error_guard();
    fWakeEvent = SDL_RegisterEvents(1);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    // X's own events, for the window manager's changes of a window's frame.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_AddEventWatch(&SdlBackend::WatchEvent, this);
    SDL_StartTextInput();
    return B_OK;
}

BRect SdlBackend::ScreenFrame()
{
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return BRect(0, 0, 1023, 767);
    return BRect(bounds.x, bounds.y, bounds.x + bounds.w - 1, bounds.y + bounds.h - 1);
}

BRect SdlBackend::UsableFrame()
{
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        return ScreenFrame();
    return BRect(bounds.x, bounds.y, bounds.x + bounds.w - 1, bounds.y + bounds.h - 1);
}

SDL_Window* SdlBackend::Find(uint32 window) const
{
    return SDL_GetWindowFromID(window);
}

uint32 SdlBackend::CreateWindow(const BackendWindowSettings& settings)
{
    uint32 flags = SDL_WINDOW_HIDDEN;
    if (settings.kind == WindowKind::Popup)
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_POPUP_MENU;
    else if (settings.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), settings.x, settings.y, std::max(1, settings.width),
                                          std::max(1, settings.height), flags);
    if (window == nullptr) {
        fprintf(stderr, "Vistrel: SDL: %s\n", SDL_GetError());
        return 0;
    }
    set_x11_title(window, settings.title);
    // The surface (shared memory on X) is made now, before the window is shown,
    // rather than by the first present after it appears.
    SDL_GetWindowSurface(window);
    uint32 id = SDL_GetWindowID(window);
    if (unsigned long x11Window = x11_window_id(window))
        fX11Windows[x11Window] = id;
    return id;
}

void SdlBackend::DestroyWindow(uint32 window)
{
    fShadows.erase(window);
    fGenerations.erase(window);
    if (SDL_Window* w = Find(window)) {
        fX11Windows.erase(x11_window_id(w));
        SDL_DestroyWindow(w);
    }
}

void SdlBackend::ShowWindow(uint32 window, bool show)
{
    SDL_Window* w = Find(window);
    if (!w)
        return;
    if (show) {
        SDL_ShowWindow(w);
        if (SDL_GetWindowFlags(w) & SDL_WINDOW_POPUP_MENU) {
            x11_watch_presses(w);
        } else {
            SDL_RaiseWindow(w);
            ReportPlacement(window);
        }
    } else {
        SDL_HideWindow(w);
    }
}

void SdlBackend::ShowWindowBelow(uint32 window, const std::vector<uint32>& above)
{
    SDL_Window* w = Find(window);
    if (!w)
        return;
    unsigned long focus = x11_input_focus(w);
    x11_ask_not_to_focus(w);
    SDL_ShowWindow(w);
    // Raising the others in turn puts each where it belongs, whatever the window
    // manager made of the new window.
    for (uint32 other : above)
        if (SDL_Window* o = Find(other))
            x11_raise_without_focus(o);
    x11_restore_focus(w, focus);
    ReportPlacement(window);
}

// SDL_ShowWindow returns once the window is mapped: by then the window manager has
// framed and placed it, and set its frame extents.
void SdlBackend::ReportPlacement(uint32 window)
{
    SDL_Window* w = Find(window);
    if (!w)
        return;
    int32 x, y;
    if (!x11_content_origin(w, &x, &y))
        SDL_GetWindowPosition(w, &x, &y);
    fEvents->WindowPlaced(window, x, y, x11_frame_extents(w));
}

void SdlBackend::FrameExtentsChanged(const SDL_Event& event)
{
    auto found = fX11Windows.find(x11_frame_extents_changed(event));
    if (found == fX11Windows.end())
        return;
    SDL_Window* w = Find(found->second);
    if (w && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN))
        ReportPlacement(found->second);
}

void SdlBackend::MoveWindow(uint32 window, int32 x, int32 y)
{
    if (SDL_Window* w = Find(window))
        SDL_SetWindowPosition(w, x, y);
}

void SdlBackend::ResizeWindow(uint32 window, int32 width, int32 height)
{
    if (SDL_Window* w = Find(window))
        SDL_SetWindowSize(w, std::max(1, width), std::max(1, height));
}

// SDL keeps its own copy of the title; the window manager's properties are then set
// exactly, as SDL's own call fails for some UTF-8 texts.
void SdlBackend::SetTitle(uint32 window, const char* title)
{
    SDL_Window* w = Find(window);
    if (!w)
        return;
    SDL_SetWindowTitle(w, title ? title : "");
    set_x11_title(w, title ? title : "");
}

void SdlBackend::SetSizeLimits(uint32 window, int32 minWidth, int32 minHeight, int32 maxWidth, int32 maxHeight)
{
    SDL_Window* w = Find(window);
    if (!w)
        return;
    SDL_SetWindowMinimumSize(w, std::max(1, minWidth), std::max(1, minHeight));
    SDL_SetWindowMaximumSize(w, std::max(minWidth, maxWidth), std::max(minHeight, maxHeight));
}

bool SdlBackend::FocusRaises(uint32 window)
{
    SDL_Window* w = Find(window);
    return w == nullptr || x11_managed(w);
}

void SdlBackend::Raise(uint32 window)
{
    if (SDL_Window* w = Find(window))
        SDL_RaiseWindow(w);
}

// A window manager makes a window full screen when asked through its state; without
// one nothing would answer that request, so the window is laid over the screen here.
void SdlBackend::SetFullScreen(uint32 window, bool fullScreen)
{
    SDL_Window* w = Find(window);
    if (!w)
        return;
    if (x11_managed(w)) {
        SDL_SetWindowFullscreen(w, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    if (!fullScreen)
        return;
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &screen) != 0)
        return;
    SDL_SetWindowPosition(w, screen.x, screen.y);
    SDL_SetWindowSize(w, screen.w, screen.h);
    x11_raise_without_focus(w);
    // SDL reports no change that it made itself: the server hears of it as a window
    // manager's would be heard of.
    fEvents->WindowMoved(window, screen.x, screen.y);
    fEvents->WindowResized(window, screen.w, screen.h);
}

void SdlBackend::SetPointerVisible(bool visible)
{
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::SetWindowRole(uint32 window, const WindowRole& role)
{
    SDL_Window* w = Find(window);
    if (!w || (SDL_GetWindowFlags(w) & SDL_WINDOW_POPUP_MENU))
        return;
    X11DialogRole x11Role;
    x11Role.parent = role.parent ? Find(role.parent) : nullptr;
    x11Role.dialog = role.dialog;
    x11Role.closable = role.closable;
    x11Role.zoomable = role.zoomable && role.resizable;
    x11Role.minimizable = role.minimizable;
    x11Role.resizable = role.resizable;
    set_x11_dialog_role(w, x11Role);
}

uint64 SdlBackend::GenerationOf(uint32 window, const SDL_Surface* surface)
{
    SurfaceGeneration& known = fGenerations[window];
    if (known.width != surface->w || known.height != surface->h) {
        if (known.width != 0)
            known.generation++;
        known.width = surface->w;
        known.height = surface->h;
    }
    return known.generation;
}

status_t SdlBackend::GetFramebuffer(uint32 window, Framebuffer* framebuffer)
{
    SDL_Window* w = Find(window);
    SDL_Surface* surface = w ? SDL_GetWindowSurface(w) : nullptr;
    if (surface == nullptr)
        return B_ERROR;
    framebuffer->generation = GenerationOf(window, surface);
    if (is_b_rgb32(surface)) {
        fShadows.erase(window);
        framebuffer->pixels = (uint8*)surface->pixels;
        framebuffer->width = surface->w;
        framebuffer->height = surface->h;
        framebuffer->bytesPerRow = surface->pitch;
        return B_OK;
    }
    Shadow& shadow = fShadows[window];
    if (shadow.generation != framebuffer->generation) {
        shadow.generation = framebuffer->generation;
        shadow.width = surface->w;
        shadow.height = surface->h;
        shadow.pixels.assign((size_t)surface->w * surface->h, 0xff000000u);
    }
    framebuffer->pixels = (uint8*)shadow.pixels.data();
    framebuffer->width = shadow.width;
    framebuffer->height = shadow.height;
    framebuffer->bytesPerRow = shadow.width * 4;
    return B_OK;
}

void SdlBackend::UpdateFramebuffer(uint32 window, const clipping_rect* rects, int32 count)
{
    SDL_Window* w = Find(window);
    if (!w || count <= 0)
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(w);
    if (!surface)
        return;
    std::vector<SDL_Rect> sdlRects;
    sdlRects.reserve((size_t)count);
    auto shadow = fShadows.find(window);
    bool convert = shadow != fShadows.end() && shadow->second.generation == GenerationOf(window, surface);
    for (int32 i = 0; i < count; i++) {
        const clipping_rect& r = rects[i];
        SDL_Rect rect = {r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1};
        if (convert) {
            const uint32* source = shadow->second.pixels.data() + (size_t)r.top * shadow->second.width + r.left;
            uint8* target = (uint8*)surface->pixels + (size_t)r.top * surface->pitch
                            + (size_t)r.left * surface->format->BytesPerPixel;
            SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_RGB888, source, shadow->second.width * 4,
                              surface->format->format, target, surface->pitch);
        }
        sdlRects.push_back(rect);
    }
    SDL_UpdateWindowSurfaceRects(w, sdlRects.data(), (int)sdlRects.size());
}

void SdlBackend::WaitEvents(bigtime_t timeout)
{
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, (int)std::max<bigtime_t>(1, timeout / 1000)))
        return;
    Dispatch(event);
    while (SDL_PollEvent(&event))
        Dispatch(event);
}

void SdlBackend::Wake()
{
    SDL_Event event = {};
    event.type = fWakeEvent;
    SDL_PushEvent(&event);
}

void SdlBackend::Beep()
{
    fputc('\a', stderr);
}

// Any window of ours gives the connection to ask; one has the keyboard or the
// pointer whenever the user works a menu.
bool SdlBackend::QueryPointer(int32* x, int32* y)
{
    SDL_Window* window = SDL_GetKeyboardFocus();
    if (window == nullptr)
        window = SDL_GetMouseFocus();
    return query_x11_pointer(window, x, y);
}

void SdlBackend::SetClipboardText(const std::string& text)
{
    fClipboard = text;
    fClipboardSet = true;
    SDL_SetClipboardText(text.c_str());
}

bool SdlBackend::ClipboardText(std::string* text)
{
    if (SDL_HasClipboardText()) {
        if (char* copy = SDL_GetClipboardText()) {
            *text = copy;
            SDL_free(copy);
            return true;
        }
    }
    *text = fClipboard;
    return fClipboardSet;
}

void SdlBackend::Dispatch(const SDL_Event& event)
{
    switch (event.type) {
        case SDL_WINDOWEVENT:
            WindowEvent(event.window);
            break;
        case SDL_MOUSEMOTION:
            fEvents->MouseMoved(event.motion.windowID, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            uint32 button = kit_button(event.button.button);
            if (button)
                fEvents->MouseButton(event.button.windowID, event.button.x, event.button.y, button,
                                     event.type == SDL_MOUSEBUTTONDOWN, event.button.clicks);
            break;
        }
        case SDL_MOUSEWHEEL: {
            float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? 1.0f : -1.0f;
            // The platform's wheel counts downward movement as positive.
            fEvents->MouseWheel(event.wheel.windowID, -flip * event.wheel.preciseX, flip * event.wheel.preciseY);
            break;
        }
        case SDL_KEYDOWN:
            KeyDown(event.key);
            break;
        case SDL_KEYUP:
            KeyUp(event.key);
            break;
        case SDL_SYSWMEVENT:
            if (x11_is_raw_press_event(event))
                RawPressDispatched(event);
            else
                FrameExtentsChanged(event);
            break;
        case SDL_DROPBEGIN:
            fDropWindow = event.drop.windowID;
            fDropped.clear();
            break;
        case SDL_DROPFILE:
            if (event.drop.file) {
                fDropWindow = event.drop.windowID;
                fDropped.push_back(event.drop.file);
                SDL_free(event.drop.file);
            }
            break;
        case SDL_DROPCOMPLETE:
            fEvents->FilesDropped(fDropWindow ? fDropWindow : event.drop.windowID, fDropped);
            fDropped.clear();
            fDropWindow = 0;
            break;
        default:
            break;
    }
}

void SdlBackend::WindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            fEvents->CloseRequested(event.windowID);
            break;
        case SDL_WINDOWEVENT_MOVED:
            fEvents->WindowMoved(event.windowID, event.data1, event.data2);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            fGenerations[event.windowID].generation++;
            fEvents->WindowResized(event.windowID, event.data1, event.data2);
            // SDL makes the window's surface anew on a size change: what was copied
            // into the old one is gone.
            fEvents->WindowExposed(event.windowID);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            fEvents->FocusChanged(event.windowID, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            fEvents->FocusChanged(event.windowID, false);
            FocusLost();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // The window presents what it holds again, once; sending the surface's
            // old pixels first would only be sent twice.
            fEvents->WindowExposed(event.windowID);
            break;
        default:
            break;
    }
}

// SDL calls this as it reads each event, before queueing it: only then is the
// extension data of a raw press there to read.
int SdlBackend::WatchEvent(void* backend, SDL_Event* event)
{
    if (event->type == SDL_SYSWMEVENT)
        static_cast<SdlBackend*>(backend)->NoteRawPress(*event);
    return 1;
}

void SdlBackend::NoteRawPress(const SDL_Event& event)
{
    int32 xButton = 0;
    if (!x11_raw_press(event, &xButton))
        return;
    RawPress press;
    press.serial = x11_event_serial(event);
    bool overOurs = true;
    // The wheel's "buttons" scroll; they close no menu.
    press.button = xButton >= 1 && xButton <= 3 ? kit_button((uint8)xButton) : 0;
    if (press.button && !ShownPopups().empty()
        && x11_pointer_over(
            event, [this](unsigned long w) { return IsOurs(w); }, &press.x, &press.y, &overOurs))
        press.outside = !overOurs;
    fRawPresses.push_back(press);
}

// A press over a window of ours comes from SDL as well, and the display server
// sends it to the open pop-up; one outside is reported to the pop-up here.
void SdlBackend::RawPressDispatched(const SDL_Event& event)
{
    unsigned long serial = x11_event_serial(event);
    // A press read before the watch began was never noted.
    while (!fRawPresses.empty() && fRawPresses.front().serial < serial)
        fRawPresses.pop_front();
    if (fRawPresses.empty() || fRawPresses.front().serial != serial)
        return;
    RawPress press = fRawPresses.front();
    fRawPresses.pop_front();
    std::vector<uint32> popups = ShownPopups();
    if (!press.outside || popups.empty())
        return;
    int32 left, top;
    SDL_GetWindowPosition(Find(popups.front()), &left, &top);
    uint32 id = popups.front();
    fEvents->MouseButton(id, press.x - left, press.y - top, press.button, true, 1);
    // The release goes to the other program.
    fEvents->MouseButton(id, press.x - left, press.y - top, press.button, false, 1);
}

// SDL settles the focus before its events are handed out: none of ours has it when
// it went to another program, not when it only moved between our windows.
void SdlBackend::FocusLost()
{
    if (SDL_GetKeyboardFocus() != nullptr)
        return;
    std::vector<uint32> popups = ShownPopups();
    if (popups.empty() || !x11_focus_elsewhere(Find(popups.front()), [this](unsigned long w) { return IsOurs(w); }))
        return;
    for (uint32 popup : popups)
        fEvents->CloseRequested(popup);
}

std::vector<uint32> SdlBackend::ShownPopups() const
{
    std::vector<uint32> popups;
    for (const auto& entry : fX11Windows) {
        SDL_Window* w = Find(entry.second);
        uint32 flags = w ? SDL_GetWindowFlags(w) : 0;
        if ((flags & SDL_WINDOW_POPUP_MENU) && (flags & SDL_WINDOW_SHOWN))
            popups.push_back(entry.second);
    }
    return popups;
}

// Fills what a key's down and up events share; false for a modifier key, which
// changes only the modifiers.
bool SdlBackend::StartKey(const SDL_Keysym& keysym, KeyEvent* key)
{
    key->modifiers = sdl_modifiers_to_kit(keysym.mod);
    fEvents->ModifiersChanged(key->modifiers);
    if (is_modifier_key(keysym.sym))
        return false;
    key->key = key_code(keysym);
    uint8 byte = sdl_key_to_byte(keysym.sym);
    key->rawChar = byte ? byte : (is_printable_key(keysym.sym) ? (int32)keysym.sym : 0);
    return true;
}

void SdlBackend::KeyDown(const SDL_KeyboardEvent& event)
{
    const SDL_Keysym& keysym = event.keysym;
    KeyEvent key;
    if (!StartKey(keysym, &key))
        return;
    const uint32 modifiers = key.modifiers;
    key.down = true;
    key.repeat = event.repeat != 0;
    uint8 byte = sdl_key_to_byte(keysym.sym);
    bool printable = is_printable_key(keysym.sym);
    if (byte) {
        key.bytes = std::string(1, (char)byte);
    } else if (printable) {
        // The text SDL makes of the key (keyboard layout, dead keys) comes as the next
        // event when no command key is held.
        SDL_Event text;
        if (!(modifiers & (B_COMMAND_KEY | B_CONTROL_KEY))
            && SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
            SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
            key.bytes = text.text.text;
        } else {
            char c = (char)keysym.sym;
            key.bytes = std::string(1, (modifiers & B_SHIFT_KEY) ? shifted_us_character(c) : c);
        }
    } else {
        SDL_Event text;
        if (SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1)
            key.bytes = text.text.text;
        if (key.bytes.empty())
            return;
    }
    fEvents->Key(event.windowID, key);
}

void SdlBackend::KeyUp(const SDL_KeyboardEvent& event)
{
    const SDL_Keysym& keysym = event.keysym;
    KeyEvent key;
    if (!StartKey(keysym, &key))
        return;
    key.down = false;
    uint8 byte = sdl_key_to_byte(keysym.sym);
    bool printable = is_printable_key(keysym.sym);
    key.bytes = byte ? std::string(1, (char)byte) : (printable ? std::string(1, (char)keysym.sym) : "");
    if (!key.bytes.empty())
        fEvents->Key(event.windowID, key);
}

}  // namespace kit
