// DisplayServer: the one thread that talks to the display backend. Windows ask it
// for what they need (create, show, move, resize, set the title and size limits,
// present a part of the backing store, track a rubber band) and it posts input and
// window changes back to them as messages through their DisplayClient.
//
// The server starts on first use and picks its backend from VISTREL_DISPLAY:
// "headless" for tests, else sdl on the display DISPLAY or WAYLAND_DISPLAY names.
// A display that cannot be opened, or none named, ends the program with one line
// and a failure status: windows nobody can see are no use to a user. The
// screen starts 8-bit when VISTREL_SCREEN_DEPTH is 8, and Ctrl+Alt+8 switches it
// between 32-bit and 8-bit while running, as a screen preference would. On the
// 8-bit screen every presented pixel is reduced to the system palette.
//
// Calls that return something, CreateWindow, DestroyWindow and Present wait for the
// server's thread; the others are queued. The server never waits for a window, so a
// window's thread may call it at any time. After DestroyWindow returns, nothing more
// is posted to that window's client.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DisplayBackend.h"
#include "GraphicsDefs.h"
#include "Painter.h"
#include "Rect.h"
#include "Region.h"

class BMessage;

namespace kit {

class HeadlessBackend;

// The receiving end of a window: PostFromDisplay takes the message over and must
// not block (a window posts it to its own queue).
class DisplayClient {
public:
    virtual ~DisplayClient() {}
    virtual void PostFromDisplay(BMessage* message) = 0;
};

struct ServerWindowSettings {
    BRect frame;  // content area on the screen, inclusive edges
    std::string title;
    WindowKind kind = WindowKind::Normal;
    bool resizable = true;
    bool closable = true;
    bool zoomable = true;
    bool minimizable = true;
    bool dialog = false;  // a dialog window (an alert, a progress window)
    uint32 workspaces = 1;
};

// What the server (and the real window) holds of a window now.
struct WindowSnapshot {
    BRect frame;
    std::string title;
    bool visible = false;
    float minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;  // frame units
    uint32 workspaces = 1;
    WindowKind kind = WindowKind::Normal;
    FrameExtents extents;  // what the window manager's frame adds, as last reported
    // What the window manager is told: the title as valid UTF-8, or the program's
    // name for a framed window whose own title is empty.
    std::string managerTitle;
    bool dialog = false;
    bool closable = true, zoomable = true, minimizable = true, resizable = true;
    int32 parent = 0;       // the window it belongs to, as asked
    int32 shownParent = 0;  // the one it was shown over: the parent when that was visible
    bool titleFitsFrame = false;
};

// Posted to a window whose real window lost its pixels: it presents all of them again.
constexpr uint32 kMessagePresentAll = '_PRA';
// Posted to a window once the window manager has framed and placed it (after it is
// shown, and when its frame changes), with the frame's extents as int32 "left",
// "top", "right" and "bottom". Any move it made came before, as B_WINDOW_MOVED.
constexpr uint32 kMessageWindowPlaced = '_PLC';

class DisplayServer : private DisplayEvents {
public:
    static DisplayServer& Default();

    const char* BackendName();
    BRect ScreenFrame();
    // The part of the screen windows may cover, frames included (the screen less its
    // panels), read from the display now; waits.
    BRect UsableFrame();
    color_space ScreenSpace();
    // Switches the screen (B_RGB32 or B_CMAP8); every window is told with B_SCREEN_CHANGED.
    void SetScreenSpace(color_space space);
    uint32 CurrentWorkspace() const { return 1; }

    // Returns the new window's id (> 0) or an error.
    int32 CreateWindow(DisplayClient* client, const ServerWindowSettings& settings);
    void DestroyWindow(int32 id);
    // Windows stack in the order they were made: one shown for the first time goes
    // below the windows made after it that are already shown (pictures opened together
    // load in any order), else on top.
    void ShowWindow(int32 id, bool show);
    void MoveWindow(int32 id, BPoint leftTop);
    void ResizeWindow(int32 id, float width, float height);  // frame units: pixels - 1
    void SetTitle(int32 id, const char* title);
    // Makes the window a dialog of another (0 for none); it takes effect when the
    // window is next shown, and only while that window is visible then.
    void SetParent(int32 id, int32 parentId);
    // Whether the window manager gets the title cut to the window's width (BWindow::SetTitleFitsFrame).
    void SetTitleFitsFrame(int32 id, bool fits);
    // The visible framed window shown or activated last, 0 for none.
    int32 FrontWindow();
    void SetSizeLimits(int32 id, float minWidth, float maxWidth, float minHeight, float maxHeight);
    void Activate(int32 id);
    void SetWorkspaces(int32 id, uint32 workspaces);

    // Copies the dirty part of a backing store to the screen and shows it; waits.
    status_t Present(int32 id, const Surface& backingStore, const BRegion& dirty);

    // Rubber band in window coordinates; B_TRACK_RECT_CORNER keeps the left-top corner
    // and moves the other with the pointer, B_TRACK_WHOLE_RECT moves the whole band.
    void BeginRectTracking(int32 id, BRect rect, uint32 how);
    void EndRectTracking(int32 id);

