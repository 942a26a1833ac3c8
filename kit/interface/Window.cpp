/*
 * Runs a window as a looper: messages from the display server and from the window itself reach
 * DispatchMessage, which routes input to views, takes over frame changes and calls the hooks.
 * Areas to repaint gather in fPendingUpdate and areas still to be shown gather in fDirty. After a
 * message, RunUpdate paints the first and Present hands the second to the server from the backing
 * bitmap. Changes asked for by the program update the local state first and are then posted to the
 * server, so getters answer at once. A positive fServerId stands for a living server window.
 */
#include "Window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "Application.h"
#include "Bitmap.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "MessageQueue.h"
#include "View.h"
#include "WindowLink.h"

namespace {

// Keeps the region of drawn areas small: past this many pieces it is presented
// as the rectangle around them.
constexpr int32 kMaxDirtyRects = 48;
// Default maximum width and height, and the ceiling SetSizeLimits applies to larger maximums.
constexpr float kLargestSize = 32766;
// Marks the frame messages a window posts to itself.
constexpr const char* kOwnChange = "be:own_change";

// Splits the older single window type into a look; feel_for gives the other half. The mapping is
// not reversible: B_UNTYPED_WINDOW becomes the titled look, which Type() reports as
// B_TITLED_WINDOW.
window_look look_for(window_type type)
{
    switch (type) {
        case B_DOCUMENT_WINDOW:
            return B_DOCUMENT_WINDOW_LOOK;
        case B_MODAL_WINDOW:
            return B_MODAL_WINDOW_LOOK;
        case B_BORDERED_WINDOW:
            return B_BORDERED_WINDOW_LOOK;
        case B_FLOATING_WINDOW:
            return B_FLOATING_WINDOW_LOOK;
        case B_UNTYPED_WINDOW:
            return B_TITLED_WINDOW_LOOK;
        default:
            return B_TITLED_WINDOW_LOOK;
    }
}

// Modal and floating types get the feel that concerns their own application; the remaining types,
// bordered and document ones included, behave as normal windows.
window_feel feel_for(window_type type)
{
    switch (type) {
        case B_MODAL_WINDOW:
            return B_MODAL_APP_WINDOW_FEEL;
        case B_FLOATING_WINDOW:
            return B_FLOATING_APP_WINDOW_FEEL;
        default:
            return B_NORMAL_WINDOW_FEEL;
    }
}

// Folds ASCII letters so that 'Q' and 'q' name the same shortcut. Values from 128 up are returned
// unchanged, since tolower is defined only for unsigned char values and EOF.
uint32 lower_key(uint32 key)
{
    return key < 128 ? (uint32)tolower((int)key) : key;
}

}  // namespace

// One keyboard shortcut. B_COMMAND_KEY is implied for every entry and is therefore not kept in
// modifiers; key is stored in lower case. The lookups rely on both.
struct BWindow::Shortcut {
    uint32 key;
    uint32 modifiers;
    // Owned by the entry and kept after use, because the same message is posted at each press.
    std::unique_ptr<BMessage> message;
    // Not owned: the entry does nothing to keep this handler alive.
    BHandler* target;    // nullptr: the window
    bool toApplication;  // Ctrl+Q
};

// Holds the pixels of the window. The bitmap is empty until BackingStore is first called, and
// again after an allocation that failed.
struct BWindow::Surface {
    std::unique_ptr<BBitmap> bitmap;
};

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace) : BLooper(title)
{
    InitWindow(frame, title, look_for(type), feel_for(type), flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags, uint32 workspace)
    : BLooper(title)
{
    InitWindow(frame, title, look, feel, flags, workspace);
}

// Shared by both constructors. The plain fields are filled in before the top view is attached and
// before the server window is created, because both steps hand out this window or its link.
void BWindow::InitWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                         uint32 workspace)
{
    fLink.reset(new kit::WindowLink(this));
    fServerId = 0;
    fParentId = 0;
    fParentSet = false;
    fFocus = fMouseView = fCaptureView = fDefaultButtonView = nullptr;
    fDefaultButton = nullptr;
    fFrame = frame;
    fDecoratorExtents = BRect(0, 0, 0, 0);
    fTitle = title ? title : "";
    fLook = look;
    fFeel = feel;
    fFlags = flags;
    // B_CURRENT_WORKSPACE is turned into the workspace of this moment, so the window stays there
    // when the user switches later.
    fWorkspaces = workspace == B_CURRENT_WORKSPACE ? kit::DisplayServer::Default().CurrentWorkspace() : workspace;
    fMinWidth = fMinHeight = 0;
    fMaxWidth = fMaxHeight = kLargestSize;
    // Counts how deeply the window is hidden: above zero is hidden, zero or less is shown.
    // Starting at 1 means that a single Show() brings the window up.
    fShowLevel = 1;
    fLoopStarted = false;
    fShowAfterDispatch = false;
    fActive = false;
    fUpdatePosted = false;
    fUpdatesDisabled = 0;
    fSurface.reset(new Surface());
    fGeometryGeneration = 1;

    // The root of the view tree. It follows all sides and fills the window, and the child methods
    // of the window work on its children.
    fTopView = new BView(Bounds(), "top view", B_FOLLOW_ALL_SIDES, 0);
    fTopView->SetViewColor(255, 255, 255);
    fTopView->AttachTo(this);

    kit::ServerWindowSettings settings;
    settings.frame = frame;
    settings.title = fTitle;
    // A window without a border is created as a pop-up even if B_POPUP_WINDOW was not given.
    settings.kind =
        (flags & B_POPUP_WINDOW) || look == B_NO_BORDER_WINDOW_LOOK ? kit::WindowKind::Popup : kit::WindowKind::Normal;
    settings.resizable = !(flags & B_NOT_RESIZABLE);
    settings.closable = !(flags & B_NOT_CLOSABLE);
    settings.zoomable = !(flags & B_NOT_ZOOMABLE);
    settings.minimizable = !(flags & B_NOT_MINIMIZABLE);
    settings.dialog = look == B_MODAL_WINDOW_LOOK;
    settings.workspaces = fWorkspaces;
    fServerId = kit::DisplayServer::Default().PostCreateWindow(fLink.get(), settings);

    // Reads fFlags, so it has to come after the flags are stored.
    AddDefaultShortcuts();
    BApplication::RegisterWindow(this, this);
}

