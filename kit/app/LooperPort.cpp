#include "LooperPort.h"

#include <vector>

#include "Message.h"
#include "OS.h"
#include "ReplySlot.h"

LooperPort::LooperPort(const char* name) : fClosed(false), fLock(name), fGone(false) {}

LooperPort::~LooperPort() {}

status_t LooperPort::Post(BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    fQueue.Lock();
    if (fClosed) {
        fQueue.Unlock();
        delete message;
        return B_BAD_PORT_ID;
    }
    fQueue.AddMessage(message);
    fQueue.Unlock();
    return B_OK;
}

BMessage* LooperPort::Next(bigtime_t timeout)
{
    bool endless = timeout >= kEndlessTimeout;
    bigtime_t deadline = endless ? 0 : system_time() + max_c<bigtime_t>(timeout, 0);
    for (;;) {
        uint64 seen = fQueue.Arrivals();
        if (BMessage* message = fQueue.NextMessage())
            return message;
        bigtime_t left = endless ? kEndlessTimeout : deadline - system_time();
        if (left <= 0)
            return nullptr;
        fQueue.WaitForArrival(seen, left);
    }
}

status_t LooperPort::WaitForArrival(bigtime_t timeout)
{
    return fQueue.WaitForArrival(fQueue.Arrivals(), timeout) ? B_OK : B_TIMED_OUT;
}

void LooperPort::Close()
{
    std::vector<BMessage*> dropped;
    fQueue.Lock();
    fClosed = true;
    while (BMessage* message = fQueue.NextMessage())
        dropped.push_back(message);
    fQueue.Unlock();
    // Deleted after the queue is unlocked, since deleting a message can answer its sender.
    for (BMessage* message : dropped)
        delete message;
}

status_t LooperPort::Lock(bigtime_t timeout)
{
    if (fGone)
        return B_BAD_VALUE;
    status_t status = timeout >= kEndlessTimeout ? (fLock.Lock() ? B_OK : B_ERROR) : fLock.LockWithTimeout(timeout);
    if (status != B_OK)
        return status;
    // The looper may have gone while this thread waited, so the flag is checked again under the
    // lock.
    if (fGone) {
        fLock.Unlock();
        return B_BAD_VALUE;
    }
    return B_OK;
}

void LooperPort::Unlock()
{
    fLock.Unlock();
}

void LooperPort::MarkGone()
{
    fGone = true;
}
