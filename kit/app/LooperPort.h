// What the rest of the process needs of a looper, kept apart so that it outlives
// the looper: the queue that senders post to, the looper's lock and whether the
// looper still exists. Senders reach a port through the HandlerRegistry and hold
// it while they post or lock, so a looper that goes meanwhile is never touched.
#pragma once

#include <atomic>

#include "Locker.h"
#include "MessageQueue.h"
#include "SupportDefs.h"

class BMessage;

class LooperPort {
public:
    explicit LooperPort(const char* name);
    ~LooperPort();

    // Queues the message for the looper; the port owns it. Once the port is closed
    // the message is deleted and B_BAD_PORT_ID returned.
    status_t Post(BMessage* message);
    // Takes the next message out, waiting up to timeout for one; nullptr on timeout.
    BMessage* Next(bigtime_t timeout);
    // Waits for a message posted after the call began: B_OK or B_TIMED_OUT.
    status_t WaitForArrival(bigtime_t timeout);
    // Refuses further messages and deletes the queued ones (their waiting senders
    // are answered B_NO_REPLY).
    void Close();

    BMessageQueue* Queue() { return &fQueue; }

    // The looper's lock: B_OK, B_TIMED_OUT, or B_BAD_VALUE once the looper is gone.
    status_t Lock(bigtime_t timeout);
    void Unlock();
    BLocker& Locker() { return fLock; }
    // Called by the dying looper while it holds the lock; later Lock calls fail.
    void MarkGone();

    LooperPort(const LooperPort&) = delete;
    LooperPort& operator=(const LooperPort&) = delete;

private:
    BMessageQueue fQueue;
    bool fClosed;  // guarded by the queue's lock
    BLocker fLock;
    std::atomic<bool> fGone;
};