BWindow::~BWindow()
{
    // The server window goes first, while the link it was created with and the views still exist.
    // Clearing the id afterwards makes Present, Hide and ShowPainted skip the server during the
    // rest of the teardown.
    if (fServerId > 0)
        kit::DisplayServer::Default().CallDestroyWindow(fServerId);
    fServerId = 0;
    fTopView->CallDetached();
    fTopView->DetachFrom();
    delete fTopView;
    fTopView = nullptr;
    BApplication::UnregisterWindow(this);
}

// --- the loop ---------------------------------------------------------------

// Only a window whose loop runs is listed by the display: it was built before
// its loop was started, and it leaves the list before it is deleted.
thread_id BWindow::Run()
{
    // Set before the loop starts, since Show() uses it to decide whether it still has to call
    // Run().
    fLoopStarted = true;
    if (fServerId > 0)
        kit::DisplayServer::Default().PostSetListed(fServerId);
    return BLooper::Run();
}

void BWindow::LoopStarted()
{
    // find_thread(nullptr) is the calling thread, so this must run on the window's own thread.
    // SetTitle repeats the naming when the title changes.
    rename_thread(find_thread(nullptr), ("w>" + fTitle).c_str());
}

void BWindow::LoopEnded()
{
    if (fServerId > 0)
        kit::DisplayServer::Default().CallSetListed(fServerId, false);
}

// Takes a shown window off the screen before the looper quits. The level goes back to 1 whatever
// the nesting was, so ShowPainted cannot bring the window back for a show message still in the
// queue.
void BWindow::Quit()
{
    if (fServerId > 0 && fShowLevel <= 0)
        kit::DisplayServer::Default().PostShowWindow(fServerId, false);
    fShowLevel = 1;
    BLooper::Quit();
}

bool BWindow::QuitRequested()
{
    return true;
}

void BWindow::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

// Window messages are handled here and return without reaching BLooper; what leaves the switch by
// break gets the ordinary looper dispatch.
void BWindow::DispatchMessage(BMessage* message, BHandler* target)
{
    switch (message->what) {
        case B_MOUSE_DOWN:
        case B_MOUSE_UP:
        case B_MOUSE_MOVED:
        case B_MOUSE_WHEEL_CHANGED:
            HandleMouse(message);
            return;
        case B_KEY_DOWN:
        case B_KEY_UP:
            HandleKey(message);
            return;
        case B_WINDOW_RESIZED:
            HandleResized(message);
            return;
        case B_WINDOW_MOVED:
            HandleMoved(message);
            return;
        case B_SCREEN_CHANGED:
            HandleScreenChanged(message);
            return;
        case B_WORKSPACES_CHANGED: {
            uint32 oldWorkspaces = (uint32)message->FindInt32("old");
            // The point where fWorkspaces changes after construction: SetWorkspaces only sends a
            // request, and Workspaces() gives the old value until this message arrives.
            fWorkspaces = (uint32)message->FindInt32("new");
            WorkspacesChanged(oldWorkspaces, fWorkspaces);
            return;
        }
        case B_WORKSPACE_ACTIVATED:
            WorkspaceActivated(message->FindInt32("workspace"), message->FindBool("active"));
            return;
        // Tells the window first and then each view below the top view. The walk uses its own
        // stack, and a view's children are collected after its hook has run, so children added by
        // that hook are told as well.
        case B_WINDOW_ACTIVATED: {
            fActive = message->FindBool("active");
            WindowActivated(fActive);
            std::vector<BView*> views = {fTopView};
            while (!views.empty()) {
                BView* view = views.back();
                views.pop_back();
                if (view != fTopView)
                    view->WindowActivated(fActive);
                views.insert(views.end(), view->fChildren.begin(), view->fChildren.end());
            }
            return;
        }
        case B_VIEW_RESIZED:
        case B_VIEW_MOVED: {
            BView* view = dynamic_cast<BView*>(target);
            // The target may have left this window since the message was posted, so its membership
            // is checked again. The hooks get the view's present frame, not values from the
            // message.
            if (view && view->Window() == this) {
                if (message->what == B_VIEW_RESIZED)
                    view->FrameResized(view->fFrame.Width(), view->fFrame.Height());
                else
                    view->FrameMoved(view->fFrame.LeftTop());
            }
            return;
        }
        case kit::kMessageWindowPlaced:
            HandlePlaced(message);
            return;
        case kit::kMessagePresentAll:
            fDirty.Include(Bounds());
            return;  // presented after this message
        case _UPDATE_:
            // Lets the next invalidation post a new _UPDATE_. The painting itself happens in
            // AfterDispatch.
            fUpdatePosted = false;
            return;  // drawn after every message anyway
        case kit::kMessageShowWindow:
            // Painting and presenting come before the show request, so the window appears with its
            // contents. ShowPainted looks at the level again because Hide() may have been called
            // since the message was posted.
            RunUpdate();
            Present();
            ShowPainted();
            return;
        case kit::kMessageSync:
            HandleSync(message);
            return;
        case B_QUIT_REQUESTED:
            if (message->FindBool(kit::kCloseBoxField)) {
                // B_NOT_CLOSABLE stops only requests that carry the close box field; a quit
                // request from elsewhere goes to the normal dispatch.
                if (fFlags & B_NOT_CLOSABLE)
                    return;
                BLooper::DispatchMessage(message, target);
                // The application is asked to quit only if the window did agree to close, which
                // IsQuitting() shows after the dispatch.
                if ((fFlags & B_QUIT_ON_WINDOW_CLOSE) && IsQuitting() && be_app)
                    be_app->PostMessage(B_QUIT_REQUESTED);
                return;
            }
            break;
        default:
            break;
    }
    BLooper::DispatchMessage(message, target);
}

