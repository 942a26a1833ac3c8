// HeadlessControls: what a test may do to a screen in memory, beyond what every
// backend does: set the screen and the window manager's frame, and act as the user
// (pointer, keys, the frame's close box, resize and move, dropped files). A backend
// that offers them returns them from DisplayBackend::Headless; they are used on the
// display server's thread only, like the backend itself.
#pragma once

#include <string>
#include <vector>

#include "DisplayBackend.h"

namespace kit {

class HeadlessControls {
public:
    virtual ~HeadlessControls() {}

    virtual void SetScreenSize(int32 width, int32 height) = 0;
    // The frame every normal window shown from now on gets, and the work area (an
    // invalid rectangle for the whole screen).
    virtual void SetWindowManager(const FrameExtents& extents, BRect workArea) = 0;
    // The backend handle of the window with the keyboard focus, 0 for none.
    virtual uint32 FocusedWindow() const = 0;
    // Whether the pointer shows, as the program last asked.
    virtual bool PointerVisible() const = 0;

    virtual void InjectMouseMove(int32 x, int32 y) = 0;
    virtual void InjectMouseButton(int32 x, int32 y, uint32 button, bool down, int32 clicks) = 0;
    virtual void InjectWheel(float dx, float dy) = 0;
    virtual void InjectKey(const KeyEvent& event) = 0;
    virtual void InjectClose(uint32 window) = 0;
    // A user's resize or move through the window frame.
    virtual void InjectResize(uint32 window, int32 width, int32 height) = 0;
    virtual void InjectMove(uint32 window, int32 x, int32 y) = 0;
    virtual void InjectDrop(uint32 window, const std::vector<std::string>& paths) = 0;
    virtual void InjectActivate(uint32 window) = 0;
    // How many times the window's pixels were sent to the screen (UpdateFramebuffer).
    virtual int32 UpdatesSent(uint32 window) const = 0;
};

}  // namespace kit
