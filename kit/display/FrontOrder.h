// FrontOrder: how the server's windows stack as the user sees them, and which holds
// the focus. Pop-ups (menus) stay above everything, the last shown on top. Normal
// windows stack in the order they were made: one shown for the first time goes
// below the windows made after it that are already shown (pictures opened together
// load in any order), else on top; activated, or focused by the user where focus
// raises (under a window manager), a window comes to the front. A window that hides hands the focus to the top one,
// whatever the window manager would pick (often the one active before it, raised over newer ones). Every operation runs
// on the server's thread and checks it.
#pragma once

#include <vector>

#include "ThreadAffinity.h"
#include "WindowRegistry.h"

namespace kit {

class FrontOrder {
public:
    FrontOrder(const ThreadAffinity& thread, DisplayBackend& backend, WindowRegistry& windows);

    void Show(int32 id, bool show);
    void Activate(int32 id);
    // The backend reports that the window got or lost the keyboard focus.
    void FocusChanged(uint32 handle, bool focused);
    // Takes a window out of every order before it is destroyed.
    void Forget(int32 id);

    // The visible framed window shown or activated last, 0 for none.
    int32 FrontWindow() const;
    int32 FocusWindow() const;
    // Visible pop-ups, the top one last.
    const std::vector<int32>& Popups() const;
    ServerWindow* TopPopup();

private:
    void ShowPopup(ServerWindow* window, bool show);
    void ShowNormal(ServerWindow* window);
    void BringToFront(int32 id);
    ServerWindow* ShownMadeAfter(int32 id);
    void LeaveFront(int32 id);

    const ThreadAffinity& fThread;
    DisplayBackend& fBackend;
    WindowRegistry& fWindows;
    std::vector<int32> fPopupOrder;  // visible pop-ups, last on top
    std::vector<int32> fFrontOrder;  // visible normal windows, the front one last
    int32 fFocusWindow = 0;
    int32 fPendingFocus = 0;  // shown or activated, its focus not reported yet
};

}  // namespace kit