void BWindow::DispatchFinished()
{
    AfterDispatch();
}

// Runs after a dispatched message: paint, present, then show. The flag is cleared before showing,
// so one Show() leads to one request.
void BWindow::AfterDispatch()
{
    RunUpdate();
    Present();
    if (fShowAfterDispatch) {
        fShowAfterDispatch = false;
        ShowPainted();
    }
}

void BWindow::ShowPainted()
{
    if (fShowLevel <= 0 && fServerId > 0)
        kit::DisplayServer::Default().PostShowWindow(fServerId, true);
}

void BWindow::HandleSync(BMessage* message)
{
    // The waiting side is signalled after painting and presenting, so it can count on earlier
    // changes having been handed over. The second argument tells it whether further messages are
    // already waiting. Without a "sync" id there is nothing to signal.
    RunUpdate();
    Present();
    int64 id = 0;
    if (message->FindInt64("sync", &id) == B_OK)
        kit::SyncPoint::Signal(id, MessageQueue()->IsEmpty());
}

// --- hooks --------------------------------------------------------------------

void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WorkspacesChanged(uint32, uint32) {}
void BWindow::WorkspaceActivated(int32, bool) {}
void BWindow::ScreenChanged(BRect, color_space) {}
void BWindow::WindowPlaced() {}
void BWindow::WindowActivated(bool) {}
void BWindow::MenusBeginning() {}
void BWindow::MenusEnded() {}

// --- visibility ----------------------------------------------------------------

void BWindow::Show()
{
    fShowLevel--;
    if (fShowLevel != 0)
        return;
    InvalidateWindowArea(BRegion(Bounds()));
    // The window paints itself on its thread before the real window appears: at
    // the end of the message under way when shown from its own thread, rather than
    // behind everything already queued.
    if (fLoopStarted && Thread() == find_thread(nullptr)) {
        fShowAfterDispatch = true;
        return;
    }
    // Posted before Run(), so the request is already in the queue when the loop starts.
    PostMessage(kit::kMessageShowWindow);
    if (!fLoopStarted)
        Run();
}

void BWindow::Hide()
{
    // The server is told only on the step from 0 to 1, so nested calls send one request. A window
    // shown twice, at level -1, needs two calls to disappear.
    fShowLevel++;
    if (fShowLevel == 1 && fServerId > 0)
        kit::DisplayServer::Default().PostShowWindow(fServerId, false);
}

bool BWindow::IsHidden() const
{
    return fShowLevel > 0;
}

void BWindow::Activate(bool active)
{
    // Only a request: fActive changes when B_WINDOW_ACTIVATED arrives. Passing false does nothing,
    // and a hidden window is not activated.
    if (active && fServerId > 0 && !IsHidden())
        kit::DisplayServer::Default().PostActivate(fServerId);
}

bool BWindow::IsActive() const
{
    return fActive;
}

// --- geometry ---------------------------------------------------------------

