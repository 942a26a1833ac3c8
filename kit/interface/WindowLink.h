// WindowLink: a window's end of the display server. The server posts the display's
// messages to the window through it, and tests wait on it for the window to be idle.
#pragma once

#include <condition_variable>
#include <mutex>

#include "DisplayServer.h"

class BWindow;

namespace kit {

// Kit-private message codes of windows.
enum {
    kMessageShowWindow = '_SHW',   // paint, then show the real window
    kMessageSync = '_SYN'          // "sync" (pointer to a SyncPoint): paint, present, answer
};

// B_QUIT_REQUESTED from the close box carries this bool field.
constexpr const char* kCloseBoxField = "be:close_box";

// Answered by a window once it has handled everything queued before the sync
// message and presented its drawing.
class SyncPoint {
public:
    void Signal(bool queueWasEmpty);
    // false when the deadline passed first.
    bool Wait(bigtime_t timeout, bool* queueWasEmpty);

private:
    std::mutex fLock;
    std::condition_variable fDone;
    bool fSignalled = false;
    bool fQueueWasEmpty = false;
};

class WindowLink : public DisplayClient {
public:
    explicit WindowLink(BWindow* window) : fWindow(window) {}
    void PostFromDisplay(BMessage* message) override;
    BWindow* Window() const { return fWindow; }
    int32 ServerId() const;

private:
    BWindow* fWindow;
};

}  // namespace kit
