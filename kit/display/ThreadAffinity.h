// ThreadAffinity: the one thread some code may run on. The display server's parts
// keep their state without locks because only its thread touches it; each of their
// operations checks that, in every build, and ends the program naming the operation
// that was called from elsewhere, rather than let a race corrupt windows.
#pragma once

#include <atomic>
#include <thread>

namespace kit {

class ThreadAffinity {
public:
    // On the thread itself, once; other threads may be checking meanwhile.
    void Bind() { fThread.store(std::this_thread::get_id()); }
    bool IsCurrent() const { return std::this_thread::get_id() == fThread.load(); }
    // `function` defaults to the name of the calling operation.
    void Check(const char* function = __builtin_FUNCTION()) const
    {
        if (!IsCurrent())
            Fail(function);
    }

private:
    [[noreturn]] static void Fail(const char* function);

    std::atomic<std::thread::id> fThread{};
};

}  // namespace kit
