/*
 * Keeps two lists of window ids, visible pop-ups and visible normal windows, both ordered from
 * bottom to top, and asks the backend to stack the real windows to match. Show and Activate change
 * the lists and note in fPendingFocus which normal window should get the focus; the backend's
 * later report reaches FocusChanged, which settles it. Hiding a normal window and Forget both go
 * through LeaveFront, which may raise the next one. The lists hold ids, so windows are looked up
 * in the registry at each use.
 */
#include "FrontOrder.h"

#include <algorithm>

#include "Message.h"
#include "OS.h"

namespace kit {

namespace {

void remove_id(std::vector<int32>* order, int32 id)
{
    order->erase(std::remove(order->begin(), order->end(), id), order->end());
}

}  // namespace

FrontOrder::FrontOrder(const ThreadAffinity& thread, DisplayBackend& backend, WindowRegistry& windows)
    : fThread(thread), fBackend(backend), fWindows(windows)
{
}

void FrontOrder::Show(int32 id, bool show)
{
    ServerWindow* window = fWindows.Find(id);
    if (!window || window->state.visible == show)
        return;
    // When the real window cannot be made, visible stays false, so a later Show tries again
    // instead of stopping at the test above.
    if (show && !fWindows.Realize(window))
        return;
    window->state.visible = show;
    if (window->state.kind == WindowKind::Popup) {
        ShowPopup(window, show);
        return;
    }
    if (show) {
        ShowNormal(window);
        return;
    }
    // Hidden before it leaves the order, so that any raise LeaveFront asks for comes after this
    // window's hiding.
    fBackend.ShowWindow(window->handle, false);
    LeaveFront(id);
}

void FrontOrder::ShowPopup(ServerWindow* window, bool show)
{
    fThread.Check();
    remove_id(&fPopupOrder, window->id);
    if (show)
        fPopupOrder.push_back(window->id);
    fBackend.ShowWindow(window->handle, show);
}

void FrontOrder::ShowNormal(ServerWindow* window)
{
    fThread.Check();
    fWindows.ApplyRole(window);
    // Ids grow as windows are made, so a larger id means a newer window. With 5 and 3 shown, 5 at
    // the bottom, a first show of 4 finds 5: the list becomes 4, 5, 3 and the backend gets the
    // handles of 5 and 3.
    ServerWindow* above = window->shownBefore ? nullptr : ShownMadeAfter(window->id);
    window->shownBefore = true;
    if (above == nullptr) {
        BringToFront(window->id);
        fPendingFocus = window->id;
        fBackend.ShowWindow(window->handle, true);
        return;
    }
    auto place = std::find(fFrontOrder.begin(), fFrontOrder.end(), above->id);
    std::vector<uint32> handles;
    for (auto other = place; other != fFrontOrder.end(); ++other)
        if (ServerWindow* shown = fWindows.Find(*other))
            handles.push_back(shown->handle);
    fFrontOrder.insert(place, window->id);
    fBackend.ShowWindowBelow(window->handle, handles);
}

void FrontOrder::Activate(int32 id)
{
    ServerWindow* window = fWindows.Find(id);
    if (!window)
        return;
    if (window->state.visible && window->state.kind == WindowKind::Normal) {
        BringToFront(id);
        fPendingFocus = id;
    }
    if (window->handle != 0)
        fBackend.Raise(window->handle);
}

void FrontOrder::FocusChanged(uint32 handle, bool focused)
{
    ServerWindow* window = fWindows.FindByHandle(handle);
    if (!window)
        return;
    if (focused) {
        fFocusWindow = window->id;
        fPendingFocus = 0;  // the window manager has chosen
        // Focused by the user (a click), it came to the front, where focus raises.
        if (window->state.visible && window->state.kind == WindowKind::Normal && fBackend.FocusRaises(handle))
            BringToFront(window->id);
    } else if (fFocusWindow == window->id) {
        // Cleared only for the window that holds it: when one window's gain is reported before
        // another's loss, the late loss must not wipe out the new holder.
        fFocusWindow = 0;
    }
    std::unique_ptr<BMessage> message(new BMessage(B_WINDOW_ACTIVATED));
    message->AddInt64("when", system_time());
    message->AddBool("active", focused);
    fWindows.Deliver(window, std::move(message));
}

void FrontOrder::Forget(int32 id)
{
    fThread.Check();
    remove_id(&fPopupOrder, id);
    // Comes before fFocusWindow is cleared, since LeaveFront reads it to tell whether the focus
    // has to pass on.
    LeaveFront(id);
    if (fFocusWindow == id)
        fFocusWindow = 0;
}

void FrontOrder::BringToFront(int32 id)
{
    fThread.Check();
    remove_id(&fFrontOrder, id);
    fFrontOrder.push_back(id);
}

// The lowest shown normal window that was made after window `id`.
ServerWindow* FrontOrder::ShownMadeAfter(int32 id)
{
    fThread.Check();
    for (int32 shown : fFrontOrder)
        if (shown > id)
            return fWindows.Find(shown);
    return nullptr;
}

// Called once the window is hidden or gone: when it held the focus, or a window of
// ours was about to get it, the top remaining window is raised and takes the focus,
// so that nothing comes up over a window shown after it.
void FrontOrder::LeaveFront(int32 id)
{
    fThread.Check();
    auto found = std::find(fFrontOrder.begin(), fFrontOrder.end(), id);
    if (found == fFrontOrder.end())
        return;
    fFrontOrder.erase(found);
    // Worked out before fPendingFocus is cleared. With 1, 2, 3 in order and the focus on 3, hiding
    // 3 raises 2; with the focus outside our windows and none pending, nothing is raised.
    bool focusWasOurs = fFocusWindow == id || fPendingFocus != 0;
    if (fPendingFocus == id)
        fPendingFocus = 0;
    if (!focusWasOurs || fFrontOrder.empty())
        return;
    ServerWindow* top = fWindows.Find(fFrontOrder.back());
    if (top && top->id != fFocusWindow)
        fBackend.Raise(top->handle);
}

int32 FrontOrder::FrontWindow() const
{
    fThread.Check();
    return fFrontOrder.empty() ? 0 : fFrontOrder.back();
}

int32 FrontOrder::FocusWindow() const
{
    fThread.Check();
    return fFocusWindow;
}

const std::vector<int32>& FrontOrder::Popups() const
{
    fThread.Check();
    return fPopupOrder;
}

ServerWindow* FrontOrder::TopPopup()
{
    fThread.Check();
    return fPopupOrder.empty() ? nullptr : fWindows.Find(fPopupOrder.back());
}

}  // namespace kit
