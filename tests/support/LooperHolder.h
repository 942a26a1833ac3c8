// A window or any other looper that a test made, quit on its own thread when the
// holder goes, so that a test that fails half-way leaves no loop running.
#pragma once

#include <memory>

#include "Looper.h"

namespace test {

struct QuitLooper {
    void operator()(BLooper* looper) const
    {
        if (looper && looper->Lock())
            looper->Quit();
    }
};

template <class L>
using LooperHolder = std::unique_ptr<L, QuitLooper>;

}  // namespace test