BRect BWindow::Frame() const
{
    return fFrame;
}
BRect BWindow::DecoratorFrame() const
{
    // The extents are border thicknesses, not a rectangle. A frame of (100, 100, 300, 200) with
    // extents 5, 24, 5, 5 gives (95, 76, 305, 205). Until the server reports a placement they are
    // zero and this equals Frame().
    return BRect(fFrame.left - fDecoratorExtents.left, fFrame.top - fDecoratorExtents.top,
                 fFrame.right + fDecoratorExtents.right, fFrame.bottom + fDecoratorExtents.bottom);
}

BRect BWindow::Bounds() const
{
    return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void BWindow::MoveTo(BPoint where)
{
    where.x = std::round(where.x);
    where.y = std::round(where.y);
    // Compared after rounding, so a small move can vanish: from x = 10, MoveBy(0.4, 0) rounds back
    // to 10 and sends nothing.
    if (where == fFrame.LeftTop())
        return;
    // The frame changes at once, so Frame() is right for the caller. The message posted to the
    // window itself carries kOwnChange and serves to call FrameMoved on the window's thread.
    fFrame.OffsetTo(where);
    kit::DisplayServer::Default().PostMoveWindow(fServerId, where);
    BMessage moved(B_WINDOW_MOVED);
    moved.AddPoint("where", where);
    moved.AddBool(kOwnChange, true);
    PostMessage(&moved);
}

void BWindow::MoveTo(float x, float y)
{
    MoveTo(BPoint(x, y));
}
void BWindow::MoveBy(float dx, float dy)
{
    MoveTo(fFrame.left + dx, fFrame.top + dy);
}

void BWindow::ResizeTo(float width, float height)
{
    // std::clamp is undefined when the lower bound exceeds the upper one, hence the inner
    // std::max. With limits 100 to 300, a width of 350.6 is rounded to 351 and then cut to 300.
    width = std::clamp(std::round(width), fMinWidth, std::max(fMinWidth, fMaxWidth));
    height = std::clamp(std::round(height), fMinHeight, std::max(fMinHeight, fMaxHeight));
    if (width == fFrame.Width() && height == fFrame.Height())
        return;
    ApplySize(width, height);
    kit::DisplayServer::Default().PostResizeWindow(fServerId, width, height);
    BMessage resized(B_WINDOW_RESIZED);
    resized.AddFloat("width", width);
    resized.AddFloat("height", height);
    resized.AddBool(kOwnChange, true);
    PostMessage(&resized);
}

void BWindow::ResizeBy(float dx, float dy)
{
    ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

// Common to resizes by the program and by the user. It does not inform the server, so a size that
// came from the display is not sent back to it. The frame is set first because Bounds() is derived
// from it and has to give the new size for the invalidation.
void BWindow::ApplySize(float width, float height)
{
    fFrame.right = fFrame.left + width;
    fFrame.bottom = fFrame.top + height;
    fGeometryGeneration++;
    fTopView->ResizeTo(width, height);
    InvalidateWindowArea(BRegion(Bounds()));
}

// The window's own moves and resizes were applied when they were asked for; their
// messages only call the hooks, with the frame as it is now (a later change may
// have come meanwhile). The display's messages are the user's, and are applied.
void BWindow::HandleResized(BMessage* message)
{
    if (!message->FindBool(kOwnChange)) {
        float width = message->FindFloat("width");
        float height = message->FindFloat("height");
        if (width != fFrame.Width() || height != fFrame.Height())
            ApplySize(width, height);
    }
    // Two quick calls, ResizeTo(300, 200) and ResizeTo(400, 200), leave two messages; if both are
    // handled afterwards, each reports 400 by 200.
    FrameResized(fFrame.Width(), fFrame.Height());
}

void BWindow::HandleMoved(BMessage* message)
{
    BPoint where;
    if (!message->FindBool(kOwnChange) && message->FindPoint("where", &where) == B_OK)
        fFrame.OffsetTo(where);
    FrameMoved(fFrame.LeftTop());
}

void BWindow::HandleScreenChanged(BMessage* message)
{
    BRect frame = message->FindRect("frame");
    color_space mode = (color_space)message->FindInt32("mode");
    ScreenChanged(frame, mode);
    // What is on the screen was reduced for the old mode: show everything again.
    InvalidateWindowArea(BRegion(Bounds()));
}

void BWindow::HandlePlaced(BMessage* message)
{
    // Border thicknesses as the server reports them, used by DecoratorFrame(). They are stored
    // before the hook so that it can already ask for the new outer frame.
    fDecoratorExtents = BRect(message->FindInt32("left"), message->FindInt32("top"), message->FindInt32("right"),
                              message->FindInt32("bottom"));
    WindowPlaced();
}

// Negative minimums become 0, and a maximum below its minimum is raised to it: a minimum of 200
// with a maximum of 100 fixes that side at 200. This keeps the bounds in order for the std::clamp
// calls below.
void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    fMinWidth = std::max(0.0f, minWidth);
    fMaxWidth = std::max(fMinWidth, std::min(maxWidth, kLargestSize));
    fMinHeight = std::max(0.0f, minHeight);
    fMaxHeight = std::max(fMinHeight, std::min(maxHeight, kLargestSize));
    kit::DisplayServer::Default().PostSetSizeLimits(fServerId, fMinWidth, fMaxWidth, fMinHeight, fMaxHeight);
    float width = std::clamp(fFrame.Width(), fMinWidth, fMaxWidth);
    float height = std::clamp(fFrame.Height(), fMinHeight, fMaxHeight);
    // The server has the new limits by now, so the resize request that follows already agrees with
    // them.
    if (width != fFrame.Width() || height != fFrame.Height())
        ResizeTo(width, height);
}

void BWindow::SetFullScreen(bool fullScreen)
{
    // Repeating the current state must do nothing: a second call with true would overwrite the
    // saved frame with the full screen one.
    if (fullScreen == fFullScreen)
        return;
    fFullScreen = fullScreen;
    if (fullScreen)
        fFrameBeforeFullScreen = fFrame;
    kit::DisplayServer::Default().PostSetFullScreen(fServerId, fullScreen);
    // Leaving is requested before the old position and size are. MoveTo and ResizeTo send nothing
    // for a part that already equals fFrame.
    if (!fullScreen) {
        MoveTo(fFrameBeforeFullScreen.LeftTop());
        ResizeTo(fFrameBeforeFullScreen.Width(), fFrameBeforeFullScreen.Height());
    }
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight)
{
    // A null pointer skips that value, so callers can ask for just the limits they need.
    if (minWidth)
        *minWidth = fMinWidth;
    if (maxWidth)
        *maxWidth = fMaxWidth;
    if (minHeight)
        *minHeight = fMinHeight;
    if (maxHeight)
        *maxHeight = fMaxHeight;
}

void BWindow::ConvertToScreen(BPoint* point) const
{
    *point += fFrame.LeftTop();
}
BPoint BWindow::ConvertToScreen(BPoint point) const
{
    // Window coordinates start at the corner of the content, not of the border. With the frame at
    // (100, 50), the point (10, 10) becomes (110, 60); the ConvertFromScreen forms subtract the
    // same offset.
    return point + fFrame.LeftTop();
}
void BWindow::ConvertToScreen(BRect* rect) const
{
    rect->OffsetBy(fFrame.LeftTop());
}
BRect BWindow::ConvertToScreen(BRect rect) const
{
    return rect.OffsetByCopy(fFrame.left, fFrame.top);
}
void BWindow::ConvertFromScreen(BPoint* point) const
{
    *point -= fFrame.LeftTop();
}
BPoint BWindow::ConvertFromScreen(BPoint point) const
{
    return point - fFrame.LeftTop();
}
void BWindow::ConvertFromScreen(BRect* rect) const
{
    rect->OffsetBy(-fFrame.left, -fFrame.top);
}
BRect BWindow::ConvertFromScreen(BRect rect) const
{
    return rect.OffsetByCopy(-fFrame.left, -fFrame.top);
}

// --- title, type, workspaces -----------------------------------------------------

void BWindow::SetTitle(const char* title)
{
    fTitle = title ? title : "";
    kit::DisplayServer::Default().PostSetTitle(fServerId, fTitle.c_str());
    // The thread carries the title in its name, so it is renamed too, but only once there is a
    // loop thread. Before that, LoopStarted picks up the stored title.
    if (fLoopStarted && Thread() >= 0)
        rename_thread(Thread(), ("w>" + fTitle).c_str());
}

const char* BWindow::Title() const
{
    // Points into fTitle, so the result must not be kept across a SetTitle() call.
    return fTitle.c_str();
}

void BWindow::SetParentWindow(BWindow* parent)
{
    // Zero stands for no parent; a window given itself as parent is treated the same way.
    SetParentServerId(parent != nullptr && parent != this ? parent->fServerId : 0);
}

void BWindow::SetTitleFitsFrame(bool fits)
{
    kit::DisplayServer::Default().PostSetTitleFitsFrame(fServerId, fits);
}

void BWindow::SetParentServerId(int32 parentId)
{
    // Records that a parent was chosen at all, even when the choice is 0.
    fParentSet = true;
    fParentId = parentId;
    kit::DisplayServer::Default().PostSetParent(fServerId, fParentId);
}

// Derived from the look alone, since the type given to the constructor is not stored. A look
// without a type of its own, such as B_NO_BORDER_WINDOW_LOOK, comes back as B_UNTYPED_WINDOW.
window_type BWindow::Type() const
{
    switch (fLook) {
        case B_DOCUMENT_WINDOW_LOOK:
            return B_DOCUMENT_WINDOW;
        case B_MODAL_WINDOW_LOOK:
            return B_MODAL_WINDOW;
        case B_BORDERED_WINDOW_LOOK:
            return B_BORDERED_WINDOW;
        case B_FLOATING_WINDOW_LOOK:
            return B_FLOATING_WINDOW;
        case B_TITLED_WINDOW_LOOK:
            return B_TITLED_WINDOW;
        default:
            return B_UNTYPED_WINDOW;
    }
}

window_look BWindow::Look() const
{
    return fLook;
}
window_feel BWindow::Feel() const
{
    return fFeel;
}
uint32 BWindow::Flags() const
{
    return fFlags;
}
uint32 BWindow::Workspaces() const
{
    return fWorkspaces;
}

void BWindow::SetWorkspaces(uint32 workspaces)
{
    if (workspaces == B_CURRENT_WORKSPACE)
        workspaces = kit::DisplayServer::Default().CurrentWorkspace();
    kit::DisplayServer::Default().PostSetWorkspaces(fServerId, workspaces);
}

// --- shortcuts -------------------------------------------------------------------

void BWindow::AddDefaultShortcuts()
{
    // The entries ask for no modifiers beyond the implied command key. The quit message goes to
    // the application, the close message to the window.
    Shortcut quit = {'q', 0, std::unique_ptr<BMessage>(new BMessage(B_QUIT_REQUESTED)), nullptr, true};
    fShortcuts.push_back(std::move(quit));
    if (!(fFlags & B_NOT_CLOSABLE)) {
        Shortcut close = {'w', 0, std::unique_ptr<BMessage>(new BMessage(B_QUIT_REQUESTED)), nullptr, false};
        fShortcuts.push_back(std::move(close));
    }
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
    AddShortcut(key, modifiers, message, nullptr);
}

// Takes ownership of the message. An entry with the same key and modifiers is replaced, so adding
// 'Q' with B_COMMAND_KEY takes the place of the default quit shortcut. A null message returns
// before the removal and leaves the existing entry alone.
void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
    if (message == nullptr)
        return;
    RemoveShortcut(key, modifiers);
    Shortcut shortcut = {lower_key(key), modifiers & ~(uint32)B_COMMAND_KEY, std::unique_ptr<BMessage>(message), target,
                         false};
    fShortcuts.push_back(std::move(shortcut));
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
    // Normalized in the same way as in AddShortcut; otherwise 'W' with B_COMMAND_KEY would not
    // find the stored 'w' with no modifiers.
    key = lower_key(key);
    modifiers &= ~(uint32)B_COMMAND_KEY;
    fShortcuts.erase(std::remove_if(fShortcuts.begin(), fShortcuts.end(),
                                    [&](const Shortcut& s) { return s.key == key && s.modifiers == modifiers; }),
                     fShortcuts.end());
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers)
{
    key = lower_key(key);
    modifiers &= ~(uint32)B_COMMAND_KEY;
    for (const Shortcut& s : fShortcuts)
        if (s.key == key && s.modifiers == modifiers)
            return true;
    return false;
}

