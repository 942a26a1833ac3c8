// The desktop's windows straight through Xlib: shared-memory surfaces (MIT-SHM) for
// the pixels, the X input method for text (Compose and dead keys), the window
// manager's frame extents and work area, the clipboard as the CLIPBOARD selection,
// and files dropped from a file manager (XDND). It opens one connection and needs
// a TrueColor screen: on a 24- or 32-bit one its pixels are the kit's B_RGB32, on
// another (15 or 16 bits) they are converted as they are sent.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "DisplayBackend.h"
#include "X11Keys.h"

namespace kit {

struct X11Atoms;

class X11Backend : public DisplayBackend {
public:
    X11Backend();
    ~X11Backend() override;

    status_t Init(DisplayEvents* events) override;
    const char* Name() const override { return "x11"; }
    BRect ScreenFrame() override;
    BRect UsableFrame() override;

    uint32 CreateWindow(const BackendWindowSettings& settings) override;
    void DestroyWindow(uint32 window) override;
    void ShowWindow(uint32 window, bool show) override;
    void ShowWindowBelow(uint32 window, const std::vector<uint32>& above) override;
    void MoveWindow(uint32 window, int32 x, int32 y) override;
    void ResizeWindow(uint32 window, int32 width, int32 height) override;
    void SetTitle(uint32 window, const char* title) override;
    void SetSizeLimits(uint32 window, int32 minWidth, int32 minHeight, int32 maxWidth, int32 maxHeight) override;
    void Raise(uint32 window) override;
    bool FocusRaises(uint32 window) override;
    void SetWindowRole(uint32 window, const WindowRole& role) override;
    void SetFullScreen(uint32 window, bool fullScreen) override;
    void SetPointerVisible(bool visible) override;

    status_t GetFramebuffer(uint32 window, Framebuffer* framebuffer) override;
    void UpdateFramebuffer(uint32 window, const clipping_rect* rects, int32 count) override;

    void WaitEvents(bigtime_t timeout) override;
    void Wake() override;
    void Beep() override;
    bool QueryPointer(int32* x, int32* y) override;

    void SetClipboardText(const std::string& text) override;
    bool ClipboardText(std::string* text) override;

private:
    struct Surface {
        XImage* image = nullptr;
        XShmSegmentInfo segment = {};
        bool shared = false;
        std::vector<uint32> pixels;   // when the server cannot share memory, or on another screen
        std::vector<char> converted;  // the screen's own pixels, on a screen not B_RGB32
    };
    struct Record {
        Window window = 0;
        bool popup = false;
        bool mapped = false;
        int32 x = 0, y = 0, width = 1, height = 1;
        uint64 generation = 0;
        XIC inputContext = nullptr;
        bool fullScreen = false;
        int32 savedX = 0, savedY = 0, savedWidth = 1, savedHeight = 1;  // before full screen
        std::unique_ptr<Surface> surface;
    };
    struct Click {
        uint32 button = 0;
        Time time = 0;
        int32 x = 0, y = 0;
        int32 count = 0;
    };
    struct Drop {
        Window source = 0;
        uint32 target = 0;
        bool offersFiles = false;
    };

    Record* Find(uint32 handle);
    Record* FindWindow(Window window, uint32* handle);
    bool WindowManagerRuns();
    void MakeSurface(Record* record);
    void FreeSurface(Record* record);
    void Convert(Surface* surface, int32 left, int32 top, int32 right, int32 bottom);
    void WaitForMap(Window window);
    void ReportPlacement(uint32 handle);
    FrameExtents ExtentsOf(Window window);
    void OpenInputMethod();
    void MakeInputContext(Record* record);

    void Dispatch(XEvent& event);
    void KeyPressed(uint32 handle, Record* record, XKeyEvent& event);
    void KeyReleased(uint32 handle, XKeyEvent& event);
    void ButtonPressed(uint32 handle, const XButtonEvent& event, bool down);
    void Configured(uint32 handle, Record* record, const XConfigureEvent& event);
    void ClientMessageArrived(uint32 handle, const XClientMessageEvent& event);
    void SelectionRequested(const XSelectionRequestEvent& request);
    void DropArrived(const XSelectionEvent& event);
    void FocusLost();
    void WatchPresses();
    void RawPress(XGenericEventCookie& cookie);
    bool PointerOverOurs(int32* x, int32* y, bool* overOurs);

    Display* fDisplay = nullptr;
    const X11Atoms* fAtoms = nullptr;
    DisplayEvents* fEvents = nullptr;
    int fScreen = 0;
    Window fRoot = 0;
    Window fHelper = 0;  // owns the clipboard and receives what is asked of others
    Visual* fVisual = nullptr;
    int fDepth = 0;
    bool fShm = false;
    bool fRgb32 = true;                   // the screen's pixels are B_RGB32
    unsigned long fMasks[3] = {0, 0, 0};  // red, green, blue
    int fWakePipe[2] = {-1, -1};
    XIM fInputMethod = nullptr;
    bool fInputMethodTried = false;
    bool fPresented = false;
    int fInputOpcode = -1;             // the X Input extension's, once presses are watched
    std::vector<uint32> fShownPopups;  // bottom first
    Cursor fBlankCursor = 0;
    bool fPointerVisible = true;
    std::map<uint32, Record> fWindows;
    uint32 fNextHandle = 1;
    X11ModifierKeys fModifierKeys;
    Click fLastClick;
    Drop fDrop;
    std::set<unsigned int> fKeysDown;  // key codes, to tell a held key's repeats
    std::string fClipboard;
    bool fClipboardSet = false;
    bool fClipboardOwned = false;
};

std::unique_ptr<DisplayBackend> make_x11_backend();

}  // namespace kit
