#include "WindowLink.h"

#include <chrono>

#include "Message.h"
#include "Window.h"

namespace kit {

void SyncPoint::Signal(bool queueWasEmpty) {
    std::lock_guard<std::mutex> lock(fLock);
    fSignalled = true;
    fQueueWasEmpty = queueWasEmpty;
    fDone.notify_all();
}

bool SyncPoint::Wait(bigtime_t timeout, bool* queueWasEmpty) {
    std::unique_lock<std::mutex> lock(fLock);
    if (!fDone.wait_for(lock, std::chrono::microseconds(timeout), [this] { return fSignalled; }))
        return false;
    *queueWasEmpty = fQueueWasEmpty;
    return true;
}

// The looper copies what is posted, so the display's message is deleted here.
void WindowLink::PostFromDisplay(BMessage* message) {
    fWindow->PostMessage(message);
    delete message;
}

int32 WindowLink::ServerId() const { return fWindow->fServerId; }

}  // namespace kit