// Returns true when a shortcut took the key, in which case HandleKey passes it to no view. The
// first matching entry ends the search.
bool BWindow::HandleShortcut(BMessage* message)
{
    uint32 held = (uint32)message->FindInt32("modifiers");
    if (!(held & B_COMMAND_KEY))
        return false;
    const char* bytes = message->FindString("bytes");
    // The key is tried both as the typed character and as raw_char, since held modifiers can
    // change what is typed.
    uint32 character = bytes && bytes[0] ? lower_key((uint8)bytes[0]) : 0;
    uint32 raw = lower_key((uint32)message->FindInt32("raw_char"));
    // Option and Control must match exactly. Shift must be held if the entry asks for it, but
    // extra Shift is accepted, so a shortcut on a character that is typed with Shift works without
    // naming it.
    const uint32 exact = B_OPTION_KEY | B_CONTROL_KEY;
    for (const Shortcut& s : fShortcuts) {
        if (s.key != character && s.key != raw)
            continue;
        if ((held & exact) != (s.modifiers & exact))
            continue;
        if ((s.modifiers & B_SHIFT_KEY) && !(held & B_SHIFT_KEY))
            continue;
        if (s.toApplication) {
            if (be_app)
                be_app->PostMessage(s.message.get());
        } else {
            PostMessage(s.message.get(), s.target ? s.target : this);
        }
        return true;
    }
    return false;
}

