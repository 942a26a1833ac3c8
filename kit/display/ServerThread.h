// ServerThread: the display server's thread and the commands other threads give it.
// It runs every command in the order given, and between them waits for the
// backend's events, which the backend reports on this thread. Commands come from
// any thread; Wake on the backend cuts the wait short.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include "DisplayBackend.h"
#include "ThreadAffinity.h"

namespace kit {

class ServerThread {
public:
    // Starts the thread, named `name`, and returns at once: `open` runs on it first
    // and returns the backend to wait on, which outlives the thread. Commands given
    // meanwhile wait in the queue and run, in order, once `open` has returned.
    void Start(const char* name, std::function<DisplayBackend*()> open);

    // Runs `command` on the thread and returns once it has (at once when called on
    // the thread itself).
    void Call(const std::function<void()>& command);
    // Queues `command` and returns.
    void Post(std::function<void()> command);

    // On the thread: `idle` runs before each wait for events and returns the longest
    // that wait may be.
    void SetIdle(std::function<bigtime_t()> idle) { fIdle = std::move(idle); }

    const ThreadAffinity& Affinity() const { return fAffinity; }
    bool IsCurrent() const { return fAffinity.IsCurrent(); }

private:
    void Run();
    void RunCommands();

    ThreadAffinity fAffinity;
    std::atomic<DisplayBackend*> fBackend{nullptr};
    std::function<bigtime_t()> fIdle;
    std::mutex fLock;
    std::deque<std::function<void()>> fCommands;
};

}  // namespace kit
