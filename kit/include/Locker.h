// BLocker: a recursive lock. The thread that holds it may lock it again; it is
// free once Unlock has been called as often as Lock succeeded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "SupportDefs.h"

class BLocker {
public:
    BLocker();
    explicit BLocker(const char* name);
    BLocker(const char* name, bool benaphoreStyle);
    virtual ~BLocker();

    status_t InitCheck() const;

    bool Lock();
    status_t LockWithTimeout(bigtime_t timeout);  // B_TIMED_OUT when not had in time
    void Unlock();

    thread_id LockingThread() const;  // -1 when free
    bool IsLocked() const;            // held by the calling thread
    int32 CountLocks() const;
    const char* Name() const;

private:
    mutable std::mutex fMutex;
    std::condition_variable fFree;
    std::atomic<thread_id> fOwner;
    int32 fCount;
    char fName[32];
};

// Scoped holder of a BLocker (or anything with Lock/Unlock).
template <class Lockable>
class BAutolock_T {
public:
    explicit BAutolock_T(Lockable* lock) : fLock(lock), fLocked(lock && lock->Lock()) {}
    explicit BAutolock_T(Lockable& lock) : BAutolock_T(&lock) {}
    ~BAutolock_T()
    {
        if (fLocked)
            fLock->Unlock();
    }
    bool IsLocked() const { return fLocked; }
    void Unlock()
    {
        if (fLocked) {
            fLock->Unlock();
            fLocked = false;
        }
    }

private:
    Lockable* fLock;
    bool fLocked;
};
typedef BAutolock_T<BLocker> BAutolock;
