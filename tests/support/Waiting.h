// Waiting with deadlines, for tests, benchmarks and tools that watch another
// thread or process: a poll until a condition holds, a deadline that ends a hung
// block with a message, and an event that one thread signals and another awaits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "OS.h"

namespace test {

const bigtime_t kWaitDeadline = 10000000;

// Polls `condition` every `interval` until it holds; false when `timeout` passed
// first. A condition that asks the display server wants a calmer interval.
bool WaitUntil(const std::function<bool()>& condition, bigtime_t timeout = kWaitDeadline, bigtime_t interval = 2000);

// Ends the process with a message when the guarded block has not finished in
// time, so a hang is a failure that says what hung.
class Deadline {
public:
    explicit Deadline(const char* what, std::chrono::seconds limit = std::chrono::seconds(30));
    ~Deadline();

private:
    void Watch(std::chrono::seconds limit);

    const char* fWhat;
    std::mutex fMutex;
    std::condition_variable fChanged;
    bool fDone;
    std::thread fWatch;
};

// Counts notifications; a waiter waits for a count with a timeout.
class Event {
public:
    void Notify();
    bool WaitFor(int count = 1, std::chrono::milliseconds limit = std::chrono::seconds(10));
    int Count();

private:
    std::mutex fMutex;
    std::condition_variable fChanged;
    int fCount = 0;
};

}  // namespace test
