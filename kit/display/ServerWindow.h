// What the display server holds of a window: how it reaches the window's thread
// (its DisplayClient), what it was asked for, and what the window shows now. The
// records live in the WindowRegistry and are touched on the server's thread only.
#pragma once

#include <memory>
#include <string>

#include "DisplayBackend.h"
#include "Rect.h"
#include "Region.h"

class BMessage;

namespace kit {

// The receiving end of a window: PostFromDisplay takes the message over and must
// not block (a window posts it to its own queue).
class DisplayClient {
public:
    virtual ~DisplayClient() {}
    virtual void PostFromDisplay(std::unique_ptr<BMessage> message) = 0;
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
    bool fullScreen = false;
};

// Posted to a window whose real window lost its pixels: it presents all of them again.
constexpr uint32 kMessagePresentAll = '_PRA';
// Posted to a window once the window manager has framed and placed it (after it is
// shown, and when its frame changes), with the frame's extents as int32 "left",
// "top", "right" and "bottom". Any move it made came before, as B_WINDOW_MOVED.
constexpr uint32 kMessageWindowPlaced = '_PLC';

// The rubber band of BeginRectTracking, drawn over the window by the server.
struct RubberBand {
    bool active = false;
    bool drawn = false;
    uint32 how = 0;
    BRect rect;   // window coordinates
    BPoint grab;  // pointer offset from the rect's left-top (whole-rect tracking)
    clipping_rect shown = {0, 0, -1, -1};
};

struct ServerWindow {
    int32 id = 0;
    uint32 handle = 0;
    DisplayClient* client = nullptr;
    bool listed = false;
    bool shownBefore = false;
    WindowSnapshot state;
    // What the server asked of the backend last, to tell its echoes from the user's moves.
    int32 requestedX = 0, requestedY = 0, requestedWidth = 0, requestedHeight = 0;
    // Whether the window was given size limits, to be handed on when it is made.
    bool limitsSet = false;
    // The framebuffer generation presented into last: another one holds nothing yet.
    uint64 framebufferGeneration = 0;
    RubberBand band;

    BPoint ToWindow(BPoint screenWhere) const
    {
        return BPoint(screenWhere.x - state.frame.left, screenWhere.y - state.frame.top);
    }
};

}  // namespace kit
