// InputRouter: the server's side of what a backend reports. It sends the pointer,
// the wheel and keys to the window they belong to, as the platform's messages:
// while a pop-up (a menu) is open, pointer events go to the pop-up under the pointer
// or else the top one, and keys to the top one; while buttons are held, to the window
// that got the press. Ctrl+Alt+8, the screen-depth chord, belongs to the display, as
// a screen preference would. Dropped files go to the window they were dropped on as
// B_SIMPLE_DATA with their "refs"; window-manager changes go to the registry and the
// front order. Reports come on the server's thread only (every one checks it); the
// pointer, buttons and modifiers as last seen may be read from any thread.
#pragma once

#include <functional>
#include <mutex>

#include "FrontOrder.h"
#include "PointerHider.h"
#include "Presenter.h"
#include "ThreadAffinity.h"
#include "WindowRegistry.h"

namespace kit {

class InputRouter : public DisplayEvents {
public:
    InputRouter(const ThreadAffinity& thread, WindowRegistry& windows, FrontOrder& front, Presenter& presenter,
                std::function<void()> switchScreenDepth);

    // Any thread.
    void GetPointer(BPoint* screenWhere, uint32* buttons) const;
    bool PressBeganOnPopup() const;
    uint32 Modifiers() const;

    // The pointer as the display itself says it is now.
    void SetPointer(BPoint screenWhere);
    // Told of every move of the pointer, and whether it rests over a full-screen window.
    void SetPointerHider(PointerHider* hider) { fPointerHider = hider; }
    // Lets go of a window about to be destroyed.
    void Forget(int32 id);

    void MouseMoved(uint32 window, int32 x, int32 y) override;
    void MouseButton(uint32 window, int32 x, int32 y, uint32 button, bool down, int32 clicks) override;
    void MouseWheel(uint32 window, float dx, float dy) override;
    void Key(uint32 window, const KeyEvent& event) override;
    void ModifiersChanged(uint32 modifiers) override;
    void CloseRequested(uint32 window) override;
    void WindowMoved(uint32 window, int32 x, int32 y) override;
    void WindowResized(uint32 window, int32 width, int32 height) override;
    void FocusChanged(uint32 window, bool focused) override;
    void FilesDropped(uint32 window, const std::vector<std::string>& paths) override;
    void WindowExposed(uint32 window) override;
    void WindowPlaced(uint32 window, int32 x, int32 y, const FrameExtents& extents) override;

private:
    ServerWindow* PointerTarget(ServerWindow* source, BPoint screenWhere);
    ServerWindow* KeyTarget(uint32 window);
    void PostMouse(ServerWindow* target, uint32 what, BPoint screenWhere, int32 clicks);
    // Records a press or release; the buttons held afterwards.
    uint32 TrackButtons(ServerWindow* target, BPoint screenWhere, uint32 button, bool down);

    const ThreadAffinity& fThread;
    WindowRegistry& fWindows;
    FrontOrder& fFront;
    Presenter& fPresenter;
    std::function<void()> fSwitchScreenDepth;
    PointerHider* fPointerHider = nullptr;
    int32 fGrabWindow = 0;  // the window that got the press while buttons are held

    mutable std::mutex fLock;  // guards what follows, which any thread reads
    BPoint fPointer;
    uint32 fButtons = 0;
    bool fPressOnPopup = false;
    uint32 fModifiers = 0;
};

}  // namespace kit
