/*
 * Lets one thread block until another reports reaching a numbered point, and hands display
 * messages to a window. Each SyncPoint registers its state in a shared table under its id; Signal
 * finds it there and wakes Wait, and destruction removes the entry.
 */
#include "WindowLink.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "Message.h"
#include "Window.h"

namespace kit {

struct SyncPoint::State {
    std::mutex lock;
    std::condition_variable done;
    bool signalled = false;
    bool queueWasEmpty = false;
};

namespace {

std::mutex sPointsLock;
std::map<int64, std::shared_ptr<SyncPoint::State>>& points()
{
    static std::map<int64, std::shared_ptr<SyncPoint::State>> table;
    return table;
}
int64 sNextPoint = 1;

}  // namespace

SyncPoint::SyncPoint() : fState(new State())
{
    std::lock_guard<std::mutex> lock(sPointsLock);
    // Ids count up and are not reused, so a late Signal cannot reach a newer point.
    fId = sNextPoint++;
    points()[fId] = fState;
}

SyncPoint::~SyncPoint()
{
    std::lock_guard<std::mutex> lock(sPointsLock);
    points().erase(fId);
}

void SyncPoint::Signal(int64 id, bool queueWasEmpty)
{
    std::shared_ptr<State> state;
    {
        std::lock_guard<std::mutex> lock(sPointsLock);
        auto found = points().find(id);
        if (found == points().end())
            return;
        // This copy keeps the state alive if the SyncPoint is destroyed once the table lock is
        // released.
        state = found->second;
    }
    std::lock_guard<std::mutex> lock(state->lock);
    state->signalled = true;
    state->queueWasEmpty = queueWasEmpty;
    state->done.notify_all();
}

bool SyncPoint::Wait(bigtime_t timeout, bool* queueWasEmpty)
{
    std::unique_lock<std::mutex> lock(fState->lock);
    // The predicate catches a Signal that came before Wait, and ignores spurious wakeups. On
    // timeout *queueWasEmpty stays unwritten.
    if (!fState->done.wait_for(lock, std::chrono::microseconds(timeout), [this] { return fState->signalled; }))
        return false;
    *queueWasEmpty = fState->queueWasEmpty;
    return true;
}

// The looper copies what is posted.
void WindowLink::PostFromDisplay(std::unique_ptr<BMessage> message)
{
    fWindow->PostMessage(message.get());
}

}  // namespace kit
