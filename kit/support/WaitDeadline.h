// Waiting on a condition variable with the platform's microsecond timeouts.
// Times are on the clock of system_time() (CLOCK_MONOTONIC, std::chrono::steady_clock).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "OS.h"

// Timeouts beyond about thirty years are taken as "forever"; this also keeps
// the conversion to nanoseconds from overflowing.
constexpr bigtime_t kForeverTimeout = bigtime_t(1) << 50;

inline std::chrono::steady_clock::time_point deadline_at(bigtime_t systemTime)
{
    return std::chrono::steady_clock::time_point(std::chrono::microseconds(systemTime));
}

// Waits until `ready` holds or the absolute system time `deadline` passes;
// returns ready(). A deadline at or beyond kForeverTimeout never expires.
template <class Predicate>
bool wait_until_time(std::condition_variable& condition, std::unique_lock<std::mutex>& guard, bigtime_t deadline,
                     Predicate ready)
{
    if (deadline >= kForeverTimeout) {
        condition.wait(guard, ready);
        return true;
    }
    return condition.wait_until(guard, deadline_at(deadline), ready);
}

// Relative form: `timeout` microseconds from now; zero or less only tests.
template <class Predicate>
bool wait_with_timeout(std::condition_variable& condition, std::unique_lock<std::mutex>& guard, bigtime_t timeout,
                       Predicate ready)
{
    if (timeout >= kForeverTimeout)
        return wait_until_time(condition, guard, kForeverTimeout, ready);
    if (timeout <= 0)
        return ready();
    return wait_until_time(condition, guard, system_time() + timeout, ready);
}
