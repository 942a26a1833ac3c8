// A running looper that keeps a copy of every message it receives, for tests of
// parts that report through invokers. Every wait has a deadline.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "Looper.h"
#include "Message.h"

class MessageCollector : public BLooper {
public:
    MessageCollector() : BLooper("message collector") {}

    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (message->what == kSentinel)
            fSentinels++;
        else
            fMessages.push_back(*message);
        fChanged.notify_all();
    }

    // Everything posted before this call, once it has arrived; fails after the deadline.
    bool Drain(std::vector<BMessage>* messages, std::chrono::seconds deadline = std::chrono::seconds(10))
    {
        int expected;
        {
            std::lock_guard<std::mutex> lock(fMutex);
            expected = ++fSentinelsPosted;
        }
        if (PostMessage(kSentinel) != B_OK)
            return false;
        std::unique_lock<std::mutex> lock(fMutex);
        if (!fChanged.wait_for(lock, deadline, [&] { return fSentinels >= expected; }))
            return false;
        *messages = fMessages;
        return true;
    }

    // Starts a collector; Stop ends it.
    static MessageCollector* Start()
    {
        MessageCollector* collector = new MessageCollector;
        collector->Run();
        return collector;
    }

    void Stop()
    {
        if (Lock())
            Quit();
    }

private:
    static const uint32 kSentinel = 'sent';

    std::mutex fMutex;
    std::condition_variable fChanged;
    std::vector<BMessage> fMessages;
    int fSentinels = 0;
    int fSentinelsPosted = 0;
};