    // The pointer on the screen and the buttons held, as last seen; no waiting.
    void GetPointer(BPoint* screenWhere, uint32* buttons);
    // The same with the position asked of the display now: over windows that are
    // not ours the pointer moves unseen, and where it leaves one of ours the toolkit
    // reports it held at that window's edge. Waits for the server's thread.
    void QueryPointer(BPoint* screenWhere, uint32* buttons);
    // Whether the buttons held now were pressed on a pop-up (a menu): that press and
    // its release belong to that pop-up, even after it has closed.
    bool PressBeganOnPopup();
    uint32 Modifiers();
    void Beep();

    // A window is listed while its loop runs, from its start until it has ended:
    // all that time the window is whole, built and not being deleted. Waits.
    void SetListed(int32 id, bool listed);

    status_t GetSnapshot(int32 id, WindowSnapshot* snapshot);
    // The listed windows, oldest first.
    std::vector<int32> WindowIds();
    // The client of every window, listed or not, with its id, oldest first; on the
    // server's thread only. A client is alive until the command under way ends.
    struct ClientEntry {
        int32 id;
        DisplayClient* client;
        bool listed;
    };
    std::vector<ClientEntry> Clients();
    // A copy of what the window shows now (0xAARRGGBB rows, alpha 255).
    status_t ReadPixels(int32 id, std::vector<uint32>* pixels, int32* width, int32* height);

    // Runs `function` on the server's thread; Call waits for it, Post does not.
    void Call(const std::function<void()>& function);
    void Post(std::function<void()> function);
    bool IsServerThread() const;

    // The backend, on the server's thread only; HeadlessBackend when headless, else null.
    HeadlessBackend* Headless();

    // A window's backend handle and back; on the server's thread only (0 when unknown).
    uint32 HandleOf(int32 id);
    int32 IdOfHandle(uint32 handle);

    // The server's side of input: headless injection and backends use the same path.
    DisplayEvents* Events() { return this; }

    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

private:
    struct Band {
        bool active = false;
        bool drawn = false;
        uint32 how = 0;
        BRect rect;       // window coordinates
        BPoint grab;      // pointer offset from the rect's left-top (whole-rect tracking)
        clipping_rect shown = {0, 0, -1, -1};
    };

    struct Record {
        int32 id = 0;
        uint32 handle = 0;
        DisplayClient* client = nullptr;
        bool listed = false;
        bool shownBefore = false;
        WindowSnapshot state;
        // What the server asked of the backend last, to tell its echoes from the user's moves.
        int32 requestedX = 0, requestedY = 0, requestedWidth = 0, requestedHeight = 0;
        uint8* lastPixels = nullptr;
        int32 lastWidth = 0, lastHeight = 0;
        Band band;
    };

    DisplayServer();
    void Start();
    void Run();
    void RunCommands();

    Record* Find(int32 id);
    Record* FindByHandle(uint32 handle);
    void Deliver(Record* record, BMessage* message);
    void PresentNow(Record* record, const Surface& backingStore, const BRegion& dirty);
    void CopyToFramebuffer(const Surface& backingStore, const Framebuffer& framebuffer, clipping_rect rect);
    void ToggleBand(Record* record, const Framebuffer& framebuffer, std::vector<clipping_rect>* updated);
    void MoveBand(Record* record, BPoint windowWhere);
    Record* PointerTarget(Record* source, BPoint screenWhere);
    Record* TopPopup();
    void PostMouse(Record* target, uint32 what, BPoint screenWhere, int32 clicks);
    void BringToFront(int32 id);
    Record* ShownMadeAfter(int32 id);
    void LeaveFront(int32 id);
    void SwitchScreenSpace(color_space space);
    void ApplyRole(Record* record);
    void UpdateManagerTitle(Record* record);

    // DisplayEvents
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

    std::unique_ptr<DisplayBackend> fBackend;
    HeadlessBackend* fHeadless = nullptr;
    std::thread fThread;
    std::thread::id fThreadId;

    std::mutex fCommandLock;
    std::condition_variable fCommandsDone;
    std::deque<std::function<void()>> fCommands;
    uint64 fCommandsRun = 0;

    // Read by any thread.
    mutable std::mutex fStateLock;
    BRect fScreenFrame;
    color_space fScreenSpace = B_RGB32;
    BPoint fPointer;
    uint32 fButtons = 0;
    bool fPressOnPopup = false;
    uint32 fModifiers = 0;
    std::string fBackendName;

    // Server thread only.
    std::map<int32, std::unique_ptr<Record>> fWindows;
    int32 fNextId = 1;
    int32 fGrabWindow = 0;   // the window that got the press while buttons are held
    int32 fFocusWindow = 0;
    std::vector<int32> fPopupOrder;  // visible popups, last on top
    // Visible normal windows as the user stacked them: shown, activated or focused
    // last on top. A window that hides hands the focus to the top one, whatever the
    // window manager would pick (often the one active before it, raised over newer ones).
    std::vector<int32> fFrontOrder;
    int32 fPendingFocus = 0;  // shown or activated, its focus not reported yet
    std::vector<std::string> fDropPaths;
};

}  // namespace kit
