// AutoRepeater: while a button of a widget is held (a scroll bar's arrow), posts a
// message to the widget after a first delay and then at a steady interval, so that
// the widget repeats its step on its own thread between other messages. Stop (or
// destroying the repeater) ends it; a tick already posted may still arrive, so the
// widget checks that it is still pressed.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "Messenger.h"
#include "SupportDefs.h"

namespace kit {

class AutoRepeater {
public:
    AutoRepeater();
    ~AutoRepeater();

    void Start(const BMessenger& target, uint32 what, bigtime_t firstDelay, bigtime_t interval);
    void Stop();
    bool IsRunning() const;

    AutoRepeater(const AutoRepeater&) = delete;
    AutoRepeater& operator=(const AutoRepeater&) = delete;

private:
    void Loop(BMessenger target, uint32 what, bigtime_t firstDelay, bigtime_t interval);

    mutable std::mutex fLock;
    std::condition_variable fWake;
    std::thread fThread;
    bool fRunning = false;
};

}  // namespace kit
