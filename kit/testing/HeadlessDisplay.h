// HeadlessDisplay: the test side of the display. Tests run the kit on the headless
// screen (VISTREL_DISPLAY=headless) and use these calls to set the screen, act as
// the user (pointer, keys, the window manager's close box, resize and move, dropped
// files) and look at what each window shows.
//
// Input and window-manager actions go through the display server exactly as a real
// display's events do; they need the headless screen and return B_NOT_ALLOWED on a
// real one. Looking (GetInfo, ReadPixels, PixelAt, SaveAsPNG, WaitForIdle) works on
// either. Points are in screen coordinates unless named otherwise. Every call may be
// made from any thread but the windows' own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "GraphicsDefs.h"
#include "Rect.h"

class BBitmap;
class BWindow;

struct HeadlessWindowInfo {
    BRect frame;  // as the display holds it
    std::string title;
    bool visible = false;
    float minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    uint32 workspaces = 0;
    // What a window manager is told: the title it shows, whether the window is a
    // dialog and what its frame offers, and the window it is kept over (the
    // display's id of it, see ServerIdOf; 0 for none).
    std::string managerTitle;
    bool dialog = false;
    bool closable = true, zoomable = true, resizable = true;
    int32 shownParent = 0;
    bool fullScreen = false;
};

class HeadlessDisplay {
public:
    static bool IsActive();

    // The screen's size in pixels and its colour space (B_RGB32 or B_CMAP8). A change
    // of colour space is a screen switch: every window gets ScreenChanged.
    static status_t SetScreen(int32 width, int32 height, color_space space);
    // Acts as a window manager that frames every normal window shown from now on with
    // borders of these sizes (its frame put where the window was asked to be) and
    // leaves windows the work area, panels aside (an invalid rectangle: the whole
    // screen). All zero, the default, is a screen without a window manager.
    static status_t SetWindowManagerFrame(int32 left, int32 top, int32 right, int32 bottom, BRect workArea = BRect());
    // Presses Ctrl+Alt+8, the display's 8-bit switch, through the key path.
    static status_t PressScreenDepthChord();

    static status_t MoveMouse(BPoint where);
    // Presses (or releases) each button of `buttons` at `where`.
    static status_t PressMouse(BPoint where, uint32 buttons, int32 clicks = 1);
    static status_t ReleaseMouse(BPoint where, uint32 buttons);
    static status_t Click(BPoint where, uint32 buttons = 1);
    static status_t Wheel(float dx, float dy);
    // A key to the focused window: `bytes` as in B_KEY_DOWN ("a", "\x1e" for the up
    // arrow ...), with the modifiers held; the key goes down and up again.
    static status_t TypeKey(const char* bytes, uint32 modifiers = 0);
    static status_t KeyDown(const char* bytes, uint32 modifiers = 0, bool repeat = false);
    // A key typed with its key code given, as a keyboard whose layout puts `bytes`
    // on the physical key `key` sends it.
    static status_t TypeKeyCode(const char* bytes, int32 key, uint32 modifiers = 0);
    static status_t KeyUp(const char* bytes, uint32 modifiers = 0);

    // Whether the pointer shows now, as the program last asked the display.
    static bool PointerVisible();

    static status_t PressCloseBox(BWindow* window);
    // The user drags the window's edge: the window manager holds it to the size limits.
    static status_t DragResize(BWindow* window, float width, float height);
    static status_t DragMove(BWindow* window, BPoint leftTop);
    static status_t DropFiles(BWindow* window, const std::vector<std::string>& paths);
    static status_t Activate(BWindow* window);
    static status_t MoveToWorkspaces(BWindow* window, uint32 workspaces);

    // Waits until the window has handled every message queued for it and shown what
    // it drew; B_TIMED_OUT after `timeout` microseconds, B_NO_INIT for a window
    // whose loop does not run (not yet, or no more), B_BAD_VALUE for none.
    static status_t WaitForIdle(BWindow* window, bigtime_t timeout = 5000000);
    // How many times the window's pixels were sent to the screen so far.
    static int32 UpdatesSent(BWindow* window);
    static status_t GetInfo(BWindow* window, HeadlessWindowInfo* info);
    // What the window shows now, as a new B_RGB32 bitmap the caller owns.
    static status_t ReadPixels(BWindow* window, BBitmap** pixels);
    // One pixel of what the window shows (window coordinates); alpha 0 outside it.
    static rgb_color PixelAt(BWindow* window, BPoint where);
    static status_t SaveAsPNG(BWindow* window, const char* path);

    // The windows whose loop runs, oldest first, and the one with a given title.
    // A window is listed only once it was built and started, and leaves the list
    // when its loop ends, before it is deleted. What is returned may go at any
    // time afterwards: the calls here take such a window (they look it up by
    // address and never read it), but anything else must reach it safely, with
    // BLooper::Lock (which fails on a window that has gone) or a BMessenger.
    static std::vector<BWindow*> Windows();
    static BWindow* FindWindow(const char* title);
    static BWindow* FocusedWindow();
    // Runs `visit` for each listed window, oldest first, on the display's thread:
    // there the window cannot go before `visit` returns, so it may look at what
    // does not change in a window (its class, its flags). `visit` must neither
    // lock a window nor wait for one.
    static void VisitWindows(const std::function<void(BWindow*)>& visit);
    // The display's number for a window (0 for none).
    static int32 ServerIdOf(BWindow* window);
};
