// Counting semaphores. Waiters are served in the order they came, so a thread
// asking for several units is not starved by threads asking for one.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "OS.h"
#include "WaitDeadline.h"

namespace {

// Lives on the stack of the waiting thread while the queue holds a bare pointer to it. It must
// therefore be off the queue before wait_for_units returns: Grant pops it, delete_sem clears the
// queue, and a timeout calls Withdraw.
struct Waiter {
    int32 count;
    bool granted = false;
};

struct Semaphore {
    std::mutex lock;
    std::condition_variable changed;
    std::string name;
    // Free units, not negative: create_sem refuses a negative start, Grant takes only what is
    // there, and release_sem_etc checks for overflow.
    int32 count = 0;
    bool deleted = false;
    std::deque<Waiter*> waiters;

    // Hands units to waiters at the head of the queue while there are enough.
    void Grant()
    {
        bool any = false;
        // Stops at the first waiter that cannot be served, even if a later one could be. With
        // count 3 and waiters asking 2, 2 and 1, the first gets its units, one unit is left, and
        // the other two keep waiting.
        while (!waiters.empty() && waiters.front()->count <= count) {
            count -= waiters.front()->count;
            waiters.front()->granted = true;
            waiters.pop_front();
            any = true;
        }
        // All waiters share one condition variable, so everyone is woken and each checks its own
        // granted flag; waking a single thread might pick one that was not served.
        if (any)
            changed.notify_all();
    }

    // Called with the lock held by a waiter that timed out. With count 1 and a queue asking 3 and
    // 1, removing the first lets the second be served at once.
    void Withdraw(Waiter* waiter)
    {
        for (auto it = waiters.begin(); it != waiters.end(); ++it) {
            if (*it == waiter) {
                waiters.erase(it);
                break;
            }
        }
        // The one that left may have blocked smaller requests behind it.
        Grant();
    }

    // Units there minus units awaited: negative while threads wait.
    int32 Balance() const
    {
        // Summed in 64 bits because many large requests can exceed the 32-bit range; the result is
        // clamped at the bottom. Count 1 with waiters asking 3 and 2 gives -4.
        int64 balance = count;
        for (const Waiter* waiter : waiters)
            balance -= waiter->count;
        return (int32)max_c<int64>(balance, INT32_MIN);
    }
};

class SemaphoreTable {
public:
    static SemaphoreTable& Default()
    {
        // Never destroyed: other threads may still use semaphores while the process exits.
        static SemaphoreTable* table = new SemaphoreTable;
        return *table;
    }

    sem_id Add(const std::shared_ptr<Semaphore>& semaphore)
    {
        std::lock_guard<std::mutex> guard(fLock);
        if (fNextId == INT32_MAX)
            return B_NO_MORE_SEMS;
        const sem_id id = fNextId++;
        fSemaphores[id] = semaphore;
        return id;
    }

    // The returned reference keeps the semaphore alive even if delete_sem takes it out of the
    // table meanwhile. Callers must check deleted after taking the semaphore's lock.
    std::shared_ptr<Semaphore> Find(sem_id id)
    {
        std::lock_guard<std::mutex> guard(fLock);
        auto found = fSemaphores.find(id);
        return found == fSemaphores.end() ? nullptr : found->second;
    }

    std::shared_ptr<Semaphore> Remove(sem_id id)
    {
        std::lock_guard<std::mutex> guard(fLock);
        auto found = fSemaphores.find(id);
        if (found == fSemaphores.end())
            return nullptr;
        std::shared_ptr<Semaphore> semaphore = found->second;
        fSemaphores.erase(found);
        return semaphore;
    }

private:
    std::mutex fLock;
    std::unordered_map<sem_id, std::shared_ptr<Semaphore>> fSemaphores;
    sem_id fNextId = 1;
};

// The absolute system time at which an acquire gives up.
bigtime_t acquire_deadline(uint32 flags, bigtime_t timeout)
{
    if (flags & B_ABSOLUTE_TIMEOUT)
        return timeout;
    if (flags & B_RELATIVE_TIMEOUT) {
        bigtime_t deadline;
        if (timeout >= kForeverTimeout
            || __builtin_add_overflow(system_time(), max_c<bigtime_t>(timeout, 0), &deadline))
            return kForeverTimeout;
        return deadline;
    }
    return kForeverTimeout;
}

status_t wait_for_units(Semaphore& semaphore, std::unique_lock<std::mutex>& guard, int32 count, bigtime_t deadline)
{
    Waiter waiter{count};
    semaphore.waiters.push_back(&waiter);
    wait_until_time(semaphore.changed, guard, deadline, [&] { return waiter.granted || semaphore.deleted; });
    if (waiter.granted)
        return B_OK;
    if (semaphore.deleted)
        return B_BAD_SEM_ID;
    semaphore.Withdraw(&waiter);
    return B_TIMED_OUT;
}

}  // namespace