// --- input routing ------------------------------------------------------------

BView* BWindow::ViewAt(BPoint point) const
{
    BView* view = fTopView;
    for (;;) {
        BView* deeper = nullptr;
        for (auto child = view->fChildren.rbegin(); child != view->fChildren.rend(); ++child) {
            BView* c = *child;
            if (c->fShowLevel <= 0 && c->VisibleInWindow().Contains(point)) {
                deeper = c;
                break;
            }
        }
        if (!deeper)
            return view;
        view = deeper;
    }
}

void BWindow::HandleMouse(BMessage* message)
{
    // A pointer that moves faster than the window keeps up is followed to where it
    // is now: a move with another move right behind it is passed over.
    if (message->what == B_MOUSE_MOVED) {
        // Looks only at the front of the queue: a move followed by a button message is still
        // delivered, so the order of clicks and moves is kept.
        BMessage* next = MessageQueue()->FindMessage((int32)0);
        if (next && next->what == B_MOUSE_MOVED)
            return;
    }
    BPoint where;
    message->FindPoint("where", &where);
    uint32 buttons = (uint32)message->FindInt32("buttons");
    // While a button is held, the view that got the press keeps getting the mouse, even when the
    // pointer has left it.
    BView* target = fCaptureView ? fCaptureView : ViewAt(where);
    // Only an open pop-up hears of the pointer outside it: its focus view (or its
    // first view) gets that, so that a menu can close on a click elsewhere.
    if (!fCaptureView && !Bounds().Contains(where))
        target = fFocus ? fFocus : (fTopView->fChildren.empty() ? fTopView : fTopView->fChildren.front());
    if (message->what == B_MOUSE_WHEEL_CHANGED) {
        if (target)
            target->MessageReceived(message);
        return;
    }
    if (!target)
        return;
    // Views expect their own coordinates. The message is changed as well, for code that reads it
    // during the hook, and the window position is kept under a separate name.
    BPoint local = where - target->WindowOffset();
    message->ReplacePoint("where", local);
    message->AddPoint("be:window_where", where);
    switch (message->what) {
        case B_MOUSE_DOWN:
            // A second button pressed during a drag leaves the capture with the first view. It is
            // set before the call, so that ViewRemoved can clear it if the view leaves the window
            // while in MouseDown.
            if (!fCaptureView)
                fCaptureView = target;
            target->MouseDown(local);
            break;
        case B_MOUSE_UP:
            // The capture ends with the last button: releasing one of two held buttons leaves
            // buttons nonzero and the drag goes on.
            if (buttons == 0)
                fCaptureView = nullptr;
            target->MouseUp(local);
            break;
        case B_MOUSE_MOVED: {
            // During a capture no entered or exited moves are sent and fMouseView stays as it was;
            // the transit tells the view whether the pointer is over its visible part.
            if (fCaptureView) {
                bool inside = target->VisibleInWindow().Contains(where);
                target->MouseMoved(local, inside ? B_INSIDE_VIEW : B_OUTSIDE_VIEW, nullptr);
                break;
            }
            if (target != fMouseView) {
                // The old view hears of the exit before the new one hears of the entry. fMouseView
                // is null in between, so LastMouseMovedView() called from the old view's hook does
                // not name a view the pointer has left.
                if (BView* old = fMouseView) {
                    fMouseView = nullptr;
                    old->MouseMoved(where - old->WindowOffset(), B_EXITED_VIEW, nullptr);
                }
                fMouseView = target;
                target->MouseMoved(local, B_ENTERED_VIEW, nullptr);
            } else {
                target->MouseMoved(local, B_INSIDE_VIEW, nullptr);
            }
            break;
        }
    }
}

