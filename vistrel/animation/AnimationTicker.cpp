#include "AnimationTicker.h"

#include <chrono>

#include "AnimationPlayer.h"

namespace {

// How often `due` comes again while the frame that is due is still being made.
const bigtime_t kLateRetry = 5000;

}  // namespace

AnimationTicker::AnimationTicker(const AnimationPlayer& player, const AnimationClock& clock, std::function<void()> due)
    : fPlayer(player), fClock(clock), fDue(std::move(due)), fThread(&AnimationTicker::Run, this)
{
}

AnimationTicker::~AnimationTicker()
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fQuit = true;
    }
    fWoken.notify_all();
    fThread.join();
}

void AnimationTicker::Wake()
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fWake = true;
    }
    fWoken.notify_all();
}

void AnimationTicker::Run()
{
    bigtime_t lastFired = B_INFINITE_TIMEOUT;
    std::unique_lock<std::mutex> lock(fLock);
    while (!fQuit) {
        bigtime_t due = fPlayer.NextDue();
        bigtime_t now = fClock.Now();
        // A due time already fired for waits a little before it is fired again.
        bigtime_t fireAt = due == lastFired ? due + kLateRetry : due;
        if (due != B_INFINITE_TIMEOUT && (now >= fireAt || fWake)) {
            fWake = false;
            lastFired = due;
            lock.unlock();
            if (now >= due)
                fDue();
            lock.lock();
            continue;
        }
        fWake = false;
        auto woken = [this] { return fQuit || fWake; };
        if (due == B_INFINITE_TIMEOUT)
            fWoken.wait(lock, woken);
        else
            fWoken.wait_for(lock, std::chrono::microseconds(fireAt - now), woken);
    }
}
