// BWindow: a window on the screen with its own thread and message loop (it is a
// BLooper). The loop starts with the first Show, or with Run for a window that stays
// hidden. The window's handlers and its views' hooks run on that thread with the
// window locked; other threads lock the window (Lock/Unlock) before they touch it or
// its views.
//
// The window owns a backing store (B_RGB32, the size of the window) that its views
// draw into; whatever was drawn is handed to the display at the end of each message
// the window dispatches, and on Flush and Sync. DispatchMessage routes the display's
// messages: mouse messages to the view under the pointer (or to the view that took
// the press, until the buttons are up), keys to the focus view once the window's
// shortcuts have had them, B_QUIT_REQUESTED from the close box to QuitRequested,
// and frame, screen, workspace and activation changes to their hooks. While a
// pop-up (B_POPUP_WINDOW) is open it gets every press and key, a press outside it
// going to its focus view, so that a menu can close when the user clicks elsewhere.
//
// A window deletes itself when it quits, with its views. Every window is registered
// with the application (be_app->CountWindows / WindowAt).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GraphicsDefs.h"
#include "Looper.h"
#include "Rect.h"
#include "Region.h"

class BButton;
class BView;
class BMessage;

namespace kit {
class WindowLink;
}

enum window_type {
    B_UNTYPED_WINDOW = 0,
    B_TITLED_WINDOW = 1,
    B_MODAL_WINDOW = 3,
    B_DOCUMENT_WINDOW = 11,
    B_BORDERED_WINDOW = 20,
    B_FLOATING_WINDOW = 21
};

enum window_look {
    B_BORDERED_WINDOW_LOOK = 20,
    B_NO_BORDER_WINDOW_LOOK = 19,
    B_TITLED_WINDOW_LOOK = 1,
    B_DOCUMENT_WINDOW_LOOK = 11,
    B_MODAL_WINDOW_LOOK = 3,
    B_FLOATING_WINDOW_LOOK = 7
};

enum window_feel {
    B_NORMAL_WINDOW_FEEL = 0,
    B_MODAL_SUBSET_WINDOW_FEEL = 2,
    B_MODAL_APP_WINDOW_FEEL = 1,
    B_MODAL_ALL_WINDOW_FEEL = 3,
    B_FLOATING_SUBSET_WINDOW_FEEL = 5,
    B_FLOATING_APP_WINDOW_FEEL = 4,
    B_FLOATING_ALL_WINDOW_FEEL = 6
};

// Window flags.
enum {
    B_NOT_MOVABLE = 0x00000001,
    B_NOT_RESIZABLE = 0x00000002,
    B_NOT_H_RESIZABLE = 0x00000004,
    B_NOT_V_RESIZABLE = 0x00000008,
    B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
    B_NOT_CLOSABLE = 0x00000020,
    B_NOT_ZOOMABLE = 0x00000040,
    B_AVOID_FRONT = 0x00000080,
    B_NO_WORKSPACE_ACTIVATION = 0x00000100,
    B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
    B_OUTLINE_RESIZE = 0x00001000,
    B_AVOID_FOCUS = 0x00002000,
    B_NOT_MINIMIZABLE = 0x00004000,
    B_ASYNCHRONOUS_CONTROLS = 0x00080000,
    B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
    // A borderless window above every other, without a task-bar entry: what menus and
    // pop-ups open in. While one is shown it gets all mouse and key input.
    B_POPUP_WINDOW = 0x40000000
};

#define B_CURRENT_WORKSPACE 0
#define B_ALL_WORKSPACES 0xffffffff

