/*
 * Runs a detached thread that alternates between draining a command queue and waiting for the
 * backend's events. Post appends to the queue and wakes the backend, and Call builds on Post,
 * blocking until its command has run. fLock guards the queue alone; the backend pointer is atomic
 * because posting threads read it.
 */
#include "ServerThread.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <string>
#include <thread>

namespace kit {

namespace {

constexpr bigtime_t kIdleWait = 500000;

}  // namespace

void ServerThread::Start(const char* name, std::function<DisplayBackend*()> open)
{
    std::string threadName(name);
    std::thread thread([this, threadName, open] {
        pthread_setname_np(pthread_self(), threadName.c_str());
        fAffinity.Bind();
        fBackend = open();
        Run();
    });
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
        // An fIdle result of 200 waits 1000, and one of 900000 waits 500000.
        if (!pending)
            fBackend.load()->WaitEvents(fIdle ? std::max<bigtime_t>(1000, std::min(kIdleWait, fIdle())) : kIdleWait);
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
            // Taken out under the lock but run without it, so a command may itself Post.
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
    // Before the backend is open there is nothing to wake: the thread runs the
    // queue as soon as it has opened it.
    if (DisplayBackend* backend = fBackend.load())
        backend->Wake();
}

void ServerThread::Call(const std::function<void()>& command)
{
    // Waiting here would block the very thread that has to run the command.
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
        // Notified with doneLock still held, so the caller cannot return and destroy doneSignal
        // during the call.
        doneSignal.notify_all();
    });
    std::unique_lock<std::mutex> lock(doneLock);
    doneSignal.wait(lock, [&] { return done; });
}

}  // namespace kit