// Shortcuts are tried first and only on key down. Enter then goes to the default button ahead of
// the focus view, while the matching key up goes to the focus view. Without a target the key is
// dropped.
void BWindow::HandleKey(BMessage* message)
{
    if (message->what == B_KEY_DOWN && HandleShortcut(message))
        return;
    const char* bytes = message->FindString("bytes");
    if (bytes == nullptr)
        bytes = "";
    int32 length = (int32)strlen(bytes);
    BView* target = fFocus;
    if (message->what == B_KEY_DOWN && bytes[0] == B_ENTER && fDefaultButtonView)
        target = fDefaultButtonView;
    if (!target)
        return;
    if (message->what == B_KEY_DOWN)
        target->KeyDown(bytes, length);
    else
        target->KeyUp(bytes, length);
}

// --- views ------------------------------------------------------------------

void BWindow::AddChild(BView* child, BView* before)
{
    fTopView->AddChild(child, before);
}
bool BWindow::RemoveChild(BView* child)
{
    return fTopView->RemoveChild(child);
}
int32 BWindow::CountChildren() const
{
    return fTopView->CountChildren();
}
BView* BWindow::ChildAt(int32 index) const
{
    return fTopView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // Searches below the top view, so the internal root is never returned; the name overloads and
    // the point overload agree on this.
    for (BView* child : fTopView->fChildren)
        if (BView* found = child->FindView(name))
            return found;
    return nullptr;
}

BView* BWindow::FindView(BPoint point) const
{
    BView* view = ViewAt(point);
    return view == fTopView ? nullptr : view;
}

BView* BWindow::CurrentFocus() const
{
    return fFocus;
}
BView* BWindow::LastMouseMovedView() const
{
    return fMouseView;
}
BButton* BWindow::DefaultButton() const
{
    return fDefaultButton;
}

void BWindow::SetFocus(BView* view)
{
    if (view == fFocus)
        return;
    // fFocus names the new view before the old one is told, so CurrentFocus() already gives the
    // new view inside MakeFocus(false). The new view is not notified here.
    BView* old = fFocus;
    fFocus = view;
    if (old)
        old->MakeFocus(false);
}

// A view leaving the window is forgotten by everything that points to it.
void BWindow::ViewRemoved(BView* view)
{
    if (fFocus == view)
        fFocus = nullptr;
    if (fMouseView == view)
        fMouseView = nullptr;
    if (fCaptureView == view)
        fCaptureView = nullptr;
    // Both pointers stand for the same button and have to be cleared together, or HandleKey would
    // send Enter to a view that is gone.
    if (fDefaultButtonView == view) {
        fDefaultButtonView = nullptr;
        fDefaultButton = nullptr;
    }
    fGeometryGeneration++;
}

// --- drawing ------------------------------------------------------------------

