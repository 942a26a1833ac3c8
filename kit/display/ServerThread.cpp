#include "ServerThread.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace kit {

namespace {

constexpr bigtime_t kIdleWait = 500000;

}  // namespace

void ServerThread::Start(const char* name, const std::function<DisplayBackend*()>& open)
{
    std::mutex startLock;
    std::condition_variable started;
    bool ready = false;
    std::thread thread([&] {
        pthread_setname_np(pthread_self(), name);
        fAffinity.Bind();
        fBackend = open();
        {
            // Signalled under the lock: the starting thread's stack holds both.
            std::lock_guard<std::mutex> lock(startLock);
            ready = true;
            started.notify_all();
        }
        Run();
    });
    std::unique_lock<std::mutex> lock(startLock);
    started.wait(lock, [&] { return ready; });
    thread.detach();
}

void ServerThread::Run()
{
    fAffinity.Check();
    for (;;) {
        RunCommands();
        bool pending;
        {
            std::lock_guard<std::mutex> lock(fLock);
            pending = !fCommands.empty();
        }
        if (!pending)
            fBackend->WaitEvents(fIdle ? std::max<bigtime_t>(1000, std::min(kIdleWait, fIdle())) : kIdleWait);
    }
}

void ServerThread::RunCommands()
{
    fAffinity.Check();
    for (;;) {
        std::function<void()> command;
        {
            std::lock_guard<std::mutex> lock(fLock);
            if (fCommands.empty())
                return;
            command = std::move(fCommands.front());
            fCommands.pop_front();
        }
        command();
    }
}

void ServerThread::Post(std::function<void()> command)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fCommands.push_back(std::move(command));
    }
    fBackend->Wake();
}

void ServerThread::Call(const std::function<void()>& command)
{
    if (IsCurrent()) {
        command();
        return;
    }
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    Post([&] {
        command();
        std::lock_guard<std::mutex> lock(doneLock);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock<std::mutex> lock(doneLock);
    doneSignal.wait(lock, [&] { return done; });
}

}  // namespace kit