sem_id create_sem(int32 count, const char* name)
{
    if (count < 0)
        return B_BAD_VALUE;
    auto semaphore = std::make_shared<Semaphore>();
    semaphore->count = count;
    semaphore->name = name ? std::string(name).substr(0, B_OS_NAME_LENGTH - 1) : std::string();
    return SemaphoreTable::Default().Add(semaphore);
}

status_t delete_sem(sem_id id)
{
    // Leaving the table first stops new lookups. Threads that already hold a reference learn of
    // the deletion through the flag, set under the lock.
    std::shared_ptr<Semaphore> semaphore = SemaphoreTable::Default().Remove(id);
    if (semaphore == nullptr)
        return B_BAD_SEM_ID;
    std::lock_guard<std::mutex> guard(semaphore->lock);
    semaphore->deleted = true;
    semaphore->waiters.clear();
    semaphore->changed.notify_all();
    return B_OK;
}

status_t acquire_sem(sem_id id)
{
    return acquire_sem_etc(id, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
    if (count < 1)
        return B_BAD_VALUE;
    std::shared_ptr<Semaphore> semaphore = SemaphoreTable::Default().Find(id);
    if (semaphore == nullptr)
        return B_BAD_SEM_ID;
    std::unique_lock<std::mutex> guard(semaphore->lock);
    if (semaphore->deleted)
        return B_BAD_SEM_ID;
    // Free units alone are not enough: taking them while others queue would overtake a larger
    // request at the head.
    if (semaphore->waiters.empty() && semaphore->count >= count) {
        semaphore->count -= count;
        return B_OK;
    }
    const bigtime_t deadline = acquire_deadline(flags, timeout);
    // A relative timeout of zero asks only whether the units are there now.
    if ((flags & B_RELATIVE_TIMEOUT) && timeout <= 0)
        return B_WOULD_BLOCK;
    // Reached with an absolute deadline already past; the thread gives up without entering the
    // queue.
    if (deadline <= system_time())
        return B_TIMED_OUT;
    return wait_for_units(*semaphore, guard, count, deadline);
}

status_t release_sem(sem_id id)
{
    return release_sem_etc(id, 1, 0);
}

status_t release_sem_etc(sem_id id, int32 count, uint32 /*flags*/)
{
    if (count < 1)
        return B_BAD_VALUE;
    std::shared_ptr<Semaphore> semaphore = SemaphoreTable::Default().Find(id);
    if (semaphore == nullptr)
        return B_BAD_SEM_ID;
    std::lock_guard<std::mutex> guard(semaphore->lock);
    if (semaphore->deleted)
        return B_BAD_SEM_ID;
    int32 newCount;
    // On overflow the call fails and the count stays as it was.
    if (__builtin_add_overflow(semaphore->count, count, &newCount))
        return B_BAD_VALUE;
    // The units are added in full first, then Grant passes them to the queue, so one release can
    // serve several waiters.
    semaphore->count = newCount;
    semaphore->Grant();
    return B_OK;
}

status_t get_sem_count(sem_id id, int32* threadCount)
{
    if (threadCount == nullptr)
        return B_BAD_VALUE;
    std::shared_ptr<Semaphore> semaphore = SemaphoreTable::Default().Find(id);
    if (semaphore == nullptr)
        return B_BAD_SEM_ID;
    std::lock_guard<std::mutex> guard(semaphore->lock);
    *threadCount = semaphore->Balance();
    return B_OK;
}