class BWindow : public BLooper {
public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace = B_CURRENT_WORKSPACE);
    BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    virtual ~BWindow();

    virtual void Quit();
    virtual bool QuitRequested();
    virtual thread_id Run();
    virtual void DispatchMessage(BMessage* message, BHandler* target);
    virtual void MessageReceived(BMessage* message);

    // Hooks.
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces);
    virtual void WorkspaceActivated(int32 workspace, bool active);
    virtual void ScreenChanged(BRect screenFrame, color_space mode);
    // The window manager has framed and placed the window: after the window is shown,
    // and again when its frame changes. DecoratorFrame tells what the frame covers.
    virtual void WindowPlaced();
    virtual void WindowActivated(bool active);
    virtual void MenusBeginning();
    virtual void MenusEnded();

    // Visibility; Show and Hide nest (a window hidden twice needs two Shows).
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const;
    void Activate(bool active = true);
    bool IsActive() const;

    // The frame is the content area in screen coordinates; the bounds are (0, 0, w, h).
    BRect Frame() const;
    // The frame with the window manager's title bar and borders around it, as the
    // window manager last said; the frame itself while nothing frames the window.
    BRect DecoratorFrame() const;
    BRect Bounds() const;
    void MoveTo(BPoint where);
    void MoveTo(float x, float y);
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeBy(float dx, float dy);
    // Sizes in frame units (pixels - 1); the real window is held to them too, and a
    // window outside them is resized into them.
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight);
    void ConvertToScreen(BPoint* point) const;
    BPoint ConvertToScreen(BPoint point) const;
    void ConvertToScreen(BRect* rect) const;
    BRect ConvertToScreen(BRect rect) const;
    void ConvertFromScreen(BPoint* point) const;
    BPoint ConvertFromScreen(BPoint point) const;
    void ConvertFromScreen(BRect* rect) const;
    BRect ConvertFromScreen(BRect rect) const;
    // Full screen: the window covers its whole screen above every other, without a
    // frame, and its size limits are set aside; the pointer hides while it rests
    // there. Leaving puts the window back where and as large as it was. The new
    // frame comes as FrameMoved and FrameResized once the display has made it.
    void SetFullScreen(bool fullScreen);
    bool IsFullScreen() const { return fFullScreen; }

    void SetTitle(const char* title);
    const char* Title() const;
    window_type Type() const;
    window_look Look() const;
    window_feel Feel() const;
    uint32 Flags() const;
    uint32 Workspaces() const;
    void SetWorkspaces(uint32 workspaces);
    // Makes this window a dialog of `parent` (nullptr: of no window), as alerts and
    // progress windows are: the window manager keeps it over that window while that
    // one is on the screen. Call before Show; the parent need not outlive it.
    void SetParentWindow(BWindow* parent);
    // When on, the window manager is given the title cut at a character, with a
    // trailing '…', to what a title bar as wide as the window shows beside its
    // buttons; Title() stays whole. For narrow windows with long titles.
    void SetTitleFitsFrame(bool fits);

    // Shortcuts: the command key (Ctrl) with `key`, plus the modifiers given; the
    // window takes the message over and posts a copy to the target (the window when
    // nullptr) each time. Letters match either case; Shift and Caps Lock only count when
    // asked for. Ctrl+Q asks the application to quit and Ctrl+W closes the window,
    // unless the window replaces them.
    void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);
    void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target);
    void RemoveShortcut(uint32 key, uint32 modifiers);
    bool HasShortcut(uint32 key, uint32 modifiers);

    // Views.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;
    BView* FindView(BPoint point) const;
    BView* CurrentFocus() const;
    BView* LastMouseMovedView() const;
    // Enter goes to the default button when the focus view does not take it. Defined
    // with the button, which knows itself as a view.
    void SetDefaultButton(BButton* button);
    BButton* DefaultButton() const;

    // Drawing.
    void UpdateIfNeeded();
    bool NeedsUpdate() const;
    void Flush() const;
    void Sync() const;
    void DisableUpdates();
    void EnableUpdates();

protected:
    // Whether SetParentWindow was called, and the display's id of that parent (0 for none).
    bool ParentWindowSet() const { return fParentSet; }
    int32 ParentServerId() const { return fParentId; }
    int32 ServerId() const { return fServerId; }
    void SetParentServerId(int32 parentId);
    // Draws what was invalidated and presents what was drawn, after every message.
    virtual void DispatchFinished();
    virtual void LoopStarted();
    virtual void LoopEnded();

private:
    friend class BView;
    friend class kit::WindowLink;
    struct Shortcut;
    struct Surface;

    void InitWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags, uint32 workspace);
    void AddDefaultShortcuts();
    bool HandleShortcut(BMessage* message);
    void HandleMouse(BMessage* message);
    void HandleKey(BMessage* message);
    void HandleResized(BMessage* message);
    void HandleMoved(BMessage* message);
    void HandleScreenChanged(BMessage* message);
    void HandlePlaced(BMessage* message);
    void HandleSync(BMessage* message);
    void ApplySize(float width, float height);
    BView* ViewAt(BPoint windowPoint) const;
    void SetFocus(BView* view);
    void ViewRemoved(BView* view);
    void InvalidateWindowArea(const BRegion& area);
    void RunUpdate();
    void Present();
    uint8* BackingStore(int32* bytesPerRow, int32* width, int32* height);
    void AfterDispatch();
    void ShowPainted();

    std::unique_ptr<kit::WindowLink> fLink;
    int32 fServerId;
    int32 fParentId;
    bool fParentSet;
    BView* fTopView;
    BView* fFocus;
    BView* fMouseView;    // the view under the pointer, for MouseMoved's transit
    BView* fCaptureView;  // the view that took the press, until the buttons are up
    BView* fDefaultButtonView;
    BButton* fDefaultButton;
    BRect fFrame;
    bool fFullScreen = false;
    BRect fFrameBeforeFullScreen;
    BRect fDecoratorExtents;  // what the window manager's frame adds on each side
    std::string fTitle;
    window_look fLook;
    window_feel fFeel;
    uint32 fFlags;
    uint32 fWorkspaces;
    float fMinWidth, fMaxWidth, fMinHeight, fMaxHeight;
    int32 fShowLevel;
    bool fLoopStarted;
    bool fShowAfterDispatch;  // shown once the message under way is drawn
    bool fActive;
    bool fUpdatePosted;
    int32 fUpdatesDisabled;
    std::vector<Shortcut> fShortcuts;
    std::unique_ptr<Surface> fSurface;
    BRegion fPendingUpdate;      // window coordinates: to be drawn
    BRegion fDirty;              // window coordinates: drawn, to be presented
    uint64 fGeometryGeneration;  // bumps when any view's place or the tree changes
};
