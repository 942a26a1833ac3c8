/*
 * Keeps a map of window records, a bottom-first stack, one focus and one pointer grab, and answers
 * each change with calls on the DisplayEvents given to Init, which must therefore run before
 * windows are shown or input is injected. The Inject methods pick a target from the grab, the
 * stack or the focus and report to it directly, with no event queue in between. WaitEvents thus
 * hands out nothing; it only sleeps until Wake or the timeout. Only the wake flag is guarded by a
 * lock, so all other state belongs to one thread.
 */
#include "HeadlessBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace kit {

std::unique_ptr<DisplayBackend> make_headless_backend()
{
    return std::unique_ptr<DisplayBackend>(new HeadlessBackend());
}

HeadlessBackend::HeadlessBackend()
{
    const char* size = getenv("VISTREL_HEADLESS_SCREEN");
    int width, height;
    // Both numbers must parse and be positive, or the default size stays: "800x600" is taken,
    // while "800" yields one match and is ignored.
    if (size && sscanf(size, "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
        fScreenWidth = width;
        fScreenHeight = height;
    }
}

status_t HeadlessBackend::Init(DisplayEvents* events)
{
    fEvents = events;
    return B_OK;
}

BRect HeadlessBackend::ScreenFrame()
{
    // BRect edges are inclusive, so a width of 1024 gives a right edge of 1023.
    return BRect(0, 0, fScreenWidth - 1, fScreenHeight - 1);
}

BRect HeadlessBackend::UsableFrame()
{
    return fWorkArea.IsValid() ? fWorkArea : ScreenFrame();
}

// Windows already placed keep their position; new extents shift only those whose first placement
// is still to come.
void HeadlessBackend::SetWindowManager(const FrameExtents& extents, BRect workArea)
{
    fExtents = extents;
    fWorkArea = workArea;
}

void HeadlessBackend::SetScreenSize(int32 width, int32 height)
{
    fScreenWidth = std::max<int32>(1, width);
    fScreenHeight = std::max<int32>(1, height);
}

HeadlessBackend::Window* HeadlessBackend::Find(uint32 window)
{
    auto found = fWindows.find(window);
    return found == fWindows.end() ? nullptr : &found->second;
}

const HeadlessBackend::Window* HeadlessBackend::Find(uint32 window) const
{
    auto found = fWindows.find(window);
    return found == fWindows.end() ? nullptr : &found->second;
}

uint32 HeadlessBackend::CreateWindow(const BackendWindowSettings& settings)
{
    // Handles count up from 1, which leaves 0 free to mean no window in fFocus, fGrab and
    // WindowAt.
    uint32 handle = fNextHandle++;
    Window& window = fWindows[handle];
    window.x = settings.x;
    window.y = settings.y;
    window.width = std::max<int32>(1, settings.width);
    window.height = std::max<int32>(1, settings.height);
    window.popup = settings.kind == WindowKind::Popup;
    window.resizable = settings.resizable;
    window.title = settings.title;
    fStack.push_back(handle);
    return handle;
}

void HeadlessBackend::SetWindowRole(uint32 window, const WindowRole& role)
{
    if (Window* w = Find(window))
        w->role = role;
}

void HeadlessBackend::DestroyWindow(uint32 window)
{
    // Hiding comes first, while the record still exists: SetFocus reports the loss only for a
    // window that Find knows, and the focus can pass to the next one.
    ShowWindow(window, false);
    fWindows.erase(window);
    fStack.erase(std::remove(fStack.begin(), fStack.end(), window), fStack.end());
    if (fGrab == window)
        fGrab = 0;
}

// Adds the handle even if it was not in the stack, so callers check with Find first.
void HeadlessBackend::Restack(uint32 window)
{
    fStack.erase(std::remove(fStack.begin(), fStack.end(), window), fStack.end());
    fStack.push_back(window);
}

void HeadlessBackend::SetFocus(uint32 window)
{
    if (window == fFocus)
        return;
    // fFocus changes before either report, so a handler that asks for the focused window gets the
    // new one. The loss is reported before the gain.
    uint32 old = fFocus;
    fFocus = window;
    if (old && Find(old))
        fEvents->FocusChanged(old, false);
    if (window)
        fEvents->FocusChanged(window, true);
}

void HeadlessBackend::ShowWindow(uint32 window, bool show)
{
    Window* w = Find(window);
    // Showing a window that is already visible neither raises it nor gives it the focus.
    if (!w || w->visible == show)
        return;
    w->visible = show;
    if (show) {
        Restack(window);
        if (!w->popup) {
            SetFocus(window);
            Place(window);
        }
        return;
    }
    // The focus falls to the topmost visible window that is not a pop-up, or to 0 if there is
    // none.
    if (fFocus == window) {
        uint32 next = 0;
        for (auto it = fStack.rbegin(); it != fStack.rend(); ++it) {
            const Window* other = Find(*it);
            if (*it != window && other && other->visible && !other->popup) {
                next = *it;
                break;
            }
        }
        SetFocus(next);
    }
}

void HeadlessBackend::ShowWindowBelow(uint32 window, const std::vector<uint32>& above)
{
    Window* w = Find(window);
    if (!w || w->visible)
        return;
    w->visible = true;
    fStack.erase(std::remove(fStack.begin(), fStack.end(), window), fStack.end());
    fStack.push_back(window);
    // Each listed window goes to the top in turn, so the last ends highest: with a stack of 1, 2,
    // 3, showing 4 below {2, 3} gives 1, 4, 2, 3. The focus is left alone.
    for (uint32 other : above)
        if (Find(other))
            Restack(other);
    Place(window);
}

void HeadlessBackend::Place(uint32 window)
{
    Window* w = Find(window);
    // The frame offset is added once: content asked for at 100, 100 with extents of left 4 and top
    // 24 lands at 104, 124, and showing it again reports that same place. The window must exist,
    // as Find's result is not checked here.
    if (!w->placed) {
        w->placed = true;
        w->x += fExtents.left;
        w->y += fExtents.top;
    }
    fEvents->WindowPlaced(window, w->x, w->y, fExtents);
}

void HeadlessBackend::MoveWindow(uint32 window, int32 x, int32 y)
{
    if (Window* w = Find(window)) {
        w->x = x;
        w->y = y;
    }
}

// Applies no size limits and reports nothing; callers that need either do it themselves.
void HeadlessBackend::ResizeWindow(uint32 window, int32 width, int32 height)
{
    Window* w = Find(window);
    if (!w)
        return;
    width = std::max<int32>(1, width);
    height = std::max<int32>(1, height);
    if (width == w->width && height == w->height)
        return;
    w->width = width;
    w->height = height;
    w->pixels.clear();  // a new framebuffer, as a real window system gives after a resize
}

// As a window manager does: the window takes the whole screen on top, and the
// program puts it back where it was itself.
void HeadlessBackend::SetFullScreen(uint32 window, bool fullScreen)
{
    Window* w = Find(window);
    if (!w || !fullScreen)
        return;
    w->x = 0;
    w->y = 0;
    // Goes past the window's size limits, since ResizeWindow does not apply them.
    ResizeWindow(window, fScreenWidth, fScreenHeight);
    Restack(window);
    fEvents->WindowMoved(window, 0, 0);
    fEvents->WindowResized(window, w->width, w->height);
}

void HeadlessBackend::SetTitle(uint32 window, const char* title)
{
    if (Window* w = Find(window))
        w->title = title ? title : "";
}

void HeadlessBackend::SetSizeLimits(uint32 window, int32 minWidth, int32 minHeight, int32 maxWidth, int32 maxHeight)
{
    Window* w = Find(window);
    if (!w)
        return;
    w->minWidth = minWidth;
    w->minHeight = minHeight;
    // A maximum below the minimum is lifted to it, because std::clamp requires ordered bounds: a
    // minimum of 200 with a maximum of 100 becomes 200 for both. InjectResize relies on this too.
    w->maxWidth = std::max(minWidth, maxWidth);
    w->maxHeight = std::max(minHeight, maxHeight);
    // Like a real window system: a window outside its new limits is brought inside
    // them, and the new size is reported.
    int32 width = std::clamp(w->width, w->minWidth, w->maxWidth);
    int32 height = std::clamp(w->height, w->minHeight, w->maxHeight);
    if (width == w->width && height == w->height)
        return;
    ResizeWindow(window, width, height);
    fEvents->WindowResized(window, w->width, w->height);
}

void HeadlessBackend::Raise(uint32 window)
{
    Window* w = Find(window);
    if (!w)
        return;
    Restack(window);
    // A hidden window or a pop-up moves in the stack without taking the focus.
    if (w->visible && !w->popup)
        SetFocus(window);
}

status_t HeadlessBackend::GetFramebuffer(uint32 window, Framebuffer* framebuffer)
{
    Window* w = Find(window);
    if (!w)
        return B_BAD_VALUE;
    size_t size = (size_t)w->width * w->height;
    // Comparing the pixel count is enough because ResizeWindow empties the buffer: going from
    // 200x100 to 100x200 still makes new pixels and a new generation.
    if (w->pixels.size() != size) {
        w->pixels.assign(size, 0xff000000u);
        w->generation++;
    }
    // The pointer leads into the window's own vector, so it holds only until the next change of
    // size or the window's destruction.
    framebuffer->pixels = (uint8*)w->pixels.data();
    framebuffer->width = w->width;
    framebuffer->height = w->height;
    framebuffer->bytesPerRow = w->width * 4;
    framebuffer->generation = w->generation;
    return B_OK;
}

void HeadlessBackend::UpdateFramebuffer(uint32 window, const clipping_rect*, int32)
{
    // Counts calls, not rectangles; the pixels are already in place.
    if (Window* w = Find(window))
        w->updatesSent++;
}

int32 HeadlessBackend::UpdatesSent(uint32 window) const
{
    const Window* w = Find(window);
    return w ? w->updatesSent : 0;
}

void HeadlessBackend::WaitEvents(bigtime_t timeout)
{
    std::unique_lock<std::mutex> lock(fWakeLock);
    // Checking the flag means a Wake sent before the wait began is not lost and a spurious wakeup
    // does not end it. Several Wakes before one wait count as one.
    fWakeSignal.wait_for(lock, std::chrono::microseconds(timeout), [this] { return fWoken; });
    fWoken = false;
}

void HeadlessBackend::Wake()
{
    {
        std::lock_guard<std::mutex> lock(fWakeLock);
        fWoken = true;
    }
    fWakeSignal.notify_one();
}

uint32 HeadlessBackend::WindowAt(int32 x, int32 y) const
{
    // Pop-ups stay above every other window.
    for (int pass = 0; pass < 2; pass++)
        for (auto it = fStack.rbegin(); it != fStack.rend(); ++it) {
            const Window* w = Find(*it);
            if (!w || !w->visible || w->popup != (pass == 0))
                continue;
            // The right and bottom edges are exclusive: a window at x 10 with width 100 covers 10
            // to 109.
            if (x >= w->x && x < w->x + w->width && y >= w->y && y < w->y + w->height)
                return *it;
        }
    return 0;
}

bool HeadlessBackend::QueryPointer(int32* x, int32* y)
{
    *x = fPointerX;
    *y = fPointerY;
    return true;
}

void HeadlessBackend::SetClipboardText(const std::string& text)
{
    fClipboard = text;
    fClipboardSet = true;
}

bool HeadlessBackend::ClipboardText(std::string* text)
{
    *text = fClipboard;
    return fClipboardSet;
}

void HeadlessBackend::InjectMouseMove(int32 x, int32 y)
{
    fPointerX = x;
    fPointerY = y;
    // During a grab the window gets the move wherever the pointer is, so its local coordinates may
    // be negative or beyond its size.
    uint32 window = fGrab ? fGrab : WindowAt(x, y);
    if (const Window* w = Find(window))
        fEvents->MouseMoved(window, x - w->x, y - w->y);
}

void HeadlessBackend::InjectMouseButton(int32 x, int32 y, uint32 button, bool down, int32 clicks)
{
    // The window hears of the pointer's arrival before the button, as with a real mouse.
    if (x != fPointerX || y != fPointerY)
        InjectMouseMove(x, y);
    uint32 window = fGrab ? fGrab : WindowAt(x, y);
    fButtons = down ? (fButtons | button) : (fButtons & ~button);
    const Window* w = Find(window);
    // Only a press with no grab in force picks a window; further buttons go to the same one.
    // Raising it here makes the focus change arrive before the press.
    if (down && fGrab == 0 && w) {
        fGrab = window;
        if (!w->popup) {
            Raise(window);
        }
    }
    if (w)
        fEvents->MouseButton(window, x - w->x, y - w->y, button, down, clicks);
    // Released only after the event is sent, so the last button's release still reaches the window
    // that got the press, even when the pointer has left it.
    if (fButtons == 0)
        fGrab = 0;
}

void HeadlessBackend::InjectWheel(float dx, float dy)
{
    // The wheel follows the pointer, regardless of grab and focus.
    uint32 window = WindowAt(fPointerX, fPointerY);
    if (window)
        fEvents->MouseWheel(window, dx, dy);
}

void HeadlessBackend::InjectKey(const KeyEvent& event)
{
    if (fFocus)
        fEvents->Key(fFocus, event);
    else
        fEvents->ModifiersChanged(event.modifiers);
}

void HeadlessBackend::InjectClose(uint32 window)
{
    if (Find(window))
        fEvents->CloseRequested(window);
}

void HeadlessBackend::InjectResize(uint32 window, int32 width, int32 height)
{
    Window* w = Find(window);
    if (!w || !w->resizable)
        return;
    width = std::clamp(width, w->minWidth, w->maxWidth);
    height = std::clamp(height, w->minHeight, w->maxHeight);
    ResizeWindow(window, width, height);
    // Reported even when clamping leaves the size as it was.
    fEvents->WindowResized(window, w->width, w->height);
}

void HeadlessBackend::InjectMove(uint32 window, int32 x, int32 y)
{
    Window* w = Find(window);
    if (!w)
        return;
    w->x = x;
    w->y = y;
    fEvents->WindowMoved(window, x, y);
}

void HeadlessBackend::InjectDrop(uint32 window, const std::vector<std::string>& paths)
{
    if (Find(window))
        fEvents->FilesDropped(window, paths);
}

void HeadlessBackend::InjectActivate(uint32 window)
{
    Raise(window);
}

}  // namespace kit
