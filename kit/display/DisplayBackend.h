// The contract between the display server and a backend (the desktop's windows, or
// a headless screen for tests). A backend is made, used and destroyed on the display
// server's thread only, except Wake, which any thread may call. It knows windows by
// the handles it gives out, reports input and window changes through the
// DisplayEvents it was started with, and hands out each window's framebuffer:
// B_RGB32 pixels (B, G, R, unused) that the server writes and then asks to show.
// Every platform service the kit needs (the clipboard, the bell, the pointer) is an
// operation here, so nothing above the display knows which backend runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Rect.h"
#include "Region.h"
#include "SupportDefs.h"

namespace kit {

enum class WindowKind {
    Normal,  // a titled window with a frame, as the window manager decorates it
    Popup    // a borderless window above every other, without a task-bar entry (menus)
};

struct BackendWindowSettings {
    int32 x = 0;  // top-left of the content area on the screen
    int32 y = 0;
    int32 width = 1;  // content area in pixels
    int32 height = 1;
    std::string title;
    WindowKind kind = WindowKind::Normal;
    bool resizable = true;
};

// What a window manager's frame adds around a window's content area, in pixels.
struct FrameExtents {
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;
};

// How the window manager is to treat a framed window beyond its size: the window it
// belongs to (kept over it), whether it is a dialog, and what its frame offers.
struct WindowRole {
    uint32 parent = 0;  // the backend handle of that window; 0 for none
    bool dialog = false;
    bool closable = true;
    bool zoomable = true;
    bool minimizable = true;
    bool resizable = true;
};

struct Framebuffer {
    uint8* pixels = nullptr;
    int32 width = 0;
    int32 height = 0;
    int32 bytesPerRow = 0;
    // Changes whenever the backend made the window's pixels anew (a new size, a new
    // surface): what was written before is gone and the whole window is to be filled.
    uint64 generation = 0;
};

struct KeyEvent {
    bool down = true;
    bool repeat = false;
    std::string bytes;  // UTF-8 of the character, or the key byte of InterfaceDefs.h
    int32 rawChar = 0;  // the character without modifiers applied
    int32 key = 0;      // the physical key
    uint32 modifiers = 0;
};

// What a backend reports, on the server's thread. Positions are in pixels of the
// window's content area.
class DisplayEvents {
public:
    virtual ~DisplayEvents() {}
    virtual void MouseMoved(uint32 window, int32 x, int32 y) = 0;
    // button is one of B_PRIMARY_MOUSE_BUTTON, B_SECONDARY_... , B_TERTIARY_...
    virtual void MouseButton(uint32 window, int32 x, int32 y, uint32 button, bool down, int32 clicks) = 0;
    virtual void MouseWheel(uint32 window, float dx, float dy) = 0;
    virtual void Key(uint32 window, const KeyEvent& event) = 0;
    virtual void ModifiersChanged(uint32 modifiers) = 0;
    virtual void CloseRequested(uint32 window) = 0;
    virtual void WindowMoved(uint32 window, int32 x, int32 y) = 0;
    virtual void WindowResized(uint32 window, int32 width, int32 height) = 0;
    virtual void FocusChanged(uint32 window, bool focused) = 0;
    virtual void FilesDropped(uint32 window, const std::vector<std::string>& paths) = 0;
    // The backend lost what was shown in the window (exposed, or its surface was made anew).
    virtual void WindowExposed(uint32 window) = 0;
    // The window manager has framed and placed the shown window: where its content area
    // is now and what its frame adds. Reported when the window is shown and whenever
    // the frame changes; without a window manager the extents are zero.
    virtual void WindowPlaced(uint32 window, int32 x, int32 y, const FrameExtents& extents) = 0;
};

class HeadlessControls;

class DisplayBackend {
public:
    virtual ~DisplayBackend() {}

    virtual status_t Init(DisplayEvents* events) = 0;
    virtual const char* Name() const = 0;
    // The screen in pixels, inclusive edges.
    virtual BRect ScreenFrame() = 0;
    // The part of the screen that windows may cover, frames included: the screen less
    // the panels along its edges (the work area). Read anew each time.
    virtual BRect UsableFrame() { return ScreenFrame(); }

    // 0 when the window cannot be made.
    virtual uint32 CreateWindow(const BackendWindowSettings& settings) = 0;
    virtual void DestroyWindow(uint32 window) = 0;
    virtual void ShowWindow(uint32 window, bool show) = 0;
    // Shows a hidden window without giving it the focus, directly below `above`: shown
    // windows, bottom first, which stay on top of it in that order.
    virtual void ShowWindowBelow(uint32 window, const std::vector<uint32>& above) = 0;
    virtual void MoveWindow(uint32 window, int32 x, int32 y) = 0;
    virtual void ResizeWindow(uint32 window, int32 width, int32 height) = 0;
    virtual void SetTitle(uint32 window, const char* title) = 0;
    // Sizes in pixels; the window manager holds the window to them.
    virtual void SetSizeLimits(uint32 window, int32 minWidth, int32 minHeight, int32 maxWidth, int32 maxHeight) = 0;
    virtual void Raise(uint32 window) = 0;
    // Makes the window cover the whole screen above everything, without a frame, or
    // gives it back to the window manager. The new frame comes back as a move and a
    // resize, as the user's would; the size limits are lifted meanwhile by the server.
    virtual void SetFullScreen(uint32 window, bool fullScreen) = 0;
    // Shows or hides the pointer over every window of the program.
    virtual void SetPointerVisible(bool visible) { (void)visible; }
    // Whether a window that takes the focus has come to the front: so under a window
    // manager; on a bare X server the focus moves without raising anything.
    virtual bool FocusRaises(uint32 window)
    {
        (void)window;
        return true;
    }
    // Given before the window is first shown, and again before each later showing.
    virtual void SetWindowRole(uint32 window, const WindowRole& role) = 0;

    // The window's pixels now; they may move after the window changes size.
    virtual status_t GetFramebuffer(uint32 window, Framebuffer* framebuffer) = 0;
    // Shows the given rectangles of the framebuffer.
    virtual void UpdateFramebuffer(uint32 window, const clipping_rect* rects, int32 count) = 0;

    // Waits for events up to `timeout` microseconds, or until Wake, reporting each.
    virtual void WaitEvents(bigtime_t timeout) = 0;
    virtual void Wake() = 0;
    virtual void Beep() {}
    // Where the pointer is on the screen now, asked of the display itself; false
    // when the backend cannot tell.
    virtual bool QueryPointer(int32* x, int32* y)
    {
        (void)x;
        (void)y;
        return false;
    }

    // The clipboard's text; ClipboardText is false when it holds none.
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual bool ClipboardText(std::string* text) = 0;

    // The controls a test drives a screen in memory with; null on a real display.
    virtual HeadlessControls* Headless() { return nullptr; }
};

// The backends there are, by the name VISTREL_DISPLAY gives them.
struct BackendFactory {
    const char* name;
    std::unique_ptr<DisplayBackend> (*create)();
};
const std::vector<BackendFactory>& display_backends();
// The backend VISTREL_DISPLAY names (the first when it names none), not started yet.
std::unique_ptr<DisplayBackend> make_display_backend();
// Starts it reporting to `events`. A display that cannot be opened ends the program
// with one line and a failure status: windows nobody can see are no use to a user.
void start_display_backend(DisplayBackend& backend, DisplayEvents* events);

std::unique_ptr<DisplayBackend> make_sdl_backend();
std::unique_ptr<DisplayBackend> make_x11_backend();
std::unique_ptr<DisplayBackend> make_headless_backend();

}  // namespace kit
