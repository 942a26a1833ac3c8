/*
 * Implements a lock that its holder may take again. The mutex is held only briefly to guard the
 * owner and the count; the lock itself is fOwner holding a thread id, so waiters sleep on fFree
 * with the mutex released. Each successful lock needs its own Unlock from the same thread, and the
 * last one frees the lock and wakes a waiter.
 */
#include "Locker.h"

#include <chrono>
#include <cstring>

#include "OS.h"
#include "WaitDeadline.h"

BLocker::BLocker() : BLocker("some BLocker", true) {}

BLocker::BLocker(const char* name) : BLocker(name, true) {}

BLocker::BLocker(const char* name, bool /*benaphoreStyle*/) : fOwner(-1), fCount(0)
{
    strncpy(fName, name ? name : "", sizeof(fName) - 1);
    fName[sizeof(fName) - 1] = '\0';
}

BLocker::~BLocker() = default;

status_t BLocker::InitCheck() const
{
    return B_OK;
}

bool BLocker::Lock()
{
    return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
    const thread_id self = find_thread(nullptr);
    std::unique_lock<std::mutex> guard(fMutex);
    // A nested lock returns without waiting: after two Lock calls fCount is 2, and the first
    // Unlock brings it to 1 and keeps the owner.
    if (fOwner.load(std::memory_order_relaxed) == self) {
        fCount++;
        return B_OK;
    }
    auto isFree = [this] { return fOwner.load(std::memory_order_relaxed) < 0; };
    if (!wait_with_timeout(fFree, guard, timeout, isFree))
        return B_TIMED_OUT;
    fOwner.store(self, std::memory_order_relaxed);
    fCount = 1;
    return B_OK;
}

void BLocker::Unlock()
{
    std::lock_guard<std::mutex> guard(fMutex);
    // Only the holder may unlock; a stray Unlock from another thread is ignored
    // rather than handing the holder's lock away.
    if (fOwner.load(std::memory_order_relaxed) != find_thread(nullptr) || fCount <= 0)
        return;
    if (--fCount == 0) {
        fOwner.store(-1, std::memory_order_relaxed);
        fFree.notify_one();
    }
}

thread_id BLocker::LockingThread() const
{
    const thread_id owner = fOwner.load(std::memory_order_relaxed);
    return owner < 0 ? -1 : owner;
}

bool BLocker::IsLocked() const
{
    // Needs no mutex: a thread's own id is stored and cleared by that thread alone, so the answer
    // cannot change during the call.
    return fOwner.load(std::memory_order_relaxed) == find_thread(nullptr);
}

int32 BLocker::CountLocks() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fCount;
}

const char* BLocker::Name() const
{
    return fName;
}
