/*
 * Turns backend reports into messages. A mouse report names a window by handle and a point inside
 * it; the point becomes a screen position, the receiver is chosen, and the point is converted
 * again for that receiver. PointerTarget chooses for moves, buttons and the wheel, KeyTarget for
 * keys, and the registry delivers what is built. fGrabWindow is used on the server's thread alone
 * and needs no lock, while the pointer, buttons and modifiers are guarded by fLock. Close, move,
 * resize, expose and placement reports pass straight to the registry, focus reports to the front
 * order.
 */
#include "InputRouter.h"

#include "Entry.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "OS.h"

namespace kit {

namespace {

std::unique_ptr<BMessage> key_message(const KeyEvent& event)
{
    std::unique_ptr<BMessage> message(new BMessage(event.down ? B_KEY_DOWN : B_KEY_UP));
    message->AddInt64("when", system_time());
    message->AddInt32("modifiers", (int32)event.modifiers);
    message->AddInt32("key", event.key);
    message->AddInt32("raw_char", event.rawChar);
    message->AddString("bytes", event.bytes.c_str());
    // Each byte also gets its own entry under one name, so a key that yields three bytes adds
    // three entries beside the whole string.
    for (char byte : event.bytes)
        message->AddInt8("byte", (int8)byte);
    if (event.repeat)
        message->AddInt32("be:key_repeat", 1);
    return message;
}

// Not Ctrl+Alt+F8: the X server keeps that for switching consoles.
bool is_depth_chord(const KeyEvent& event)
{
    return (event.modifiers & B_COMMAND_KEY) && (event.modifiers & B_OPTION_KEY) && event.rawChar == '8';
}

}  // namespace

InputRouter::InputRouter(const ThreadAffinity& thread, WindowRegistry& windows, FrontOrder& front, Presenter& presenter,
                         std::function<void()> switchScreenDepth)
    : fThread(thread),
      fWindows(windows),
      fFront(front),
      fPresenter(presenter),
      fSwitchScreenDepth(std::move(switchScreenDepth))
{
}

void InputRouter::GetPointer(BPoint* screenWhere, uint32* buttons) const
{
    // One lock covers both, so the position and the buttons belong to the same moment; either
    // argument may be null.
    std::lock_guard<std::mutex> lock(fLock);
    if (screenWhere)
        *screenWhere = fPointer;
    if (buttons)
        *buttons = fButtons;
}

bool InputRouter::PressBeganOnPopup() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fButtons != 0 && fPressOnPopup;
}

uint32 InputRouter::Modifiers() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fModifiers;
}

void InputRouter::SetPointer(BPoint screenWhere)
{
    fThread.Check();
    std::lock_guard<std::mutex> lock(fLock);
    fPointer = screenWhere;
}

void InputRouter::Forget(int32 id)
{
    fThread.Check();
    // A grab left on a destroyed window would keep the next press, made with another button still
    // held, from setting a new one.
    if (fGrabWindow == id)
        fGrabWindow = 0;
}

// Where a pointer event goes: while a pop-up is open, the pop-up under the pointer or
// the top one (so that a click outside a menu reaches the menu, and a menu opened by a
// press follows the drag and the release of that press); else the window holding the
// grab while buttons are down; else the window it happened in.
ServerWindow* InputRouter::PointerTarget(ServerWindow* source, BPoint screenWhere)
{
    fThread.Check();
    const std::vector<int32>& popups = fFront.Popups();
    if (!popups.empty()) {
        // Goes from the last shown down, so where pop-ups overlap the upper one gets the event.
        for (auto id = popups.rbegin(); id != popups.rend(); ++id) {
            ServerWindow* popup = fWindows.Find(*id);
            if (popup && popup->state.frame.Contains(screenWhere))
                return popup;
        }
        return fFront.TopPopup();
    }
    if (fGrabWindow)
        if (ServerWindow* grab = fWindows.Find(fGrabWindow))
            return grab;
    return source;
}

void InputRouter::PostMouse(ServerWindow* target, uint32 what, BPoint screenWhere, int32 clicks)
{
    fThread.Check();
    if (!target)
        return;
    uint32 buttons, modifiers;
    {
        // Copied in a block of its own so that the lock is free again before the message is built
        // and delivered.
        std::lock_guard<std::mutex> lock(fLock);
        buttons = fButtons;
        modifiers = fModifiers;
    }
    std::unique_ptr<BMessage> message(new BMessage(what));
    message->AddInt64("when", system_time());
    message->AddPoint("where", target->ToWindow(screenWhere));
    message->AddPoint("screen_where", screenWhere);
    message->AddInt32("buttons", (int32)buttons);
    message->AddInt32("modifiers", (int32)modifiers);
    if (what == B_MOUSE_DOWN)
        message->AddInt32("clicks", clicks);
    fWindows.Deliver(target, std::move(message));
}

void InputRouter::MouseMoved(uint32 window, int32 x, int32 y)
{
    ServerWindow* source = fWindows.FindByHandle(window);
    if (!source)
        return;
    // The report is relative to the source window: (10, 20) in a frame starting at (100, 50) is
    // (110, 70) on the screen. The target may be another window, so its own coordinates are worked
    // out from this.
    BPoint screenWhere(source->state.frame.left + x, source->state.frame.top + y);
    SetPointer(screenWhere);
    ServerWindow* target = PointerTarget(source, screenWhere);
    if (target && target->band.active)
        fPresenter.MoveBand(target, target->ToWindow(screenWhere));
    if (fPointerHider)
        fPointerHider->PointerMoved(target && target->state.fullScreen, system_time());
    PostMouse(target, B_MOUSE_MOVED, screenWhere, 0);
}

