// Small tools for tests that run message loops: a deadline that ends a hung test
// with a message, and an event that a loop's thread signals and a test waits for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Ends the test process with a message when the guarded block has not finished
// in time, so a hang is a failure that says what hung.
class Deadline {
public:
    explicit Deadline(const char* what, std::chrono::seconds limit = std::chrono::seconds(30))
        : fWhat(what), fDone(false), fWatch([this, limit] { Watch(limit); })
    {
    }
    ~Deadline()
    {
        {
            std::lock_guard<std::mutex> guard(fMutex);
            fDone = true;
        }
        fChanged.notify_all();
        fWatch.join();
    }

private:
    void Watch(std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> lock(fMutex);
        if (!fChanged.wait_for(lock, limit, [this] { return fDone; })) {
            fprintf(stderr, "deadline passed: %s did not finish in %lld s\n", fWhat, (long long)limit.count());
            fflush(stderr);
            std::abort();
        }
    }

    const char* fWhat;
    std::mutex fMutex;
    std::condition_variable fChanged;
    bool fDone;
    std::thread fWatch;
};

// Counts notifications; tests wait for a count with a timeout.
class Event {
public:
    void Notify()
    {
        std::lock_guard<std::mutex> guard(fMutex);
        fCount++;
        fChanged.notify_all();
    }
    bool WaitFor(int count = 1, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(fMutex);
        return fChanged.wait_for(lock, limit, [&] { return fCount >= count; });
    }
    int Count()
    {
        std::lock_guard<std::mutex> guard(fMutex);
        return fCount;
    }

private:
    std::mutex fMutex;
    std::condition_variable fChanged;
    int fCount = 0;
};
