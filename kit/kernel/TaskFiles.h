// The process's threads as Linux shows them in /proc/self/task/<tid>: used for
// threads the kit did not spawn (the main thread, threads of other libraries).
#pragma once

#include <string>
#include <vector>

#include "OS.h"

namespace task_files {

bool exists(thread_id thread);
// The kernel's name of the thread (at most 15 characters); empty when it is gone.
std::string name(thread_id thread);
status_t set_name(thread_id thread, const char* name);
std::vector<thread_id> all_threads();

struct Usage {
    thread_state state = B_THREAD_RUNNING;
    bigtime_t userTime = 0;
    bigtime_t kernelTime = 0;
};
bool usage(thread_id thread, Usage* usage);

}  // namespace task_files

// The longest start of text of at most most bytes that ends between two UTF-8
// characters.
std::string utf8_prefix(const char* text, size_t most);
// Linux keeps 15 bytes of a thread's name: as many whole characters as fit.
std::string kernel_thread_name(const char* name);
