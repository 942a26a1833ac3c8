/*
 * Keeps one record per window id and carries changes between the program and the backend. Requests
 * update the record first and go on to the backend only once the window has a handle; until then
 * Realize picks up the stored values. Backend reports arrive by handle, and a position or size is
 * passed to the client only when it differs from the one last requested. The methods share the
 * records without a lock, checking the server's thread directly or through Find.
 */
#include "WindowRegistry.h"

#include <algorithm>
#include <cmath>

#include "InterfaceDefs.h"
#include "Message.h"
#include "OS.h"
#include "WindowTitles.h"

namespace kit {

// Frame edges are inclusive, hence the added one: 99 gives 100 pixels and 99.6 gives 101. A
// negative size such as -5 would give -4 and is raised to 1.
int32 pixels_of(float frameUnits)
{
    return std::max<int32>(1, (int32)std::lround(frameUnits) + 1);
}

namespace {

// Position and size are rounded apart from each other: a frame from 10 to 109 gives x 10 and width
// 100.
BackendWindowSettings backend_settings(const ServerWindowSettings& settings)
{
    BackendWindowSettings backend;
    backend.x = (int32)std::lround(settings.frame.left);
    backend.y = (int32)std::lround(settings.frame.top);
    backend.width = pixels_of(settings.frame.Width());
    backend.height = pixels_of(settings.frame.Height());
    backend.title = manager_title(settings.title, settings.kind);
    backend.kind = settings.kind;
    backend.resizable = settings.resizable;
    return backend;
}

WindowSnapshot first_state(const ServerWindowSettings& settings, const std::string& managerTitle)
{
    WindowSnapshot state;
    state.frame = settings.frame;
    state.title = settings.title;
    state.managerTitle = managerTitle;
    state.kind = settings.kind;
    state.dialog = settings.dialog;
    state.closable = settings.closable;
    state.zoomable = settings.zoomable;
    state.minimizable = settings.minimizable;
    state.resizable = settings.resizable;
    state.workspaces = settings.workspaces;
    state.minWidth = 0;
    state.minHeight = 0;
    state.maxWidth = state.maxHeight = 32766;
    return state;
}

std::unique_ptr<BMessage> timed_message(uint32 what)
{
    std::unique_ptr<BMessage> message(new BMessage(what));
    message->AddInt64("when", system_time());
    return message;
}

}  // namespace

WindowRegistry::WindowRegistry(const ThreadAffinity& thread, DisplayBackend& backend)
    : fThread(thread), fBackend(backend)
{
}

void WindowRegistry::Create(int32 id, DisplayClient* client, const ServerWindowSettings& settings)
{
    fThread.Check();
    BackendWindowSettings backendSettings = backend_settings(settings);
    std::unique_ptr<ServerWindow> window(new ServerWindow());
    window->id = id;
    window->client = client;
    window->state = first_state(settings, backendSettings.title);
    // The requested values start as the whole pixels the backend will be given, so its first
    // report of that same position or size is not taken for a change by the user.
    window->requestedX = backendSettings.x;
    window->requestedY = backendSettings.y;
    window->requestedWidth = backendSettings.width;
    window->requestedHeight = backendSettings.height;
    fWindows[id] = std::move(window);
}

bool WindowRegistry::Realize(ServerWindow* window)
{
    fThread.Check();
    // A window already made is kept, so this may be called again at no cost.
    if (window->handle != 0)
        return true;
    BackendWindowSettings settings;
    settings.x = window->requestedX;
    settings.y = window->requestedY;
    settings.width = window->requestedWidth;
    settings.height = window->requestedHeight;
    settings.title = window->state.managerTitle;
    settings.kind = window->state.kind;
    settings.resizable = window->state.resizable;
    window->handle = fBackend.CreateWindow(settings);
    // The zero handle stays in the record, so a later call tries again.
    if (window->handle == 0)
        return false;
    // Limits given before the handle existed were only recorded. Applying them here passes nothing
    // on for a window that starts in full screen, as ApplySizeLimits returns early then.
    if (window->limitsSet)
        ApplySizeLimits(window);
    if (window->state.fullScreen)
        fBackend.SetFullScreen(window->handle, true);
    return true;
}

void WindowRegistry::Erase(int32 id)
{
    fThread.Check();
    fWindows.erase(id);
}

// Null for an unknown id. The map holds each record by pointer, so the address returned stays good
// while other windows come and go, until this id is erased or created again.
ServerWindow* WindowRegistry::Find(int32 id, const char* caller)
{
    fThread.Check(caller);
    auto found = fWindows.find(id);
    return found == fWindows.end() ? nullptr : found->second.get();
}

ServerWindow* WindowRegistry::FindByHandle(uint32 handle, const char* caller)
{
    fThread.Check(caller);
    // Windows not yet made have handle 0, so without this test a zero handle would match the first
    // of them.
    if (handle == 0)
        return nullptr;
    for (auto& entry : fWindows)
        if (entry.second->handle == handle)
            return entry.second.get();
    return nullptr;
}

void WindowRegistry::Move(int32 id, BPoint leftTop)
{
    ServerWindow* window = Find(id);
    if (!window)
        return;
    window->state.frame.OffsetTo(leftTop);
    // The request is stored before it is passed on, so that when the backend reports this position
    // UserMoved finds it equal and posts nothing.
    window->requestedX = (int32)std::lround(leftTop.x);
    window->requestedY = (int32)std::lround(leftTop.y);
    if (window->handle != 0)
        fBackend.MoveWindow(window->handle, window->requestedX, window->requestedY);
}

void WindowRegistry::Resize(int32 id, float width, float height)
{
    ServerWindow* window = Find(id);
    if (!window)
        return;
    window->state.frame.right = window->state.frame.left + width;
    window->state.frame.bottom = window->state.frame.top + height;
    // The frame keeps the exact floats while the request is in whole pixels: a width of 199 asks
    // for 200.
    window->requestedWidth = pixels_of(width);
    window->requestedHeight = pixels_of(height);
    if (window->handle != 0)
        fBackend.ResizeWindow(window->handle, window->requestedWidth, window->requestedHeight);
}

void WindowRegistry::SetTitle(int32 id, const std::string& title)
{
    ServerWindow* window = Find(id);
    if (!window)
        return;
    window->state.title = title;
    UpdateManagerTitle(window);
}

void WindowRegistry::SetTitleFitsFrame(int32 id, bool fits)
{
    ServerWindow* window = Find(id);
    if (!window || window->state.titleFitsFrame == fits)
        return;
    window->state.titleFitsFrame = fits;
    UpdateManagerTitle(window);
}

// Works from state.title each time, not from the last result, so turning titleFitsFrame off brings
// the full title back. A result equal to the last one is not sent again.
void WindowRegistry::UpdateManagerTitle(ServerWindow* window)
{
    fThread.Check();
    std::string title = manager_title(window->state.title, window->state.kind);
    if (window->state.titleFitsFrame)
        title = title_fitting(title, window->state.frame.Width() + 1);
    if (title == window->state.managerTitle)
        return;
    window->state.managerTitle = title;
    if (window->handle != 0)
        fBackend.SetTitle(window->handle, title.c_str());
}

void WindowRegistry::SetParent(int32 id, int32 parentId)
{
    ServerWindow* window = Find(id);
    if (!window)
        return;
    // A window named as its own parent gets none: id 7 with parentId 7 stores 0. A parent of 0
    // leaves the dialog flag as it was.
    window->state.parent = parentId == id ? 0 : parentId;
    if (window->state.parent != 0)
        window->state.dialog = true;
}

// A dialog is kept over the window it belongs to only while that one is on the
// screen: a window manager would keep it hidden with a hidden owner.
void WindowRegistry::ApplyRole(ServerWindow* window)
{
    fThread.Check();
    // Looked up by id each time because the parent may have been erased since; Find then gives
    // null and the role names no parent.
    ServerWindow* parent = window->state.parent ? Find(window->state.parent) : nullptr;
    bool parentShown = parent && parent->state.visible && parent->state.kind == WindowKind::Normal;
    window->state.shownParent = parentShown ? parent->id : 0;
    WindowRole role;
    role.parent = parentShown ? parent->handle : 0;
    role.dialog = window->state.dialog;
    role.closable = window->state.closable;
    role.zoomable = window->state.zoomable;
    role.minimizable = window->state.minimizable;
    role.resizable = window->state.resizable;
    if (window->handle != 0)
        fBackend.SetWindowRole(window->handle, role);
}

void WindowRegistry::SetSizeLimits(int32 id, float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    ServerWindow* window = Find(id);
    if (!window)
        return;
    window->state.minWidth = minWidth;
    window->state.maxWidth = maxWidth;
    window->state.minHeight = minHeight;
    window->state.maxHeight = maxHeight;
    // Realize reads this flag to hand the limits on if the window has no handle yet.
    window->limitsSet = true;
    ApplySizeLimits(window);
}

void WindowRegistry::ApplySizeLimits(ServerWindow* window)
{
    fThread.Check();
    // In full screen the limits stay recorded in the state, and SetFullScreen applies them on
    // leaving.
    if (window->state.fullScreen)
        return;
    const WindowSnapshot& state = window->state;
    int32 minW = pixels_of(state.minWidth), minH = pixels_of(state.minHeight);
    // A maximum below the minimum is raised to it: minWidth 199 with maxWidth 99 makes both 200.
    // std::clamp below needs this, as its low bound must not exceed its high one.
    int32 maxW = std::max(minW, pixels_of(std::min(state.maxWidth, 32766.0f)));
    int32 maxH = std::max(minH, pixels_of(std::min(state.maxHeight, 32766.0f)));
    // The window system holds the window inside its limits at once and reports
    // that size, maybe only after the window's next resize was asked for. The
    // window keeps to its limits itself, so that report is not the user's.
    window->requestedWidth = std::clamp(window->requestedWidth, minW, maxW);
    window->requestedHeight = std::clamp(window->requestedHeight, minH, maxH);
    // Back from pixels to inclusive edges: left 10 and width 200 put right at 209.
    window->state.frame.right = window->state.frame.left + window->requestedWidth - 1;
    window->state.frame.bottom = window->state.frame.top + window->requestedHeight - 1;
    if (window->handle != 0)
        fBackend.SetSizeLimits(window->handle, minW, minH, maxW, maxH);
}

void WindowRegistry::SetFullScreen(int32 id, bool fullScreen)
{
    ServerWindow* window = Find(id);
    if (!window || window->state.fullScreen == fullScreen)
        return;
    // Set before the limits are touched: on leaving, ApplySizeLimits would return early if this
    // were still true.
    window->state.fullScreen = fullScreen;
    if (window->handle != 0) {
        // Lifted before the switch, so full screen is not asked for while the old maximum still
        // holds. The recorded limits are left alone for the way back.
        if (fullScreen)
            fBackend.SetSizeLimits(window->handle, 1, 1, 32766, 32766);
        fBackend.SetFullScreen(window->handle, fullScreen);
    }
    // A window never given limits gets the recorded defaults here, 0 and 32766, which come to 1
    // and 32767 pixels.
    if (!fullScreen) {
        const WindowSnapshot& state = window->state;
        SetSizeLimits(id, state.minWidth, state.maxWidth, state.minHeight, state.maxHeight);
    }
}

void WindowRegistry::SetWorkspaces(int32 id, uint32 workspaces)
{
    ServerWindow* window = Find(id);
    if (!window || window->state.workspaces == workspaces)
        return;
    uint32 old = window->state.workspaces;
    window->state.workspaces = workspaces;
    std::unique_ptr<BMessage> message = timed_message(B_WORKSPACES_CHANGED);
    message->AddInt32("old", (int32)old);
    message->AddInt32("new", (int32)workspaces);
    Deliver(window, std::move(message));
}

void WindowRegistry::UserMoved(uint32 handle, int32 x, int32 y)
{
    ServerWindow* window = FindByHandle(handle);
    // After Move to 50, 60 a report of 50, 60 is an echo and is dropped, while 55, 60 counts as a
    // move by the user.
    if (!window || (x == window->requestedX && y == window->requestedY))
        return;
    // The reported position becomes the new one to compare with, so the same report coming twice
    // posts one message.
    window->requestedX = x;
    window->requestedY = y;
    window->state.frame.OffsetTo(x, y);
    std::unique_ptr<BMessage> message = timed_message(B_WINDOW_MOVED);
    message->AddPoint("where", BPoint(x, y));
    Deliver(window, std::move(message));
}

void WindowRegistry::UserResized(uint32 handle, int32 width, int32 height)
{
    ServerWindow* window = FindByHandle(handle);
    // Both sides are compared in pixels, so a report matching what Resize or ApplySizeLimits
    // stored posts nothing.
    if (!window || (width == window->requestedWidth && height == window->requestedHeight))
        return;
    window->requestedWidth = width;
    window->requestedHeight = height;
    window->state.frame.right = window->state.frame.left + width - 1;
    window->state.frame.bottom = window->state.frame.top + height - 1;
    std::unique_ptr<BMessage> message = timed_message(B_WINDOW_RESIZED);
    // Sent in frame units: 300 reported pixels arrive as 299.
    message->AddFloat("width", width - 1);
    message->AddFloat("height", height - 1);
    Deliver(window, std::move(message));
}

void WindowRegistry::Placed(uint32 handle, int32 x, int32 y, const FrameExtents& extents)
{
    ServerWindow* window = FindByHandle(handle);
    if (!window)
        return;
    UserMoved(handle, x, y);
    // UserMoved returns early when the position is unchanged, but the extents are stored and the
    // placement message is posted either way.
    window->state.extents = extents;
    std::unique_ptr<BMessage> message(new BMessage(kMessageWindowPlaced));
    message->AddInt32("left", extents.left);
    message->AddInt32("top", extents.top);
    message->AddInt32("right", extents.right);
    message->AddInt32("bottom", extents.bottom);
    Deliver(window, std::move(message));
}

// The record and the real window are left as they are; the client is only asked.
void WindowRegistry::CloseRequested(uint32 handle)
{
    ServerWindow* window = FindByHandle(handle);
    if (!window)
        return;
    std::unique_ptr<BMessage> message = timed_message(B_QUIT_REQUESTED);
    message->AddBool("be:close_box", true);
    Deliver(window, std::move(message));
}

void WindowRegistry::Exposed(uint32 handle)
{
    if (ServerWindow* window = FindByHandle(handle))
        Deliver(window, std::unique_ptr<BMessage>(new BMessage(kMessagePresentAll)));
}

// Takes the message over in every case: without a window or a client it is freed on return.
void WindowRegistry::Deliver(ServerWindow* window, std::unique_ptr<BMessage> message)
{
    fThread.Check();
    if (window && window->client)
        window->client->PostFromDisplay(std::move(message));
}

void WindowRegistry::Broadcast(const BMessage& message)
{
    fThread.Check();
    // PostFromDisplay takes its message over, so each client needs a copy of its own.
    for (auto& entry : fWindows)
        Deliver(entry.second.get(), std::unique_ptr<BMessage>(new BMessage(message)));
}

// For an unknown id the caller's snapshot is left untouched.
status_t WindowRegistry::GetSnapshot(int32 id, WindowSnapshot* snapshot)
{
    ServerWindow* window = Find(id);
    if (!window)
        return B_BAD_VALUE;
    *snapshot = window->state;
    return B_OK;
}

void WindowRegistry::SetListed(int32 id, bool listed)
{
    if (ServerWindow* window = Find(id))
        window->listed = listed;
}

// The ids come in ascending order, the order of the map.
std::vector<int32> WindowRegistry::ListedIds()
{
    fThread.Check();
    std::vector<int32> ids;
    for (auto& entry : fWindows)
        if (entry.second->listed)
            ids.push_back(entry.first);
    return ids;
}

// The entries are copies that do not follow later changes to the registry, and their client
// pointers carry no ownership.
std::vector<WindowRegistry::ClientEntry> WindowRegistry::Clients()
{
    fThread.Check();
    std::vector<ClientEntry> clients;
    for (auto& entry : fWindows)
        clients.push_back(ClientEntry{entry.first, entry.second->client, entry.second->listed});
    return clients;
}

}  // namespace kit
