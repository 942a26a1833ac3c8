// HeadlessBackend: a screen in memory, for tests and machines without a display. It
// holds its windows' pixels, stacking and focus, and behaves toward them as a plain
// window manager would: the window under the pointer gets the press and keeps the
// pointer until every button is up, a newly shown or clicked window takes the focus,
// and a resize by the user is held to the window's size limits. Input comes from
// its HeadlessControls (the Inject calls, on the display server's thread). Its
// clipboard is text kept in memory.
//
// The screen is 1024 x 768 unless VISTREL_HEADLESS_SCREEN says otherwise ("WxH").
// Nothing frames its windows and the whole screen is theirs, unless a test sets a
// window manager's frame and work area: then a normal window, when first shown, has
// its frame put where its content was asked to be, as a framing window manager does.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "DisplayBackend.h"
#include "HeadlessControls.h"

namespace kit {

class HeadlessBackend : public DisplayBackend, public HeadlessControls {
public:
    HeadlessBackend();

    status_t Init(DisplayEvents* events) override;
    const char* Name() const override { return "headless"; }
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
    void SetPointerVisible(bool visible) override { fPointerVisible = visible; }
    void SetWindowRole(uint32 window, const WindowRole& role) override;
    status_t GetFramebuffer(uint32 window, Framebuffer* framebuffer) override;
    void UpdateFramebuffer(uint32 window, const clipping_rect* rects, int32 count) override;
    void WaitEvents(bigtime_t timeout) override;
    void Wake() override;
    bool QueryPointer(int32* x, int32* y) override;
    void SetClipboardText(const std::string& text) override;
    bool ClipboardText(std::string* text) override;
    HeadlessControls* Headless() override { return this; }

    // HeadlessControls
    void SetScreenSize(int32 width, int32 height) override;
    void SetWindowManager(const FrameExtents& extents, BRect workArea) override;
    uint32 FocusedWindow() const override { return fFocus; }
    bool PointerVisible() const override { return fPointerVisible; }
    int32 UpdatesSent(uint32 window) const override;
    void InjectMouseMove(int32 x, int32 y) override;
    void InjectMouseButton(int32 x, int32 y, uint32 button, bool down, int32 clicks) override;
    void InjectWheel(float dx, float dy) override;
    void InjectKey(const KeyEvent& event) override;
    void InjectClose(uint32 window) override;
    void InjectResize(uint32 window, int32 width, int32 height) override;
    void InjectMove(uint32 window, int32 x, int32 y) override;
    void InjectDrop(uint32 window, const std::vector<std::string>& paths) override;
    void InjectActivate(uint32 window) override;

    // The bottom-most window first.
    const std::vector<uint32>& Stacking() const { return fStack; }
    // The top visible window at a screen point, 0 for the desktop.
    uint32 WindowAt(int32 x, int32 y) const;

private:
    struct Window {
        int32 x = 0, y = 0, width = 1, height = 1;
        int32 minWidth = 1, minHeight = 1, maxWidth = 32767, maxHeight = 32767;
        bool visible = false;
        bool popup = false;
        bool resizable = true;
        bool placed = false;
        std::vector<uint32> pixels;
        uint64 generation = 0;  // of `pixels`, counted up each time they are made anew
        int32 updatesSent = 0;
        std::string title;
        WindowRole role;
    };

    Window* Find(uint32 window);
    const Window* Find(uint32 window) const;
    void SetFocus(uint32 window);
    void Restack(uint32 window);
    void Place(uint32 window);

    DisplayEvents* fEvents = nullptr;
    int32 fScreenWidth = 1024;
    int32 fScreenHeight = 768;
    FrameExtents fExtents;
    BRect fWorkArea;
    std::map<uint32, Window> fWindows;
    std::vector<uint32> fStack;  // bottom first
    uint32 fNextHandle = 1;
    uint32 fFocus = 0;
    uint32 fGrab = 0;
    uint32 fButtons = 0;
    int32 fPointerX = 0, fPointerY = 0;
    std::string fClipboard;
    bool fClipboardSet = false;
    bool fPointerVisible = true;

    std::mutex fWakeLock;
    std::condition_variable fWakeSignal;
    bool fWoken = false;
};

}  // namespace kit