uint8* BWindow::BackingStore(int32* bytesPerRow, int32* width, int32* height)
{
    // BRect edges are inclusive, so a frame width of 99 covers 100 pixels. The size is at least
    // one pixel each way.
    int32 w = std::max<int32>(1, (int32)std::lround(fFrame.Width()) + 1);
    int32 h = std::max<int32>(1, (int32)std::lround(fFrame.Height()) + 1);
    BBitmap* store = fSurface->bitmap.get();
    // The bitmap is replaced only when the pixel size differs, so pointers to its bits are valid
    // until the next call that follows a resize.
    if (!store || store->Bounds().IntegerWidth() + 1 != w || store->Bounds().IntegerHeight() + 1 != h) {
        std::unique_ptr<BBitmap> grown(new BBitmap(BRect(0, 0, w - 1, h - 1), B_RGB32));
        // On failure the old bitmap is given up too and the output values stay unset; callers have
        // to test the result for null.
        if (grown->InitCheck() != B_OK) {
            fSurface->bitmap.reset();
            return nullptr;
        }
        if (store) {
            // Keep what was drawn where the sizes overlap; the rest is drawn anew.
            int32 rows = std::min(h, store->Bounds().IntegerHeight() + 1);
            size_t bytes = (size_t)std::min(w, store->Bounds().IntegerWidth() + 1) * 4;
            // Copied row by row because the two bitmaps can differ in bytes per row; B_RGB32 takes
            // 4 bytes a pixel. This must be done before the move below, which frees the old
            // bitmap.
            for (int32 y = 0; y < rows; y++)
                memcpy((uint8*)grown->Bits() + (size_t)y * grown->BytesPerRow(),
                       (const uint8*)store->Bits() + (size_t)y * store->BytesPerRow(), bytes);
        }
        fSurface->bitmap = std::move(grown);
        store = fSurface->bitmap.get();
    }
    *bytesPerRow = store->BytesPerRow();
    *width = w;
    *height = h;
    return (uint8*)store->Bits();
}

// Collects an area to repaint, in window coordinates. Parts outside the window are cut off, and if
// nothing remains no message is sent.
void BWindow::InvalidateWindowArea(const BRegion& area)
{
    BRegion visible(Bounds());
    BRegion clipped(area);
    clipped.IntersectWith(&visible);
    if (clipped.CountRects() == 0)
        return;
    fPendingUpdate.Include(&clipped);
    if (fPendingUpdate.CountRects() > kMaxDirtyRects)
        fPendingUpdate.Set(fPendingUpdate.FrameInt());
    // One _UPDATE_ in the queue is enough for many invalidations. It is needed to wake an idle
    // loop, since painting takes place after a message.
    if (!fUpdatePosted) {
        fUpdatePosted = true;
        PostMessage(_UPDATE_);
    }
}

bool BWindow::NeedsUpdate() const
{
    return fPendingUpdate.CountRects() > 0;
}

void BWindow::RunUpdate()
{
    if (fUpdatesDisabled > 0 || fPendingUpdate.CountRects() == 0)
        return;
    // The region is copied and emptied before painting, so areas invalidated by the painting
    // itself are kept for the next round instead of being wiped with this one.
    BRegion update(fPendingUpdate);
    fPendingUpdate.MakeEmpty();
    fTopView->PaintUpdate(update);
}

void BWindow::Present()
{
    // With updates disabled the region is left as it is, so what was drawn meanwhile is presented
    // once they are enabled again.
    if (fUpdatesDisabled > 0 || fDirty.CountRects() == 0 || fServerId <= 0)
        return;
    int32 bytesPerRow, width, height;
    uint8* bits = BackingStore(&bytesPerRow, &width, &height);
    if (bits) {
        kit::BackingStore store;
        store.bits = bits;
        store.width = width;
        store.height = height;
        store.bytesPerRow = bytesPerRow;
        kit::DisplayServer::Default().CallPresent(fServerId, store, fDirty);
    }
    fDirty.MakeEmpty();
}

void BWindow::UpdateIfNeeded()
{
    // Painting touches the view tree, so the caller must be the window's thread or hold the lock;
    // otherwise the call does nothing.
    if (Thread() != find_thread(nullptr) && !IsLocked())
        return;
    RunUpdate();
    Present();
}

void BWindow::Flush() const
{
    const_cast<BWindow*>(this)->Present();
}
void BWindow::Sync() const
{
    // Does the same as Flush(): it presents what has been drawn but does not paint pending areas.
    const_cast<BWindow*>(this)->Present();
}
void BWindow::DisableUpdates()
{
    // Calls nest. While the count is above zero neither painting nor presenting happens, and the
    // areas go on gathering.
    fUpdatesDisabled++;
}

void BWindow::EnableUpdates()
{
    // After two DisableUpdates() calls the first call here leaves the count at 1 and updates stay
    // off; the second reaches zero and posts a message if anything has gathered. Surplus calls are
    // ignored, so the count does not go negative.
    if (fUpdatesDisabled > 0 && --fUpdatesDisabled == 0 && (fPendingUpdate.CountRects() || fDirty.CountRects()))
        PostMessage(_UPDATE_);
}
