/*
 * One background thread waits on a condition variable and posts the message whenever the wait
 * times out, while Stop wakes it early and joins it.
 */
#include "AutoRepeater.h"

#include <chrono>

#include "OS.h"

namespace kit {

AutoRepeater::AutoRepeater() {}

AutoRepeater::~AutoRepeater()
{
    Stop();
}

void AutoRepeater::Start(const BMessenger& target, uint32 what, bigtime_t firstDelay, bigtime_t interval)
{
    Stop();
    std::lock_guard<std::mutex> lock(fLock);
    fRunning = true;
    fThread = std::thread(&AutoRepeater::Loop, this, target, what, firstDelay, interval);
}

void AutoRepeater::Stop()
{
    // The thread is moved out and joined after the lock is released, since Loop needs that lock to
    // wake and leave.
    std::thread ending;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fRunning = false;
        ending = std::move(fThread);
    }
    fWake.notify_all();
    if (ending.joinable())
        ending.join();
}

bool AutoRepeater::IsRunning() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fRunning;
}

void AutoRepeater::Loop(BMessenger target, uint32 what, bigtime_t firstDelay, bigtime_t interval)
{
    rename_thread(find_thread(nullptr), "auto-repeat");
    std::unique_lock<std::mutex> lock(fLock);
    bigtime_t wait = firstDelay;
    while (fRunning) {
        if (fWake.wait_for(lock, std::chrono::microseconds(wait), [this] { return !fRunning; }))
            break;
        // Unlocked so that a slow send can't make IsRunning wait for the lock.
        lock.unlock();
        status_t sent = target.SendMessage(what);
        lock.lock();
        if (sent != B_OK)
            break;
        wait = interval;
    }
}

}  // namespace kit
