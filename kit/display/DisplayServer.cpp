/*
 * Runs the display backend and the objects around it on one server thread and gives other threads
 * a way to reach them. Methods named Call run a function on that thread and return once it is
 * done, while those named Post queue it and return at once. Methods that check the thread affinity
 * must already be on the server thread. A few facts about the screen are kept as copies under
 * fStateLock, so that they can be read without a trip to that thread.
 */
#include "DisplayServer.h"

#include <cstdlib>

#include "HeadlessControls.h"
#include "Message.h"
#include "OS.h"

namespace kit {

DisplayServer& DisplayServer::Default()
{
    // Made and started on first use. It is held by a pointer that is not deleted, so code that
    // runs during program exit can still reach it.
    static DisplayServer* server = [] {
        DisplayServer* s = new DisplayServer();
        s->Start();
        return s;
    }();
    return *server;
}

void DisplayServer::Start()
{
    const char* depth = getenv("VISTREL_SCREEN_DEPTH");
    // Just the depth 8 selects B_CMAP8; an unset variable or another number gives B_RGB32. It is
    // set before the thread starts, so the server thread already finds it.
    fScreenSpace = depth && atoi(depth) == 8 ? B_CMAP8 : B_RGB32;
    fThread.Start("display server", [this] { return OpenOnServerThread(); });
}

// Builds the parts in the order of their dependencies: the registry needs the backend, the front
// order needs the registry, and the input router needs all of these and the presenter. The router
// must exist before the backend starts, because the backend reports its events to it.
DisplayBackend* DisplayServer::OpenOnServerThread()
{
    const ThreadAffinity& thread = fThread.Affinity();
    thread.Check();
    fBackend = make_display_backend();
    fWindows.reset(new WindowRegistry(thread, *fBackend));
    fFront.reset(new FrontOrder(thread, *fBackend, *fWindows));
    fPresenter.reset(new Presenter(thread, *fBackend));
    fInput.reset(new InputRouter(thread, *fWindows, *fFront, *fPresenter,
                                 [this] { SwitchScreenSpace(ScreenSpace() == B_CMAP8 ? B_RGB32 : B_CMAP8); }));
    start_display_backend(*fBackend, fInput.get());
    fPointerHider.reset(new PointerHider(*fBackend));
    fInput->SetPointerHider(fPointerHider.get());
    fThread.SetIdle([this] { return fPointerHider->Tick(system_time()); });
    // Publishing comes last: whoever sees fOpen set can rely on the copies below and on fInput
    // being in place.
    std::lock_guard<std::mutex> lock(fStateLock);
    fHeadless = fBackend->Headless() != nullptr;
    fScreenFrame = fBackend->ScreenFrame();
    fBackendName = fBackend->Name();
    fOpen = true;
    fOpened.notify_all();
    return fBackend.get();
}

void DisplayServer::WaitUntilOpen()
{
    std::unique_lock<std::mutex> lock(fStateLock);
    // Returns at once when the display is already open. The server thread must not wait here while
    // it is still opening, since it is the one that sets fOpen.
    fOpened.wait(lock, [this] { return fOpen; });
}

void DisplayServer::Call(const std::function<void()>& function)
{
    // Blocks until the function has run, which is why callers can capture their locals by
    // reference and read results from them afterwards.
    fThread.Call(function);
}

void DisplayServer::Post(std::function<void()> function)
{
    // Returns before the function has run, so posted functions capture by value; a reference to a
    // local would dangle.
    fThread.Post(std::move(function));
}

const char* DisplayServer::BackendName()
{
    WaitUntilOpen();
    std::lock_guard<std::mutex> lock(fStateLock);
    // The pointer is used after the lock is released. That works because the name is set before
    // fOpen and stays unchanged afterwards.
    return fBackendName.c_str();
}

bool DisplayServer::IsHeadless()
{
    WaitUntilOpen();
    std::lock_guard<std::mutex> lock(fStateLock);
    return fHeadless;
}

BRect DisplayServer::ScreenFrame()
{
    WaitUntilOpen();
    std::lock_guard<std::mutex> lock(fStateLock);
    return fScreenFrame;
}

color_space DisplayServer::ScreenSpace()
{
    // Does not wait for opening, as Start sets the value before the server thread exists.
    std::lock_guard<std::mutex> lock(fStateLock);
    return fScreenSpace;
}

void DisplayServer::GetPointer(BPoint* screenWhere, uint32* buttons)
{
    WaitUntilOpen();
    fInput->GetPointer(screenWhere, buttons);
}

bool DisplayServer::PressBeganOnPopup()
{
    WaitUntilOpen();
    return fInput->PressBeganOnPopup();
}

uint32 DisplayServer::Modifiers()
{
    WaitUntilOpen();
    return fInput->Modifiers();
}

BRect DisplayServer::CallUsableFrame()
{
    BRect frame;
    Call([&] { frame = fBackend->UsableFrame(); });
    return frame;
}

void DisplayServer::CallSetScreenSpace(color_space space)
{
    Call([=] { SwitchScreenSpace(space); });
}

void DisplayServer::SwitchScreenSpace(color_space space)
{
    fThread.Affinity().Check();
    BMessage message(B_SCREEN_CHANGED);
    {
        // The lock covers the update and the message, so frame and mode belong together. It ends
        // before the broadcast because the mutex is not recursive, and ScreenFrame or ScreenSpace
        // called from there would block.
        std::lock_guard<std::mutex> lock(fStateLock);
        fScreenFrame = fBackend->ScreenFrame();
        // Two spaces are supported: B_CMAP8 is kept and everything else becomes B_RGB32, so a
        // request for B_RGB16 yields B_RGB32.
        fScreenSpace = space == B_CMAP8 ? B_CMAP8 : B_RGB32;
        message.AddInt64("when", system_time());
        message.AddRect("frame", fScreenFrame);
        message.AddInt32("mode", (int32)fScreenSpace);
    }
    fWindows->Broadcast(message);
}

void DisplayServer::CallQueryPointer(BPoint* screenWhere, uint32* buttons)
{
    Call([this] {
        int32 x = 0, y = 0;
        // When the backend cannot tell, the position last known to the input router stands. The
        // buttons come from the router in both cases.
        if (fBackend->QueryPointer(&x, &y))
            fInput->SetPointer(BPoint(x, y));
    });
    GetPointer(screenWhere, buttons);
}

void DisplayServer::CallSetClipboardText(const std::string& text)
{
    Call([&] { fBackend->SetClipboardText(text); });
}

std::string DisplayServer::CallClipboardText()
{
    std::string text;
    Call([&] {
        if (!fBackend->ClipboardText(&text))
            text.clear();
    });
    return text;
}

void DisplayServer::PostBeep()
{
    Post([this] { fBackend->Beep(); });
}

std::vector<DisplayServer::ClientEntry> DisplayServer::Clients()
{
    fThread.Affinity().Check();
    return fWindows->Clients();
}

HeadlessControls* DisplayServer::Headless()
{
    fThread.Affinity().Check();
    return fBackend->Headless();
}

uint32 DisplayServer::HandleOf(int32 id)
{
    fThread.Affinity().Check();
    ServerWindow* window = fWindows->Find(id);
    // Realize makes sure the window has a backend handle, so asking for the handle can create the
    // backend's window. The result is 0 for an unknown id or when that fails.
    return window && fWindows->Realize(window) ? window->handle : 0;
}

int32 DisplayServer::IdOfHandle(uint32 handle)
{
    fThread.Affinity().Check();
    ServerWindow* window = fWindows->FindByHandle(handle);
    return window ? window->id : 0;
}

DisplayEvents* DisplayServer::Events()
{
    fThread.Affinity().Check();
    return fInput.get();
}

int32 DisplayServer::PostCreateWindow(DisplayClient* client, const ServerWindowSettings& settings)
{
    // The id is given out before the window exists, so requests that use it have to run after the
    // creation queued here. The settings are copied into the function, but client is captured as a
    // bare pointer and must still be valid when it runs.
    int32 id = fNextWindowId++;
    Post([=] { fWindows->Create(id, client, settings); });
    return id;
}

void DisplayServer::CallDestroyWindow(int32 id)
{
    Call([&] {
        ServerWindow* window = fWindows->Find(id);
        if (!window)
            return;
        // A handle of 0 means that the backend has no window for this entry yet. The entry is
        // erased last, so it is still registered while the backend, the input router and the front
        // order let go of it.
        if (window->handle != 0)
            fBackend->DestroyWindow(window->handle);
        fInput->Forget(id);
        fFront->Forget(id);
        fWindows->Erase(id);
    });
}

status_t DisplayServer::CallPresent(int32 id, const BackingStore& store, const BRegion& dirty)
{
    // Stays the result when the id is unknown or the window cannot be realized. The store and the
    // dirty region are not copied, which is sound because Call waits.
    status_t result = B_BAD_VALUE;
    Call([&] {
        ServerWindow* window = fWindows->Find(id);
        if (window && fWindows->Realize(window)) {
            fPresenter->Present(window, store, dirty, ScreenSpace() == B_CMAP8);
            result = B_OK;
        }
    });
    return result;
}

int32 DisplayServer::CallFrontWindow()
{
    int32 front = 0;
    Call([&] { front = fFront->FrontWindow(); });
    return front;
}

void DisplayServer::CallSetListed(int32 id, bool listed)
{
    Call([&] { fWindows->SetListed(id, listed); });
}

void DisplayServer::PostSetListed(int32 id)
{
    Post([=] { fWindows->SetListed(id, true); });
}

status_t DisplayServer::CallGetSnapshot(int32 id, WindowSnapshot* snapshot)
{
    status_t result = B_BAD_VALUE;
    Call([&] { result = fWindows->GetSnapshot(id, snapshot); });
    return result;
}

std::vector<int32> DisplayServer::CallWindowIds()
{
    std::vector<int32> ids;
    Call([&] { ids = fWindows->ListedIds(); });
    return ids;
}

status_t DisplayServer::CallReadPixels(int32 id, std::vector<uint32>* pixels, int32* width, int32* height)
{
    status_t result = B_BAD_VALUE;
    Call([&] {
        // With an unknown id, pixels, width and height are left untouched.
        if (ServerWindow* window = fWindows->Find(id))
            result = fPresenter->ReadPixels(window, pixels, width, height);
    });
    return result;
}

void DisplayServer::PostShowWindow(int32 id, bool show)
{
    Post([=] { fFront->Show(id, show); });
}

void DisplayServer::PostMoveWindow(int32 id, BPoint leftTop)
{
    Post([=] { fWindows->Move(id, leftTop); });
}

void DisplayServer::PostResizeWindow(int32 id, float width, float height)
{
    Post([=] { fWindows->Resize(id, width, height); });
}

void DisplayServer::PostSetTitle(int32 id, const char* title)
{
    // Copied now because the caller's string may be gone when the function runs; a null title
    // becomes an empty one.
    std::string copy(title ? title : "");
    Post([=] { fWindows->SetTitle(id, copy); });
}

void DisplayServer::PostSetTitleFitsFrame(int32 id, bool fits)
{
    Post([=] { fWindows->SetTitleFitsFrame(id, fits); });
}

void DisplayServer::PostSetFullScreen(int32 id, bool fullScreen)
{
    Post([=] {
        fWindows->SetFullScreen(id, fullScreen);
        // A full-screen window lies under the pointer, wherever it is.
        fPointerHider->PointerMoved(fullScreen, system_time());
    });
}

void DisplayServer::PostSetParent(int32 id, int32 parentId)
{
    Post([=] { fWindows->SetParent(id, parentId); });
}

void DisplayServer::PostSetSizeLimits(int32 id, float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    Post([=] { fWindows->SetSizeLimits(id, minWidth, maxWidth, minHeight, maxHeight); });
}

void DisplayServer::PostActivate(int32 id)
{
    Post([=] { fFront->Activate(id); });
}

void DisplayServer::PostSetWorkspaces(int32 id, uint32 workspaces)
{
    Post([=] { fWindows->SetWorkspaces(id, workspaces); });
}

void DisplayServer::PostBeginRectTracking(int32 id, BRect rect, uint32 how)
{
    Post([=] {
        BPoint pointer;
        // Read when the request runs, not when it was posted, so the band starts from the
        // pointer's position at that time.
        GetPointer(&pointer, nullptr);
        if (ServerWindow* window = fWindows->Find(id))
            fPresenter->BeginBand(window, rect, how, pointer);
    });
}

void DisplayServer::PostEndRectTracking(int32 id)
{
    Post([=] {
        // The window may have been destroyed since the request was posted; then there is nothing
        // to end.
        if (ServerWindow* window = fWindows->Find(id))
            fPresenter->EndBand(window);
    });
}

}  // namespace kit
