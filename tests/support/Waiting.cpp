/*
 * Waits either by polling a condition or by sleeping on a condition variable whose state a mutex
 * guards.
 */
#include "Waiting.h"

#include <cstdio>
#include <cstdlib>

namespace test {

bool WaitUntil(const std::function<bool()>& condition, bigtime_t timeout, bigtime_t interval)
{
    bigtime_t end = system_time() + timeout;
    while (!condition()) {
        if (system_time() > end)
            return false;
        snooze(interval);
    }
    return true;
}

// The watching thread starts here; fWatch is the last member declared, so the others are ready
// before Watch uses them.
Deadline::Deadline(const char* what, std::chrono::seconds limit)
    : fWhat(what), fDone(false), fWatch([this, limit] { Watch(limit); })
{
}

Deadline::~Deadline()
{
    {
        // Released before the join below, because Watch needs the mutex to wake and return.
        std::lock_guard<std::mutex> guard(fMutex);
        fDone = true;
    }
    fChanged.notify_all();
    fWatch.join();
}

void Deadline::Watch(std::chrono::seconds limit)
{
    std::unique_lock<std::mutex> lock(fMutex);
    if (!fChanged.wait_for(lock, limit, [this] { return fDone; })) {
        fprintf(stderr, "deadline passed: %s did not finish in %lld s\n", fWhat, (long long)limit.count());
        fflush(stderr);
        std::abort();
    }
}

void Event::Notify()
{
    std::lock_guard<std::mutex> guard(fMutex);
    fCount++;
    fChanged.notify_all();
}

// The count is a running total that waiting does not reset: after two notifications WaitFor(2)
// returns at once, and the next one is awaited with WaitFor(3).
bool Event::WaitFor(int count, std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(fMutex);
    return fChanged.wait_for(lock, limit, [&] { return fCount >= count; });
}

int Event::Count()
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fCount;
}

}  // namespace test
