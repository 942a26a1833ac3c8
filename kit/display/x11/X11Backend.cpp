/*
 * Drives the desktop straight through Xlib: the caller knows windows by number, and each has a
 * record with its X window, pixel surface and input context. Init opens the connection the other
 * calls use, so it must succeed first. Drawing runs from GetFramebuffer, which makes the surface
 * when there is none, to UpdateFramebuffer, which sends the changed rectangles. WaitEvents takes X
 * events off the queue, and Dispatch turns them into calls on the DisplayEvents given to Init. A
 * change of size drops the surface, so the caller must then ask for the framebuffer again.
 */
#include "X11Backend.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "InterfaceDefs.h"
#include "MouseButtons.h"
#include "X11Atoms.h"
#include "X11Properties.h"

namespace kit {

std::unique_ptr<DisplayBackend> make_x11_backend()
{
    return std::unique_ptr<DisplayBackend>(new X11Backend());
}

namespace {

const long kWindowEvents = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask
                           | ButtonReleaseMask | PointerMotionMask | FocusChangeMask | PropertyChangeMask;
// How long a press may follow the last one, and how near it, to count as one more click.
const Time kMultiClickTime = 500;
const int32 kMultiClickDistance = 4;
const int kXdndVersion = 5;

// Errors since the count was last read: attaching shared memory fails this way on a
// server that cannot reach it.
int gErrors = 0;

// Errors are mostly a race the program cannot avoid (a window destroyed while a
// request about it is on its way); Xlib's default would end the program.
int NoteError(Display*, XErrorEvent*)
{
    // MakeSurface sets the count to 0 and reads it after an XSync to learn whether its own request
    // failed.
    gErrors++;
    return 0;
}

// X numbers the middle button 2 and the right one 3, so those two are not in the kit's order.
// Wheel steps and unknown buttons give 0, on which ButtonPressed and RawPress report no button.
uint32 KitButton(unsigned int button)
{
    switch (button) {
        case Button1:
            return B_PRIMARY_MOUSE_BUTTON;
        case Button2:
            return B_TERTIARY_MOUSE_BUTTON;
        case Button3:
            return B_SECONDARY_MOUSE_BUTTON;
        case 8:
            return kit::kBackMouseButton;
        case 9:
            return kit::kForwardMouseButton;
        default:
            return 0;
    }
}

// "file:///a%20b" as "/a b"; empty for anything but a local file.
std::string PathOfUri(const std::string& uri)
{
    std::string rest;
    if (uri.rfind("file://", 0) != 0)
        return "";
    rest = uri.substr(7);
    size_t slash = rest.find('/');
    if (slash == std::string::npos)
        return "";
    rest = rest.substr(slash);
    std::string path;
    for (size_t i = 0; i < rest.size(); i++) {
        // A percent sign without two hex digits after it is kept as it stands: "%20" becomes a
        // space, "%zz" stays three characters. The casts keep bytes above 0x7f from reaching
        // isxdigit as negative numbers.
        if (rest[i] == '%' && i + 2 < rest.size() && isxdigit((unsigned char)rest[i + 1])
            && isxdigit((unsigned char)rest[i + 2])) {
            path += (char)strtol(rest.substr(i + 1, 2).c_str(), nullptr, 16);
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

std::vector<std::string> PathsOfUriList(const std::string& list)
{
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        std::string line = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? list.size() : end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::string path = PathOfUri(line);
        if (!path.empty())
            paths.push_back(path);
    }
    return paths;
}

}  // namespace

X11Backend::X11Backend() {}

// Contexts go before the input method that made them, and whatever needs the connection goes
// before it is closed. With no connection there is no pipe to close either.
X11Backend::~X11Backend()
{
    if (fDisplay == nullptr)
        return;
    for (auto& entry : fWindows) {
        FreeSurface(&entry.second);
        if (entry.second.inputContext)
            XDestroyIC(entry.second.inputContext);
        XDestroyWindow(fDisplay, entry.second.window);
    }
    if (fInputMethod)
        XCloseIM(fInputMethod);
    XCloseDisplay(fDisplay);
    close(fWakePipe[0]);
    close(fWakePipe[1]);
}

// Opens the connection and works out the screen's pixel layout. On failure fDisplay is null again,
// so the destructor does nothing. `events` must live as long as events are dispatched.
status_t X11Backend::Init(DisplayEvents* events)
{
    fEvents = events;
    fDisplay = XOpenDisplay(nullptr);
    if (fDisplay == nullptr)
        return B_ERROR;
    fScreen = DefaultScreen(fDisplay);
    fRoot = RootWindow(fDisplay, fScreen);
    fVisual = DefaultVisual(fDisplay, fScreen);
    fDepth = DefaultDepth(fDisplay, fScreen);
    XVisualInfo wanted = {};
    wanted.visualid = XVisualIDFromVisual(fVisual);
    int found = 0;
    XVisualInfo* info = XGetVisualInfo(fDisplay, VisualIDMask, &wanted, &found);
    bool trueColor = info != nullptr && info->c_class == TrueColor;
    if (trueColor) {
        fMasks[0] = info->red_mask;
        fMasks[1] = info->green_mask;
        fMasks[2] = info->blue_mask;
        // With the channels in exactly these places the screen's pixels equal B_RGB32, and the
        // caller draws straight into the X image. Another TrueColor layout, such as 5-6-5 at depth
        // 16, goes through Convert.
        fRgb32 = (fDepth == 24 || fDepth == 32) && fMasks[0] == 0xff0000 && fMasks[1] == 0xff00 && fMasks[2] == 0xff;
    }
    if (info)
        XFree(info);
    // pipe2 is reached only when the visual fits, so this path leaves no descriptors open. The
    // pipe must not block: WaitEvents reads it until it is empty, and Wake may find it full.
    if (!trueColor || pipe2(fWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        fprintf(stderr, "Vistrel: the x11 display needs a TrueColor screen; VISTREL_DISPLAY=sdl may show others\n");
        XCloseDisplay(fDisplay);
        fDisplay = nullptr;
        return B_ERROR;
    }
    XSetErrorHandler(NoteError);
    fAtoms = &X11Atoms::Of(fDisplay);
    // Tells only that the server has the extension; MakeSurface finds out whether memory can
    // really be shared and clears the flag if not.
    fShm = XShmQueryExtension(fDisplay);
    Bool detectable = False;
    // Held keys repeat as presses alone, without a release before each.
    XkbSetDetectableAutoRepeat(fDisplay, True, &detectable);
    XSetWindowAttributes attributes = {};
    attributes.event_mask = PropertyChangeMask;
    // Never mapped, this window owns the clipboard and receives the text of other programs'
    // clipboards, so neither depends on a window the user may close.
    fHelper = XCreateWindow(fDisplay, fRoot, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask,
                            &attributes);
    XSelectInput(fDisplay, fRoot, PropertyChangeMask);
    return B_OK;
}

BRect X11Backend::ScreenFrame()
{
    // BRect's right and bottom edges lie inside it: a 1920 by 1080 screen gives 0, 0, 1919, 1079.
    return BRect(0, 0, DisplayWidth(fDisplay, fScreen) - 1, DisplayHeight(fDisplay, fScreen) - 1);
}

// The screen less panels and docks, which the window manager publishes as x, y, width and height:
// 0, 27, 1920, 1053 gives the rectangle 0, 27, 1919, 1079. If the property is absent, short or
// empty, the whole screen is used.
BRect X11Backend::UsableFrame()
{
    long area[4];
    if (x11_read_cardinals(fDisplay, fRoot, fAtoms->netWorkarea, area, 4) < 4 || area[2] <= 0 || area[3] <= 0)
        return ScreenFrame();
    return BRect(area[0], area[1], area[0] + area[2] - 1, area[1] + area[3] - 1);
}

X11Backend::Record* X11Backend::Find(uint32 handle)
{
    auto found = fWindows.find(handle);
    return found == fWindows.end() ? nullptr : &found->second;
}

// Walks the records from an X window back to its handle. Null means the window is not ours, which
// FocusLost and PointerOverOurs rely on; `*handle` is then left as it was.
X11Backend::Record* X11Backend::FindWindow(Window window, uint32* handle)
{
    for (auto& entry : fWindows) {
        if (entry.second.window == window) {
            *handle = entry.first;
            return &entry.second;
        }
    }
    return nullptr;
}

bool X11Backend::WindowManagerRuns()
{
    long check[1];
    return x11_read_windows(fDisplay, fRoot, fAtoms->netSupportingWmCheck, check, 1) == 1;
}

// Makes the window without showing it; 0 means failure. Width and height are raised to at least 1,
// since X refuses an empty window: 0 by 20 becomes 1 by 20.
uint32 X11Backend::CreateWindow(const BackendWindowSettings& settings)
{
    Record record;
    record.popup = settings.kind == WindowKind::Popup;
    record.x = settings.x;
    record.y = settings.y;
    record.width = std::max(1, settings.width);
    record.height = std::max(1, settings.height);
    XSetWindowAttributes attributes = {};
    // No background: nothing is painted before the window's own pixels are presented.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = kWindowEvents;
    // A pop-up bypasses the window manager, which then neither frames nor places it.
    attributes.override_redirect = record.popup;
    attributes.save_under = record.popup;
    record.window = XCreateWindow(
        fDisplay, fRoot, record.x, record.y, (unsigned)record.width, (unsigned)record.height, 0, CopyFromParent,
        InputOutput, CopyFromParent,
        CWBackPixmap | CWBorderPixel | CWBitGravity | CWEventMask | CWOverrideRedirect | CWSaveUnder, &attributes);
    if (record.window == 0)
        return 0;
    Atom protocols[] = {fAtoms->wmDeleteWindow, fAtoms->netWmPing};
    XSetWMProtocols(fDisplay, record.window, protocols, 2);
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PPosition;
    size->x = record.x;
    size->y = record.y;
    if (!settings.resizable) {
        size->flags |= PMinSize | PMaxSize;
        size->min_width = size->max_width = record.width;
        size->min_height = size->max_height = record.height;
    }
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XClassHint* type = XAllocClassHint();
    type->res_name = const_cast<char*>("vistrel");
    type->res_class = const_cast<char*>("Vistrel");
    XSetWMProperties(fDisplay, record.window, nullptr, nullptr, nullptr, 0, size, hints, type);
    XFree(size);
    XFree(hints);
    XFree(type);
    // Xlib takes format 32 data as an array of long, 64 bits wide on many systems, so the pid is
    // widened; from a pid_t it would read past the end.
    long pid = (long)getpid();
    XChangeProperty(fDisplay, record.window, fAtoms->netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    if (!record.popup) {
        long version = kXdndVersion;
        XChangeProperty(fDisplay, record.window, fAtoms->xdndAware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&version), 1);
    }
    x11_set_title(fDisplay, record.window, settings.title);
    uint32 handle = fNextHandle++;
    Record& made = fWindows[handle];
    made = std::move(record);
    // The shared memory is made now, before the window is shown.
    MakeSurface(&made);
    return handle;
}

// The context and the surface go before the window they refer to, and the record is erased last,
// since the lines before still use it.
void X11Backend::DestroyWindow(uint32 handle)
{
    Record* record = Find(handle);
    if (!record)
        return;
    FreeSurface(record);
    if (record->inputContext)
        XDestroyIC(record->inputContext);
    XDestroyWindow(fDisplay, record->window);
    XFlush(fDisplay);
    fShownPopups.erase(std::remove(fShownPopups.begin(), fShownPopups.end(), handle), fShownPopups.end());
    fWindows.erase(handle);
}

// Waits, up to a second, for the window to be mapped (under a window manager, once
// it has framed it); other events stay queued.
void X11Backend::WaitForMap(Window window)
{
    XEvent event;
    // 200 tries of 5 ms. The queue is searched before each wait, as the event may already have
    // been read from the connection, where poll cannot see it.
    for (int i = 0; i < 200; i++) {
        if (XCheckTypedWindowEvent(fDisplay, window, MapNotify, &event))
            return;
        pollfd connection = {ConnectionNumber(fDisplay), POLLIN, 0};
        poll(&connection, 1, 5);
    }
}

// A window other than a pop-up also gets the focus, and its place is reported. The call waits for
// the map first, because X refuses the focus to a window that is not yet viewable.
void X11Backend::ShowWindow(uint32 handle, bool show)
{
    Record* record = Find(handle);
    if (!record)
        return;
    // Taken out first in both cases, so a pop-up shown again stands in the list once and at its
    // end, where RawPress looks for the top one.
    fShownPopups.erase(std::remove(fShownPopups.begin(), fShownPopups.end(), handle), fShownPopups.end());
    if (!show) {
        XUnmapWindow(fDisplay, record->window);
        XFlush(fDisplay);
        record->mapped = false;
        return;
    }
    XMapRaised(fDisplay, record->window);
    XFlush(fDisplay);
    WaitForMap(record->window);
    record->mapped = true;
    if (record->popup) {
        fShownPopups.push_back(handle);
        WatchPresses();
        return;
    }
    if (!WindowManagerRuns())
        XSetInputFocus(fDisplay, record->window, RevertToParent, CurrentTime);
    else
        Raise(handle);
    ReportPlacement(handle);
}

// Shows a window without asking for the focus and puts those in `above` over it. They are raised
// one after another, so the last ends on top; unknown handles are skipped.
void X11Backend::ShowWindowBelow(uint32 handle, const std::vector<uint32>& above)
{
    Record* record = Find(handle);
    if (!record)
        return;
    // A user time of 0 asks the window manager not to focus the window when it appears, so it must
    // be set before the map.
    long never = 0;
    XChangeProperty(fDisplay, record->window, fAtoms->netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&never), 1);
    XMapWindow(fDisplay, record->window);
    XFlush(fDisplay);
    WaitForMap(record->window);
    record->mapped = true;
    for (uint32 other : above) {
        if (Record* o = Find(other))
            XRaiseWindow(fDisplay, o->window);
    }
    XFlush(fDisplay);
    ReportPlacement(handle);
}

FrameExtents X11Backend::ExtentsOf(Window window)
{
    FrameExtents extents;
    long values[4];
    if (x11_read_cardinals(fDisplay, window, fAtoms->netFrameExtents, values, 4) == 4) {
        extents.left = (int32)values[0];
        extents.right = (int32)values[1];
        extents.top = (int32)values[2];
        extents.bottom = (int32)values[3];
    }
    return extents;
}

// Asks the server where the window's content starts on the root, since a window manager may frame
// it and place it elsewhere than asked. Inside a frame at 100, 100 with a left edge of 4 and a top
// of 24, that is 104, 124.
void X11Backend::ReportPlacement(uint32 handle)
{
    Record* record = Find(handle);
    if (!record)
        return;
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(fDisplay, record->window, fRoot, 0, 0, &x, &y, &child);
    record->x = x;
    record->y = y;
    fEvents->WindowPlaced(handle, x, y, ExtentsOf(record->window));
}

// The record is not touched: ConfigureNotify tells of the place really given, and Configured
// stores and reports it.
void X11Backend::MoveWindow(uint32 handle, int32 x, int32 y)
{
    Record* record = Find(handle);
    if (!record)
        return;
    XMoveWindow(fDisplay, record->window, x, y);
    XFlush(fDisplay);
}

void X11Backend::ResizeWindow(uint32 handle, int32 width, int32 height)
{
    Record* record = Find(handle);
    if (!record)
        return;
    XResizeWindow(fDisplay, record->window, (unsigned)std::max(1, width), (unsigned)std::max(1, height));
    XFlush(fDisplay);
}

void X11Backend::SetTitle(uint32 handle, const char* title)
{
    if (Record* record = Find(handle)) {
        x11_set_title(fDisplay, record->window, title ? title : "");
        XFlush(fDisplay);
    }
}

// The hints are read back first so that the position set by CreateWindow survives. A maximum below
// the minimum is raised to it: limits of 200 and 100 give 200 for both.
void X11Backend::SetSizeLimits(uint32 handle, int32 minWidth, int32 minHeight, int32 maxWidth, int32 maxHeight)
{
    Record* record = Find(handle);
    if (!record)
        return;
    XSizeHints* size = XAllocSizeHints();
    long supplied = 0;
    XGetWMNormalHints(fDisplay, record->window, size, &supplied);
    size->flags |= PMinSize | PMaxSize;
    size->min_width = std::max(1, minWidth);
    size->min_height = std::max(1, minHeight);
    size->max_width = std::max(minWidth, maxWidth);
    size->max_height = std::max(minHeight, maxHeight);
    XSetWMNormalHints(fDisplay, record->window, size);
    XFree(size);
    XFlush(fDisplay);
}

void X11Backend::Raise(uint32 handle)
{
    Record* record = Find(handle);
    if (!record)
        return;
    if (!WindowManagerRuns()) {
        XRaiseWindow(fDisplay, record->window);
        // X answers a focus request for an unmapped window with an error, and a pop-up must not
        // take the focus from the window behind it.
        if (record->mapped && !record->popup)
            XSetInputFocus(fDisplay, record->window, RevertToParent, CurrentTime);
        XFlush(fDisplay);
        return;
    }
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = record->window;
    event.xclient.message_type = fAtoms->netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // from an application
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(fDisplay, fRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(fDisplay);
}

bool X11Backend::FocusRaises(uint32)
{
    return WindowManagerRuns();
}

// A pop-up bypasses the window manager, so a role would have no reader. An unknown parent counts
// as none, and a window of fixed size is not offered zoom, which would resize it.
void X11Backend::SetWindowRole(uint32 handle, const WindowRole& role)
{
    Record* record = Find(handle);
    if (!record || record->popup)
        return;
    X11WindowRole x11Role;
    Record* parent = role.parent ? Find(role.parent) : nullptr;
    x11Role.parent = parent ? parent->window : 0;
    x11Role.dialog = role.dialog;
    x11Role.closable = role.closable;
    x11Role.zoomable = role.zoomable && role.resizable;
    x11Role.minimizable = role.minimizable;
    x11Role.resizable = role.resizable;
    x11_set_role(fDisplay, record->window, x11Role);
    XFlush(fDisplay);
}

// Under a window manager it is asked to (it takes the frame away); on a bare server
// the window covers the screen itself and goes back where it was.
void X11Backend::SetFullScreen(uint32 handle, bool fullScreen)
{
    Record* record = Find(handle);
    if (!record || record->popup || record->fullScreen == fullScreen)
        return;
    record->fullScreen = fullScreen;
    if (WindowManagerRuns()) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = record->window;
        event.xclient.message_type = fAtoms->netWmState;
        event.xclient.format = 32;
        event.xclient.data.l[0] = fullScreen ? 1 : 0;  // add or remove
        event.xclient.data.l[1] = (long)fAtoms->netWmStateFullscreen;
        event.xclient.data.l[3] = 1;  // from an application
        XSendEvent(fDisplay, fRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(fDisplay);
        return;
    }
    if (fullScreen) {
        // Saved before the move, since Configured overwrites the record with the full-screen
        // geometry. Only a bare server needs this; a window manager keeps the old geometry itself.
        record->savedX = record->x;
        record->savedY = record->y;
        record->savedWidth = record->width;
        record->savedHeight = record->height;
        XMoveResizeWindow(fDisplay, record->window, 0, 0, (unsigned)DisplayWidth(fDisplay, fScreen),
                          (unsigned)DisplayHeight(fDisplay, fScreen));
        XRaiseWindow(fDisplay, record->window);
    } else {
        XMoveResizeWindow(fDisplay, record->window, record->savedX, record->savedY, (unsigned)record->savedWidth,
                          (unsigned)record->savedHeight);
    }
    XFlush(fDisplay);
}

// Hides the pointer by giving the windows a cursor without pixels, made on first use and kept: its
// mask is all zero, so nothing is drawn.
void X11Backend::SetPointerVisible(bool visible)
{
    if (visible == fPointerVisible)
        return;
    fPointerVisible = visible;
    if (!visible && fBlankCursor == 0) {
        char nothing[1] = {0};
        Pixmap blank = XCreateBitmapFromData(fDisplay, fRoot, nothing, 1, 1);
        XColor black = {};
        fBlankCursor = XCreatePixmapCursor(fDisplay, blank, blank, &black, &black, 0, 0);
        XFreePixmap(fDisplay, blank);
    }
    for (auto& entry : fWindows) {
        if (visible)
            XUndefineCursor(fDisplay, entry.second.window);
        else
            XDefineCursor(fDisplay, entry.second.window, fBlankCursor);
    }
    XFlush(fDisplay);
}

// #pragma mark - pixels

void X11Backend::MakeSurface(Record* record)
{
    // Ends in one of three ways: a buffer to be converted, memory shared with the server, or plain
    // memory sent over the connection. `image` stays null if Xlib could not make one, and
    // GetFramebuffer then reports an error.
    Surface* surface = new Surface();
    record->surface.reset(surface);
    if (!fRgb32) {
        surface->pixels.assign((size_t)record->width * record->height, 0);
        surface->image = XCreateImage(fDisplay, fVisual, (unsigned)fDepth, ZPixmap, 0, nullptr, (unsigned)record->width,
                                      (unsigned)record->height, 32, 0);
        if (surface->image) {
            surface->converted.assign((size_t)surface->image->bytes_per_line * record->height, 0);
            surface->image->data = surface->converted.data();
        }
        return;
    }
    if (fShm) {
        surface->image = XShmCreateImage(fDisplay, fVisual, (unsigned)fDepth, ZPixmap, nullptr, &surface->segment,
                                         (unsigned)record->width, (unsigned)record->height);
        if (surface->image) {
            size_t bytes = (size_t)surface->image->bytes_per_line * surface->image->height;
            surface->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            void* memory = surface->segment.shmid >= 0 ? shmat(surface->segment.shmid, nullptr, 0) : (void*)-1;
            if (memory != (void*)-1) {
                surface->segment.shmaddr = surface->image->data = (char*)memory;
                surface->segment.readOnly = False;
                // Errors arrive late. The first XSync lets those of earlier requests come in
                // before the count is cleared, and the second waits for the attach itself, so a
                // count above 0 is the attach's.
                XSync(fDisplay, False);
                gErrors = 0;
                XShmAttach(fDisplay, &surface->segment);
                XSync(fDisplay, False);
                // Removed now, it goes once both sides have let go of it.
                shmctl(surface->segment.shmid, IPC_RMID, nullptr);
                if (gErrors == 0) {
                    surface->shared = true;
                    return;
                }
                fShm = false;
                shmdt(memory);
            } else if (surface->segment.shmid >= 0) {
                shmctl(surface->segment.shmid, IPC_RMID, nullptr);
            }
            // XDestroyImage would free() the data, which did not come from malloc, so the pointer
            // is cleared first. FreeSurface does the same.
            surface->image->data = nullptr;
            XDestroyImage(surface->image);
            surface->image = nullptr;
        }
    }
    // A server on another machine shares no memory: the pixels are sent.
    surface->pixels.assign((size_t)record->width * record->height, 0);
    surface->image = XCreateImage(fDisplay, fVisual, (unsigned)fDepth, ZPixmap, 0, (char*)surface->pixels.data(),
                                  (unsigned)record->width, (unsigned)record->height, 32, record->width * 4);
}

// The server lets go first and XSync waits for it, so requests that still read the segment are
// done before it is unmapped here. Without a surface nothing happens.
void X11Backend::FreeSurface(Record* record)
{
    Surface* surface = record->surface.get();
    if (surface == nullptr)
        return;
    if (surface->shared) {
        XShmDetach(fDisplay, &surface->segment);
        XSync(fDisplay, False);
        shmdt(surface->segment.shmaddr);
    }
    if (surface->image) {
        surface->image->data = nullptr;
        XDestroyImage(surface->image);
    }
    record->surface.reset();
}

// The pixels last until the surface is freed, by a change of size or with the window. `generation`
// rises with each change of size, which tells a caller that an older pointer is gone.
status_t X11Backend::GetFramebuffer(uint32 handle, Framebuffer* framebuffer)
{
    Record* record = Find(handle);
    if (!record)
        return B_ERROR;
    if (!record->surface)
        MakeSurface(record);
    XImage* image = record->surface->image;
    if (image == nullptr)
        return B_ERROR;
    framebuffer->width = image->width;
    framebuffer->height = image->height;
    if (fRgb32) {
        framebuffer->pixels = (uint8*)image->data;
        framebuffer->bytesPerRow = image->bytes_per_line;
    } else {
        framebuffer->pixels = (uint8*)record->surface->pixels.data();
        framebuffer->bytesPerRow = image->width * 4;
    }
    framebuffer->generation = record->generation;
    return B_OK;
}

// Right and bottom edges are included, and rectangles are clipped to the image: -5 to 9 across
// becomes 0 to 9, 10 pixels wide. After a change of size nothing is sent until GetFramebuffer has
// made a new surface.
void X11Backend::UpdateFramebuffer(uint32 handle, const clipping_rect* rects, int32 count)
{
    Record* record = Find(handle);
    if (!record || !record->surface || !record->surface->image)
        return;
    XImage* image = record->surface->image;
    GC gc = DefaultGC(fDisplay, fScreen);
    for (int32 i = 0; i < count; i++) {
        const clipping_rect& r = rects[i];
        int32 left = std::max<int32>(0, r.left), top = std::max<int32>(0, r.top);
        int32 right = std::min<int32>(image->width - 1, r.right), bottom = std::min<int32>(image->height - 1, r.bottom);
        if (right < left || bottom < top)
            continue;
        unsigned width = (unsigned)(right - left + 1), height = (unsigned)(bottom - top + 1);
        if (!fRgb32)
            Convert(record->surface.get(), left, top, right, bottom);
        if (record->surface->shared)
            XShmPutImage(fDisplay, record->window, gc, image, left, top, left, top, width, height, False);
        else
            XPutImage(fDisplay, record->window, gc, image, left, top, left, top, width, height);
    }
    XFlush(fDisplay);
    fPresented = true;
}

// B_RGB32 pixels as the screen's, each channel scaled to its mask.
void X11Backend::Convert(Surface* surface, int32 left, int32 top, int32 right, int32 bottom)
{
    // Each mask gives the position of its lowest bit and the channel's largest value: 0xf800 gives
    // shift 11 and top 31.
    int shifts[3];
    unsigned long tops[3];
    for (int c = 0; c < 3; c++) {
        shifts[c] = fMasks[c] ? __builtin_ctzl(fMasks[c]) : 0;
        tops[c] = fMasks[c] >> shifts[c];
    }
    XImage* image = surface->image;
    for (int32 y = top; y <= bottom; y++) {
        const uint32* row = surface->pixels.data() + (size_t)y * image->width;
        for (int32 x = left; x <= right; x++) {
            uint32 p = row[x];
            unsigned long channels[3] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff};
            unsigned long pixel = 0;
            // Adding 127 rounds to the nearest step: a channel of 128 with top 31 is (3968 + 127)
            // / 255 = 16, where cutting off would give 15.
            for (int c = 0; c < 3; c++)
                pixel |= ((channels[c] * tops[c] + 127) / 255) << shifts[c];
            XPutPixel(image, x, y, pixel);
        }
    }
}

// #pragma mark - events

void X11Backend::WaitEvents(bigtime_t timeout)
{
    // The input method is opened once the first pixels are on the screen, not
    // before: reading the locale's Compose table costs more than the rest of opening
    // the display.
    if (fPresented && !fInputMethodTried) {
        OpenInputMethod();
        // Windows shown before this point may have had their FocusIn already, so their contexts
        // are made here.
        for (auto& entry : fWindows) {
            if (entry.second.mapped && !entry.second.popup)
                MakeInputContext(&entry.second);
        }
    }
    // XPending also counts events Xlib has read but not handed out, and flushes requests; polling
    // without it could sleep with an event waiting.
    if (XPending(fDisplay) == 0) {
        pollfd watched[2] = {{ConnectionNumber(fDisplay), POLLIN, 0}, {fWakePipe[0], POLLIN, 0}};
        // Microseconds to milliseconds, at least 1: 20000 gives 20, and 500 gives 1 rather than a
        // busy loop.
        poll(watched, 2, (int)std::max<bigtime_t>(1, timeout / 1000));
        char drained[64];
        while (read(fWakePipe[0], drained, sizeof(drained)) > 0) {
        }
    }
    while (XPending(fDisplay) > 0) {
        XEvent event;
        XNextEvent(fDisplay, &event);
        Dispatch(event);
    }
}

// Writes to the pipe and leaves Xlib alone, since the thread it wakes may be using the connection.
void X11Backend::Wake()
{
    char byte = 1;
    ssize_t written = write(fWakePipe[1], &byte, 1);
    (void)written;  // a full pipe wakes the thread already
}

void X11Backend::Beep()
{
    XBell(fDisplay, 0);
    XFlush(fDisplay);
}

bool X11Backend::QueryPointer(int32* x, int32* y)
{
    Window root, child;
    int rootX, rootY, windowX, windowY;
    unsigned int mask;
    if (!XQueryPointer(fDisplay, fRoot, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
        return false;
    *x = rootX;
    *y = rootY;
    return true;
}

// Raw presses and selection events are sorted out before the lookup, as they carry no window or
// may name the helper, which has no record. Other events for windows without a record, such as one
// just destroyed, are dropped.
void X11Backend::Dispatch(XEvent& event)
{
    // The input method takes the keys it composes (a dead key, Compose sequences).
    if (XFilterEvent(&event, None))
        return;
    if (event.type == GenericEvent && event.xcookie.extension == fInputOpcode) {
        // The press's data is fetched apart from the event and must be given back; RawPress may
        // use it only until then.
        if (XGetEventData(fDisplay, &event.xcookie)) {
            RawPress(event.xcookie);
            XFreeEventData(fDisplay, &event.xcookie);
        }
        return;
    }
    if (event.type == SelectionRequest) {
        SelectionRequested(event.xselectionrequest);
        return;
    }
    if (event.type == SelectionClear) {
        fClipboardOwned = false;
        return;
    }
    if (event.type == SelectionNotify) {
        // A clipboard answer that comes after ClipboardText has given up also lands here and is
        // ignored, as the helper window has no record.
        DropArrived(event.xselection);
        return;
    }
    uint32 handle = 0;
    Record* record = FindWindow(event.xany.window, &handle);
    if (record == nullptr)
        return;
    switch (event.type) {
        case Expose:
            // One exposure may come as several events; `count` is how many are still to follow, so
            // only the last is reported.
            if (event.xexpose.count == 0)
                fEvents->WindowExposed(handle);
            break;
        case ConfigureNotify:
            Configured(handle, record, event.xconfigure);
            break;
        case UnmapNotify:
            record->mapped = false;
            break;
        case PropertyNotify:
            if (event.xproperty.atom == fAtoms->netFrameExtents && record->mapped && !record->popup)
                ReportPlacement(handle);
            break;
        case KeyPress:
            KeyPressed(handle, record, event.xkey);
            break;
        case KeyRelease:
            KeyReleased(handle, event.xkey);
            break;
        case ButtonPress:
        case ButtonRelease:
            fEvents->ModifiersChanged(fModifierKeys.Modifiers(event.xbutton.state));
            ButtonPressed(handle, event.xbutton, event.type == ButtonPress);
            break;
        case MotionNotify:
            fEvents->MouseMoved(handle, event.xmotion.x, event.xmotion.y);
            break;
        case FocusIn:
        case FocusOut:
            // These details tell of focus that follows the pointer or moves to or from a child
            // window, not of a change between top-level windows.
            if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior)
                break;
            if (event.type == FocusIn && fInputMethod)
                MakeInputContext(record);
            if (record->inputContext) {
                if (event.type == FocusIn)
                    XSetICFocus(record->inputContext);
                else
                    XUnsetICFocus(record->inputContext);
            }
            fEvents->FocusChanged(handle, event.type == FocusIn);
            if (event.type == FocusOut)
                FocusLost();
            break;
        case ClientMessage:
            ClientMessageArrived(handle, event.xclient);
            break;
        default:
            break;
    }
}

void X11Backend::Configured(uint32 handle, Record* record, const XConfigureEvent& event)
{
    // Moves bring this event too, so the pixels are dropped only when the size differs. The
    // generation is raised before the callbacks, which may ask for the framebuffer at once.
    if (event.width != record->width || event.height != record->height) {
        record->width = event.width;
        record->height = event.height;
        // The pixels are made anew at the new size when next asked for.
        FreeSurface(record);
        record->generation++;
        fEvents->WindowResized(handle, event.width, event.height);
        fEvents->WindowExposed(handle);
    }
    // The event's own x and y may count from the window manager's frame, so the place on the
    // screen is asked for.
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(fDisplay, record->window, fRoot, 0, 0, &x, &y, &child);
    if (x != record->x || y != record->y) {
        record->x = x;
        record->y = y;
        fEvents->WindowMoved(handle, x, y);
    }
}

// An open pop-up (a menu) closes when the focus goes to another program: the
// window with the focus now is none of ours.
void X11Backend::FocusLost()
{
    Window focus = 0;
    int revert = 0;
    // The server is asked because the focus may have gone to another of our windows. None and
    // PointerRoot name no other program's window, so menus stay open for them.
    XGetInputFocus(fDisplay, &focus, &revert);
    uint32 ignored = 0;
    if (focus == None || focus == PointerRoot || FindWindow(focus, &ignored) != nullptr)
        return;
    for (auto& entry : fWindows) {
        if (entry.second.popup && entry.second.mapped)
            fEvents->CloseRequested(entry.first);
    }
}

// A press on another program's window, or on the desktop, goes to that program
// alone, yet an open menu must close on it: the X Input extension's raw presses on
// the root window tell every client that asks of every press, without a grab.
void X11Backend::WatchPresses()
{
    if (fInputOpcode >= 0)
        return;
    int opcode, firstEvent, firstError;
    int major = 2, minor = 2;
    if (!XQueryExtension(fDisplay, "XInputExtension", &opcode, &firstEvent, &firstError)
        || XIQueryVersion(fDisplay, &major, &minor) != Success || major < 2)
        return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    if (XISelectEvents(fDisplay, fRoot, &mask, 1) == Success)
        fInputOpcode = opcode;
    XFlush(fDisplay);
}

// A press outside every window of ours, while a pop-up is open, is reported to the
// top pop-up as a press and release outside it; one over ours comes as usual.
void X11Backend::RawPress(XGenericEventCookie& cookie)
{
    if (cookie.evtype != XI_RawButtonPress || fShownPopups.empty())
        return;
    uint32 button = KitButton((unsigned)static_cast<XIRawEvent*>(cookie.data)->detail);
    int32 x = 0, y = 0;
    bool overOurs = true;
    if (button == 0 || !PointerOverOurs(&x, &y, &overOurs) || overOurs)
        return;
    uint32 popup = fShownPopups.back();
    Record* record = Find(popup);
    if (record == nullptr)
        return;
    // Counted from the pop-up's corner, the place lies outside it: a press at 250, 180 with the
    // pop-up at 300, 200 gives -50, -20. The release follows at once, as raw releases are not
    // asked for.
    fEvents->MouseButton(popup, x - record->x, y - record->y, button, true, 1);
    fEvents->MouseButton(popup, x - record->x, y - record->y, button, false, 1);
}

// Down from the top-level window under the pointer (a window manager's frame, say)
// to the innermost one, which is ours when the press reaches the program.
bool X11Backend::PointerOverOurs(int32* x, int32* y, bool* overOurs)
{
    Window root, child;
    int rootX, rootY, windowX, windowY;
    unsigned int buttons;
    if (!XQueryPointer(fDisplay, fRoot, &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons))
        return false;
    *x = rootX;
    *y = rootY;
    *overOurs = false;
    uint32 ignored = 0;
    // Each query asks for the child of the last window found. One nested deeper than 16, or one
    // that vanishes on the way, counts as not ours.
    for (int depth = 0; child != None && depth < 16; depth++) {
        if (FindWindow(child, &ignored) != nullptr) {
            *overOurs = true;
            break;
        }
        Window parent = child;
        if (!XQueryPointer(fDisplay, parent, &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons))
            break;
    }
    return true;
}

// #pragma mark - keys

void X11Backend::OpenInputMethod()
{
    fInputMethodTried = true;
    // Text is composed in UTF-8 whatever the user's locale: the kit's text is UTF-8.
    if (setlocale(LC_CTYPE, "") == nullptr || strstr(nl_langinfo(CODESET), "UTF-8") == nullptr || !XSupportsLocale())
        setlocale(LC_CTYPE, "C.UTF-8");
    // The locale must be set before the modifiers, and both before XOpenIM, which depends on them.
    // If the user's input method cannot be opened, "@im=none" picks the one built into Xlib.
    XSetLocaleModifiers("");
    fInputMethod = XOpenIM(fDisplay, nullptr, nullptr, nullptr);
    if (fInputMethod == nullptr) {
        XSetLocaleModifiers("@im=none");
        fInputMethod = XOpenIM(fDisplay, nullptr, nullptr, nullptr);
    }
}

// Does nothing when the window has a context, so WaitEvents, FocusIn and KeyPressed can all call
// it. Without an input method the context stays null and KeyPressed uses XLookupString.
void X11Backend::MakeInputContext(Record* record)
{
    if (!fInputMethodTried)
        OpenInputMethod();
    if (fInputMethod == nullptr || record->inputContext)
        return;
    record->inputContext = XCreateIC(fInputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                                     record->window, XNFocusWindow, record->window, nullptr);
    if (record->inputContext)
        XSetICFocus(record->inputContext);
}

void X11Backend::KeyPressed(uint32 handle, Record* record, XKeyEvent& event)
{
    if (!record->inputContext)
        MakeInputContext(record);
    char text[64];
    KeySym keysym = NoSymbol;
    int length = 0;
    if (record->inputContext) {
        Status status;
        length = Xutf8LookupString(record->inputContext, &event, text, sizeof(text) - 1, &keysym, &status);
        // Text too long for the buffer counts as none. XLookupChars means text without a keysym,
        // so the key's plain keysym is looked up below.
        if (status == XBufferOverflow || status == XLookupNone)
            length = 0;
        if (status == XLookupChars)
            keysym = NoSymbol;
    } else {
        length = XLookupString(&event, text, sizeof(text) - 1, &keysym, nullptr);
    }
    if (length < 0)
        length = 0;
    if (keysym == NoSymbol)
        keysym = XLookupKeysym(&event, 0);
    if (x11_is_modifier_key(keysym)) {
        // An event's state is that from just before it, so the key itself must be noted before the
        // modifiers are worked out.
        fModifierKeys.Note(keysym, true);
        fEvents->ModifiersChanged(fModifierKeys.Modifiers(event.state));
        return;
    }
    KeyEvent key;
    key.modifiers = fModifierKeys.Modifiers(event.state);
    fEvents->ModifiersChanged(key.modifiers);
    key.down = true;
    // insert tells whether the key was up: with detectable repeat no release comes between, so a
    // held key is already in the set.
    key.repeat = !fKeysDown.insert(event.keycode).second;
    key.key = x11_key_code(keysym, event.keycode);
    KeySym base = XLookupKeysym(&event, 0);
    uint8 byte = x11_key_byte(keysym);
    // The character without modifiers: Shift and A give 97, the code of "a", while `bytes` holds
    // "A".
    key.rawChar = byte ? byte : (base >= 0x20 && base < 0x7f ? (int32)base : 0);
    bool commandHeld = key.modifiers & (B_COMMAND_KEY | B_CONTROL_KEY);
    // A key's own byte wins. With Control held the looked-up text can be a control character
    // (Control and C give 3), so the letter comes from the keysym, shifted if Shift is down.
    // Otherwise the composed text is used, and a key without any ends here.
    if (byte) {
        key.bytes = std::string(1, (char)byte);
    } else if (commandHeld && base >= 0x20 && base < 0x7f) {
        KeySym shifted = (key.modifiers & B_SHIFT_KEY) ? XLookupKeysym(&event, 1) : base;
        key.bytes = std::string(1, (char)(shifted >= 0x20 && shifted < 0x7f ? shifted : base));
    } else if (length > 0 && (unsigned char)text[0] >= 0x20) {
        key.bytes.assign(text, (size_t)length);
    } else {
        return;
    }
    fEvents->Key(handle, key);
}

// No input context is used, since Xutf8LookupString is defined only for presses. The bytes come
// from the unshifted keysym, so letting go of A with Shift held reports "a".
void X11Backend::KeyReleased(uint32 handle, XKeyEvent& event)
{
    fKeysDown.erase(event.keycode);
    KeySym keysym = XLookupKeysym(&event, 0);
    if (x11_is_modifier_key(keysym)) {
        fModifierKeys.Note(keysym, false);
        fEvents->ModifiersChanged(fModifierKeys.Modifiers(0));
        return;
    }
    KeyEvent key;
    key.modifiers = fModifierKeys.Modifiers(event.state);
    key.down = false;
    key.key = x11_key_code(keysym, event.keycode);
    uint8 byte = x11_key_byte(keysym);
    bool printable = keysym >= 0x20 && keysym < 0x7f;
    key.rawChar = byte ? byte : (printable ? (int32)keysym : 0);
    key.bytes = byte ? std::string(1, (char)byte) : (printable ? std::string(1, (char)keysym) : "");
    if (!key.bytes.empty())
        fEvents->Key(handle, key);
}

// #pragma mark - pointer

void X11Backend::ButtonPressed(uint32 handle, const XButtonEvent& event, bool down)
{
    // X sends each wheel step as a press and a release; only the press counts, or each step would
    // scroll twice.
    if (event.button >= 4 && event.button <= 7) {
        // The platform's wheel counts downward and rightward movement as positive.
        if (down) {
            float dx = event.button == 6 ? -1.0f : event.button == 7 ? 1.0f : 0.0f;
            float dy = event.button == 4 ? -1.0f : event.button == 5 ? 1.0f : 0.0f;
            fEvents->MouseWheel(handle, dx, dy);
        }
        return;
    }
    uint32 button = KitButton(event.button);
    if (button == 0)
        return;
    if (down) {
        // Compared with the press just before, not the first of the series: presses in one place
        // at 1000, 1400 and 1800 ms count 1, 2, 3, while one at 2400 starts again at 1.
        bool again = button == fLastClick.button && event.time - fLastClick.time <= kMultiClickTime
                     && std::abs(event.x - fLastClick.x) <= kMultiClickDistance
                     && std::abs(event.y - fLastClick.y) <= kMultiClickDistance;
        fLastClick.count = again ? fLastClick.count + 1 : 1;
        fLastClick.button = button;
        fLastClick.time = event.time;
        fLastClick.x = event.x;
        fLastClick.y = event.y;
    }
    fEvents->MouseButton(handle, event.x, event.y, button, down, std::max(1, fLastClick.count));
}

// #pragma mark - window manager, drops and the clipboard

void X11Backend::ClientMessageArrived(uint32 handle, const XClientMessageEvent& event)
{
    if (event.message_type == fAtoms->wmProtocols) {
        Atom protocol = (Atom)event.data.l[0];
        if (protocol == fAtoms->wmDeleteWindow) {
            fEvents->CloseRequested(handle);
        } else if (protocol == fAtoms->netWmPing) {
            XEvent reply;
            reply.xclient = event;
            reply.xclient.window = fRoot;
            XSendEvent(fDisplay, fRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &reply);
            XFlush(fDisplay);
        }
        return;
    }
    if (event.message_type == fAtoms->xdndEnter) {
        // A drag runs from enter through position messages to leave or drop, and fDrop holds its
        // state. What is offered is worked out on entry and decides both the replies on the way
        // and what a drop does.
        fDrop = Drop();
        fDrop.source = (Window)event.data.l[0];
        fDrop.target = handle;
        std::vector<Atom> types = x11_drag_types(fDisplay, event);
        fDrop.offersFiles = std::find(types.begin(), types.end(), fAtoms->textUriList) != types.end();
    } else if (event.message_type == fAtoms->xdndPosition) {
        x11_send_drop_reply(fDisplay, (Window)event.data.l[0], event.window, fAtoms->xdndStatus,
                            fDrop.offersFiles ? 1 : 0, fDrop.offersFiles ? fAtoms->xdndActionCopy : None);
    } else if (event.message_type == fAtoms->xdndLeave) {
        fDrop = Drop();
    } else if (event.message_type == fAtoms->xdndDrop) {
        fDrop.source = (Window)event.data.l[0];
        fDrop.target = handle;
        if (fDrop.offersFiles) {
            // The list arrives as a SelectionNotify, and DropArrived then ends the drag.
            XConvertSelection(fDisplay, fAtoms->xdndSelection, fAtoms->textUriList, fAtoms->kitSelection, event.window,
                              (Time)event.data.l[2]);
            XFlush(fDisplay);
        } else {
            x11_send_drop_reply(fDisplay, fDrop.source, event.window, fAtoms->xdndFinished, 0, None);
            fDrop = Drop();
        }
    }
}

void X11Backend::DropArrived(const XSelectionEvent& event)
{
    uint32 handle = 0;
    Record* record = FindWindow(event.requestor, &handle);
    if (record == nullptr || event.selection != fAtoms->xdndSelection || handle != fDrop.target)
        return;
    std::string list;
    bool read = event.property != None && x11_read_text(fDisplay, event.requestor, event.property, &list);
    std::vector<std::string> paths = read ? PathsOfUriList(list) : std::vector<std::string>();
    // The source is told even when reading failed, so that it can end its drag.
    x11_send_drop_reply(fDisplay, fDrop.source, record->window, fAtoms->xdndFinished, read ? 1 : 0,
                        read ? fAtoms->xdndActionCopy : None);
    fDrop = Drop();
    if (!paths.empty())
        fEvents->FilesDropped(handle, paths);
}

// X stores only who owns the clipboard, so the text is kept here and handed out by
// SelectionRequested when another program pastes. The owner is read back because
// XSetSelectionOwner does not tell whether it took effect.
void X11Backend::SetClipboardText(const std::string& text)
{
    fClipboard = text;
    fClipboardSet = true;
    XSetSelectionOwner(fDisplay, fAtoms->clipboard, fHelper, CurrentTime);
    fClipboardOwned = XGetSelectionOwner(fDisplay, fAtoms->clipboard) == fHelper;
    XFlush(fDisplay);
}

void X11Backend::SelectionRequested(const XSelectionRequestEvent& request)
{
    XEvent reply = {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None tells the requestor that it is refused, and is replaced only once the data is written.
    // The answer is sent in either case, since the requestor waits for it.
    reply.xselection.property = None;
    Atom property = request.property != None ? request.property : request.target;
    if (request.selection == fAtoms->clipboard && fClipboardOwned) {
        if (request.target == fAtoms->targets) {
            Atom targets[] = {fAtoms->targets, fAtoms->utf8String, XA_STRING};
            XChangeProperty(fDisplay, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(targets), 3);
            reply.xselection.property = property;
        } else if (request.target == fAtoms->utf8String || request.target == XA_STRING) {
            XChangeProperty(fDisplay, request.requestor, property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(fClipboard.data()), (int)fClipboard.size());
            reply.xselection.property = property;
        }
    }
    XSendEvent(fDisplay, request.requestor, False, NoEventMask, &reply);
    XFlush(fDisplay);
}

// Another program's clipboard is asked for and waited for, up to a second; events
// that come meanwhile stay queued.
bool X11Backend::ClipboardText(std::string* text)
{
    // Our own text is returned at once: a request to ourselves could not be answered while the
    // loop below keeps Dispatch from running. With no owner at all, the last text set here is
    // still given.
    Window owner = XGetSelectionOwner(fDisplay, fAtoms->clipboard);
    if (owner == fHelper || owner == None) {
        *text = fClipboard;
        return owner == fHelper || fClipboardSet;
    }
    // Removes an earlier answer, so that it cannot be read as this one.
    XDeleteProperty(fDisplay, fHelper, fAtoms->kitSelection);
    XConvertSelection(fDisplay, fAtoms->clipboard, fAtoms->utf8String, fAtoms->kitSelection, fHelper, CurrentTime);
    XFlush(fDisplay);
    XEvent event;
    for (int i = 0; i < 200; i++) {
        // Only the helper's answer is taken; one for a drop goes to the window dropped on and
        // stays queued for Dispatch.
        if (XCheckTypedWindowEvent(fDisplay, fHelper, SelectionNotify, &event)) {
            if (event.xselection.property == None)
                return false;
            return x11_read_text(fDisplay, fHelper, fAtoms->kitSelection, text);
        }
        pollfd connection = {ConnectionNumber(fDisplay), POLLIN, 0};
        poll(&connection, 1, 5);
    }
    return false;
}

}  // namespace kit
