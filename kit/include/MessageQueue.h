// BMessageQueue: a FIFO of messages with its own recursive lock. Every operation
// locks it by itself; Lock and Unlock hold it across several operations.
//
// A looper's queue (BLooper::MessageQueue) is filled by any thread that posts to
// the looper and emptied by the looper's thread only, one message at a time: a
// handler may look into it and take messages out (to fold queued updates into the
// one it handles), and a message that FindMessage returned stays valid until that
// thread removes it.
//
// The queue owns the messages in it; RemoveMessage and NextMessage hand them to
// the caller, who deletes them. Deleting the queue deletes what is left in it.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "Locker.h"
#include "SupportDefs.h"

class BMessage;

class BMessageQueue {
public:
    BMessageQueue();
    virtual ~BMessageQueue();

    void AddMessage(BMessage* message);     // at the end; the queue owns it
    void RemoveMessage(BMessage* message);  // takes it out; the caller owns it
    BMessage* NextMessage();                // takes the first out, or nullptr

    int32 CountMessages() const;
    bool IsEmpty() const;
    BMessage* FindMessage(int32 index) const;
    BMessage* FindMessage(uint32 what, int32 index = 0) const;  // the index-th with that code

    bool Lock();
    void Unlock();
    bool IsLocked() const;  // by the calling thread

    BMessageQueue(const BMessageQueue&) = delete;
    BMessageQueue& operator=(const BMessageQueue&) = delete;

private:
    friend class LooperPort;

    // Counts additions so that a waiting looper misses none.
    uint64 Arrivals() const;
    // Waits until more than `seen` messages were ever added, up to timeout;
    // false on timeout.
    bool WaitForArrival(uint64 seen, bigtime_t timeout);

    mutable BLocker fLocker;
    std::deque<BMessage*> fMessages;

    mutable std::mutex fArrivalMutex;
    std::condition_variable fArrived;
    uint64 fArrivals;
};
