// WindowLink: a window's end of the display server. The server posts the display's
// messages to the window through it, and tests wait on it for the window to be idle.
#pragma once

#include <memory>

#include "DisplayServer.h"

class BWindow;

namespace kit {

// Kit-private message codes of windows.
enum {
    kMessageShowWindow = '_SHW',  // paint, then show the real window
    kMessageSync = '_SYN'         // "sync" (int64, a SyncPoint): paint, present, answer
};

// B_QUIT_REQUESTED from the close box carries this bool field.
constexpr const char* kCloseBoxField = "be:close_box";

// Answered by a window once it has handled everything queued before the sync
// message and presented its drawing. The message names the point by number, so a
// window that answers late (or never) touches nothing that has gone.
class SyncPoint {
public:
    SyncPoint();
    ~SyncPoint();
    int64 Id() const { return fId; }
    // false when the timeout passed first.
    bool Wait(bigtime_t timeout, bool* queueWasEmpty);
    // Called by the window; a point that is no longer waited on is not found.
    static void Signal(int64 id, bool queueWasEmpty);

    struct State;

private:
    int64 fId;
    std::shared_ptr<State> fState;
};

class WindowLink : public DisplayClient {
public:
    explicit WindowLink(BWindow* window) : fWindow(window) {}
    void PostFromDisplay(std::unique_ptr<BMessage> message) override;
    BWindow* Window() const { return fWindow; }

private:
    BWindow* fWindow;
};

}  // namespace kit
