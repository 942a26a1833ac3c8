// SdlBackend: real windows on the desktop through SDL2 (X11 or Wayland). SDL is
// initialised and driven entirely on the display server's thread. A window's
// framebuffer is its SDL window surface, which on X11 is SDL_PIXELFORMAT_RGB888,
// byte for byte B_RGB32; a surface of another format gets a B_RGB32 shadow that is
// converted as it is shown.
#pragma once

#include <SDL.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DisplayBackend.h"

namespace kit {

class SdlBackend : public DisplayBackend {
public:
    SdlBackend();
    ~SdlBackend() override;

    status_t Init(DisplayEvents* events) override;
    const char* Name() const override { return "sdl"; }
    BRect ScreenFrame() override;
    BRect UsableFrame() override;

    uint32 CreateWindow(const BackendWindowSettings& settings) override;
    void DestroyWindow(uint32 window) override;
    void ShowWindow(uint32 window, bool show) override;
    void ShowWindowBelow(uint32 window, const std::vector<uint32>& above) override;
    void MoveWindow(uint32 window, int32 x, int32 y) override;
    void ResizeWindow(uint32 window, int32 width, int32 height) override;
    void SetTitle(uint32 window, const char* title) override;
    void SetSizeLimits(uint32 window, int32 minWidth, int32 minHeight, int32 maxWidth, int32 maxHeight) override;
    void Raise(uint32 window) override;
    void SetFullScreen(uint32 window, bool fullScreen) override;
    void SetPointerVisible(bool visible) override;
    void SetWindowRole(uint32 window, const WindowRole& role) override;
    status_t GetFramebuffer(uint32 window, Framebuffer* framebuffer) override;
    void UpdateFramebuffer(uint32 window, const clipping_rect* rects, int32 count) override;
    void WaitEvents(bigtime_t timeout) override;
    void Wake() override;
    void Beep() override;
    bool QueryPointer(int32* x, int32* y) override;
    bool FocusRaises(uint32 window) override;
    void SetClipboardText(const std::string& text) override;
    bool ClipboardText(std::string* text) override;

private:
    // SDL makes a window's surface anew when the window changes size; each surface
    // it hands out for a window has a generation of its own.
    struct SurfaceGeneration {
        uint64 generation = 1;
        int32 width = 0, height = 0;  // of the surface last handed out
    };
    struct Shadow {
        uint64 generation = 0;  // of the window surface the shadow was made for
        std::vector<uint32> pixels;
        int32 width = 0, height = 0;
    };

    uint64 GenerationOf(uint32 window, const SDL_Surface* surface);

    void Dispatch(const SDL_Event& event);
    void WindowEvent(const SDL_WindowEvent& event);
    void KeyDown(const SDL_KeyboardEvent& event);
    void KeyUp(const SDL_KeyboardEvent& event);
    bool StartKey(const SDL_Keysym& keysym, KeyEvent* key);
    SDL_Window* Find(uint32 window) const;
    // Tells where the window manager put a window just shown, and what its frame adds.
    void ReportPlacement(uint32 window);
    void FrameExtentsChanged(const SDL_Event& event);

    // The desktop's menus close on a press anywhere outside them and when another
    // program takes the focus. X gives such a press only to the window it lands on,
    // so while a pop-up shows, a press outside every window of ours is reported to
    // it (with its release); the focus going to another program asks it to close.
    static int WatchEvent(void* backend, SDL_Event* event);
    void NoteRawPress(const SDL_Event& event);
    void RawPressDispatched(const SDL_Event& event);
    void FocusLost();
    std::vector<uint32> ShownPopups() const;
    bool IsOurs(unsigned long x11Window) const { return fX11Windows.count(x11Window) != 0; }

    DisplayEvents* fEvents = nullptr;
    uint32 fWakeEvent = 0;
    bool fStarted = false;
    std::map<uint32, SurfaceGeneration> fGenerations;
    std::map<uint32, Shadow> fShadows;
    uint32 fDropWindow = 0;
    std::vector<std::string> fDropped;
    std::map<unsigned long, uint32> fX11Windows;  // X window to SDL window id
    struct RawPress {
        unsigned long serial = 0;  // the X event's
        bool outside = false;      // over no window of ours while a pop-up showed
        int32 x = 0, y = 0;        // screen
        uint32 button = 0;
    };
    std::deque<RawPress> fRawPresses;  // noted as SDL reads them, until dispatched
    // What this program put on the clipboard last, given back while the clipboard
    // holds no text of anybody's.
    std::string fClipboard;
    bool fClipboardSet = false;
};

// Translation of SDL's keys and modifiers into the kit's, shared with the tests.
uint32 sdl_modifiers_to_kit(uint16 sdlModifiers);
// The key byte for a key that is not a character (arrows, Enter ...), 0 for others.
uint8 sdl_key_to_byte(SDL_Keycode key);
// The character a printable key gives with Shift on a US keyboard ('/' -> '?').
char shifted_us_character(char character);

}  // namespace kit
