// Helpers for the kernel tests: a thread's name as the kernel shows it and the
// process's mapped memory. Waits are bounded (Waiting.h), so that a fault shows
// as a failure with a message rather than a test that never ends.
#pragma once

#include <unistd.h>

#include <fstream>
#include <string>

#include "OS.h"
#include "Waiting.h"

constexpr bigtime_t kTestDeadline = 5000000;

inline std::string kernel_name_of(thread_id thread)
{
    std::ifstream comm("/proc/self/task/" + std::to_string(thread) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The process's mapped memory (VmSize), in kilobytes.
inline int64 virtual_memory_kb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 7, "VmSize:") == 0)
            return std::stoll(line.substr(7));
    }
    return -1;
}