uint32 InputRouter::TrackButtons(ServerWindow* target, BPoint screenWhere, uint32 button, bool down)
{
    fThread.Check();
    std::lock_guard<std::mutex> lock(fLock);
    // Tested before fButtons changes: the first press of a series decides, and later presses keep
    // its answer until all buttons are up. With button bit 1 held, pressing 2 gives 3, releasing 1
    // leaves 2, and releasing 2 gives 0.
    if (down && fButtons == 0)
        fPressOnPopup = target && target->state.kind == WindowKind::Popup;
    fPointer = screenWhere;
    fButtons = down ? (fButtons | button) : (fButtons & ~button);
    if (fButtons == 0)
        fPressOnPopup = false;
    return fButtons;
}

void InputRouter::MouseButton(uint32 window, int32 x, int32 y, uint32 button, bool down, int32 clicks)
{
    ServerWindow* source = fWindows.FindByHandle(window);
    if (!source)
        return;
    BPoint screenWhere(source->state.frame.left + x, source->state.frame.top + y);
    // The target is chosen while the old grab still stands, so without a pop-up the last release
    // goes to the window that got the press.
    ServerWindow* target = PointerTarget(source, screenWhere);
    uint32 buttons = TrackButtons(target, screenWhere, button, down);
    // Kept before the grab is cleared below. If a press in window 3 opens menu 7, the release goes
    // to 7, and this still names 3 for the extra B_MOUSE_UP.
    ServerWindow* grab = fGrabWindow ? fWindows.Find(fGrabWindow) : nullptr;
    if (down && target && fGrabWindow == 0)
        fGrabWindow = target->id;
    if (buttons == 0)
        fGrabWindow = 0;
    PostMouse(target, down ? B_MOUSE_DOWN : B_MOUSE_UP, screenWhere, clicks);
    // A press whose release a pop-up took (a menu opened by it) ends in its own
    // window too, which would otherwise wait for that release.
    if (!down && buttons == 0 && grab && grab != target)
        PostMouse(grab, B_MOUSE_UP, screenWhere, clicks);
}

void InputRouter::MouseWheel(uint32 window, float dx, float dy)
{
    ServerWindow* source = fWindows.FindByHandle(window);
    if (!source)
        return;
    // The wheel report has no position, so the pointer as last seen is used.
    BPoint screenWhere;
    GetPointer(&screenWhere, nullptr);
    ServerWindow* target = PointerTarget(source, screenWhere);
    if (!target)
        return;
    std::unique_ptr<BMessage> message(new BMessage(B_MOUSE_WHEEL_CHANGED));
    message->AddInt64("when", system_time());
    message->AddFloat("be:wheel_delta_x", dx);
    message->AddFloat("be:wheel_delta_y", dy);
    message->AddInt32("modifiers", (int32)Modifiers());
    message->AddPoint("where", target->ToWindow(screenWhere));
    fWindows.Deliver(target, std::move(message));
}

ServerWindow* InputRouter::KeyTarget(uint32 window)
{
    fThread.Check();
    // With no pop-up open, the window the backend names comes first, and the focus window serves
    // when that handle is unknown.
    ServerWindow* target = fFront.TopPopup();
    if (!target)
        target = fWindows.FindByHandle(window);
    if (!target)
        target = fWindows.Find(fFront.FocusWindow());
    return target;
}

void InputRouter::Key(uint32 window, const KeyEvent& event)
{
    fThread.Check();
    ModifiersChanged(event.modifiers);
    if (is_depth_chord(event)) {
        // Holding the chord switches once; its repeats and its release are dropped here too, so no
        // window gets the 8.
        if (event.down && !event.repeat)
            fSwitchScreenDepth();
        return;
    }
    if (ServerWindow* target = KeyTarget(window))
        fWindows.Deliver(target, key_message(event));
}

void InputRouter::ModifiersChanged(uint32 modifiers)
{
    fThread.Check();
    std::lock_guard<std::mutex> lock(fLock);
    fModifiers = modifiers;
}

void InputRouter::CloseRequested(uint32 window)
{
    fWindows.CloseRequested(window);
}

void InputRouter::WindowMoved(uint32 window, int32 x, int32 y)
{
    fWindows.UserMoved(window, x, y);
}

void InputRouter::WindowResized(uint32 window, int32 width, int32 height)
{
    fWindows.UserResized(window, width, height);
}

void InputRouter::FocusChanged(uint32 window, bool focused)
{
    fFront.FocusChanged(window, focused);
}

void InputRouter::FilesDropped(uint32 window, const std::vector<std::string>& paths)
{
    ServerWindow* target = fWindows.FindByHandle(window);
    if (!target || paths.empty())
        return;
    std::unique_ptr<BMessage> message(new BMessage(B_SIMPLE_DATA));
    for (const std::string& path : paths) {
        entry_ref ref;
        // A path that gives no ref is left out, and the message still goes with those that do.
        if (get_ref_for_path(path.c_str(), &ref) == B_OK)
            message->AddRef("refs", &ref);
    }
    // The drop report has no point of its own; this is the pointer as last seen, in screen
    // coordinates.
    BPoint pointer;
    GetPointer(&pointer, nullptr);
    message->AddPoint("_drop_point_", pointer);
    fWindows.Deliver(target, std::move(message));
}

void InputRouter::WindowExposed(uint32 window)
{
    fWindows.Exposed(window);
}

void InputRouter::WindowPlaced(uint32 window, int32 x, int32 y, const FrameExtents& extents)
{
    fWindows.Placed(window, x, y, extents);
}

}  // namespace kit
