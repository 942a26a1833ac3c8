// DisplayServer: the one thread that talks to the display backend. Windows ask it
// for what they need (create, show, move, resize, set the title and size limits,
// present a part of the backing store, track a rubber band) and it posts input and
// window changes back to them as messages through their DisplayClient.
//
// The server starts on first use with the backend VISTREL_DISPLAY names: "headless"
// for tests, else the desktop's, on the display DISPLAY or WAYLAND_DISPLAY names.
// The screen starts 8-bit when VISTREL_SCREEN_DEPTH is 8, and Ctrl+Alt+8 switches
// it between 32-bit and 8-bit while running, as a screen preference would.
//
// Its work is split by job: the WindowRegistry holds the windows, the FrontOrder
// their stacking and focus, the InputRouter sends input to them and the Presenter
// shows what they drew. Those run on the server's thread only and check it.
//
// The names say which calls wait: Call… runs on the server's thread and returns
// when done; Post… is queued and returns at once, done in the order posted. The
// rest read what the server last saw, without waiting. The server never waits for
// a window, so a window's thread may call it at any time. After CallDestroyWindow
// returns, nothing more is posted to that window's client.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DisplayBackend.h"
#include "FrontOrder.h"
#include "GraphicsDefs.h"
#include "InputRouter.h"
#include "Presenter.h"
#include "ServerThread.h"
#include "ServerWindow.h"
#include "WindowRegistry.h"

namespace kit {

class DisplayServer {
public:
    static DisplayServer& Default();

    // The display opens on the server's thread while the program goes on; these wait
    // only until it is open.
    const char* BackendName();
    // Whether the backend offers HeadlessControls.
    bool IsHeadless();
    BRect ScreenFrame();
    // No waiting.
    color_space ScreenSpace();
    uint32 CurrentWorkspace() const { return 1; }
    // The pointer on the screen and the buttons held, as last seen.
    void GetPointer(BPoint* screenWhere, uint32* buttons);
    // Whether the buttons held now were pressed on a pop-up (a menu): that press and
    // its release belong to that pop-up, even after it has closed.
    bool PressBeganOnPopup();
    uint32 Modifiers();
    bool IsServerThread() const { return fThread.IsCurrent(); }

    // Waiting for the server's thread.
    // The part of the screen windows may cover, frames included (the screen less its
    // panels), read from the display now.
    BRect CallUsableFrame();
    // Switches the screen (B_RGB32 or B_CMAP8); every window is told with B_SCREEN_CHANGED.
    void CallSetScreenSpace(color_space space);
    // Returns the new window's id (> 0) at once. The real window is made when the
    // window is first shown, with the frame and title it has by then.
    int32 PostCreateWindow(DisplayClient* client, const ServerWindowSettings& settings);
    void CallDestroyWindow(int32 id);
    // Copies the dirty part of a backing store to the screen and shows it.
    status_t CallPresent(int32 id, const BackingStore& store, const BRegion& dirty);
    // The visible framed window shown or activated last, 0 for none.
    int32 CallFrontWindow();
    // The pointer with its position asked of the display now: over windows that are
    // not ours the pointer moves unseen, and where it leaves one of ours the toolkit
    // reports it held at that window's edge.
    void CallQueryPointer(BPoint* screenWhere, uint32* buttons);
    // A window is listed while its loop runs, from its start until it has ended:
    // all that time the window is whole, built and not being deleted.
    void CallSetListed(int32 id, bool listed);
    // Listing without waiting: whoever asks the server later finds it listed.
    void PostSetListed(int32 id);
    status_t CallGetSnapshot(int32 id, WindowSnapshot* snapshot);
    // The listed windows, oldest first.
    std::vector<int32> CallWindowIds();
    // A copy of what the window shows now (0xAARRGGBB rows, alpha 255).
    status_t CallReadPixels(int32 id, std::vector<uint32>* pixels, int32* width, int32* height);
    void CallSetClipboardText(const std::string& text);
    // Empty when the clipboard holds no text.
    std::string CallClipboardText();

    // Queued.
    // Windows stack as FrontOrder says.
    void PostShowWindow(int32 id, bool show);
    void PostMoveWindow(int32 id, BPoint leftTop);
    void PostResizeWindow(int32 id, float width, float height);  // frame units: pixels - 1
    void PostSetTitle(int32 id, const char* title);
    // Makes the window a dialog of another (0 for none); it takes effect when the
    // window is next shown, and only while that window is visible then.
    void PostSetParent(int32 id, int32 parentId);
    // Whether the window manager gets the title cut to the window's width (BWindow::SetTitleFitsFrame).
    void PostSetTitleFitsFrame(int32 id, bool fits);
    void PostSetSizeLimits(int32 id, float minWidth, float maxWidth, float minHeight, float maxHeight);
    void PostActivate(int32 id);
    void PostSetWorkspaces(int32 id, uint32 workspaces);
    // Lays the window over the whole screen, or gives it back to the window manager;
    // the pointer hides while it rests over a full-screen window.
    void PostSetFullScreen(int32 id, bool fullScreen);
    // Rubber band in window coordinates, as Presenter::BeginBand.
    void PostBeginRectTracking(int32 id, BRect rect, uint32 how);
    void PostEndRectTracking(int32 id);
    void PostBeep();

    // Runs `function` on the server's thread; Call waits for it (and runs it at once
    // on that thread), Post does not.
    void Call(const std::function<void()>& function);
    void Post(std::function<void()> function);

    // On the server's thread only.
    // The client of every window, listed or not, with its id, oldest first. A client
    // is alive until the command under way ends.
    using ClientEntry = WindowRegistry::ClientEntry;
    std::vector<ClientEntry> Clients();
    // The backend's test controls; null on a real display.
    HeadlessControls* Headless();
    // A window's backend handle and back (0 when unknown).
    uint32 HandleOf(int32 id);
    int32 IdOfHandle(uint32 handle);
    // The server's side of input: headless injection and backends use the same path.
    DisplayEvents* Events();

    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

private:
    DisplayServer() {}
    void Start();
    DisplayBackend* OpenOnServerThread();
    void WaitUntilOpen();
    void SwitchScreenSpace(color_space space);

    ServerThread fThread;
    std::unique_ptr<DisplayBackend> fBackend;
    bool fHeadless = false;
    // Made on the server's thread once the backend has started.
    std::unique_ptr<WindowRegistry> fWindows;
    std::unique_ptr<FrontOrder> fFront;
    std::unique_ptr<Presenter> fPresenter;
    std::unique_ptr<InputRouter> fInput;
    std::unique_ptr<PointerHider> fPointerHider;

    // Read by any thread.
    mutable std::mutex fStateLock;
    BRect fScreenFrame;
    color_space fScreenSpace = B_RGB32;
    std::string fBackendName;
    bool fOpen = false;
    std::condition_variable fOpened;
    std::atomic<int32> fNextWindowId{1};
};

}  // namespace kit
