/*
 * Reads the monotonic clock in microseconds and sleeps against it. snooze turns a duration into an
 * absolute deadline for snooze_until, so an interrupted sleep resumes without drifting.
 */
#include <cerrno>
#include <ctime>
#include <unistd.h>

#include "OS.h"

namespace {

// 2500000 microseconds become 2 s and 500000000 ns. Callers pass positive values, which keeps
// tv_nsec in range.
timespec timespec_from_micros(bigtime_t micros)
{
    timespec time;
    time.tv_sec = micros / 1000000;
    time.tv_nsec = (micros % 1000000) * 1000;
    return time;
}

}  // namespace

bigtime_t system_time()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (bigtime_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

status_t snooze_until(bigtime_t time, int timeBase)
{
    if (timeBase != B_SYSTEM_TIMEBASE)
        return B_BAD_VALUE;
    if (time <= 0)
        return B_OK;
    const timespec until = timespec_from_micros(time);
    // A signal handler must not cut a snooze short: sleep again to the same end.
    int error;
    do {
        // clock_nanosleep returns its error number instead of setting errno.
        error = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    } while (error == EINTR);
    return status_from_errno(error);
}

status_t snooze(bigtime_t microseconds)
{
    if (microseconds <= 0)
        return B_OK;
    bigtime_t until;
    // A sum too large for bigtime_t becomes the infinite deadline instead of wrapping into the
    // past.
    if (__builtin_add_overflow(system_time(), microseconds, &until))
        until = B_INFINITE_TIMEOUT;
    return snooze_until(until, B_SYSTEM_TIMEBASE);
}

team_id current_team()
{
    return (team_id)getpid();
}
