#include "TaskFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t kKernelNameLength = 15;

std::string task_path(thread_id thread, const char* file)
{
    return "/proc/self/task/" + std::to_string(thread) + "/" + file;
}

std::string read_small_file(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    char buffer[1024];
    ssize_t length;
    // A signal can interrupt the read before any data arrives, so it is tried again.
    do {
        length = read(fd, buffer, sizeof(buffer) - 1);
    } while (length < 0 && errno == EINTR);
    close(fd);
    return length > 0 ? std::string(buffer, (size_t)length) : std::string();
}

thread_state state_from_letter(char letter)
{
    switch (letter) {
        case 'R':
            return B_THREAD_RUNNING;
        case 'T':
        case 't':
            return B_THREAD_SUSPENDED;
        case 'S':
        case 'D':
            return B_THREAD_WAITING;
        default:
            return B_THREAD_ASLEEP;
    }
}

}  // namespace

std::string utf8_prefix(const char* text, size_t most)
{
    size_t length = strnlen(text, most + 1);
    if (length <= most)
        return std::string(text, length);
    // Back off from a cut inside a character to where that character begins.
    length = most;
    while (length > 0 && ((unsigned char)text[length] & 0xC0) == 0x80)
        length--;
    return std::string(text, length);
}

std::string kernel_thread_name(const char* name)
{
    return utf8_prefix(name, kKernelNameLength);
}

namespace task_files {

bool exists(thread_id thread)
{
    return thread > 0 && access(task_path(thread, "").c_str(), F_OK) == 0;
}

std::string name(thread_id thread)
{
    std::string text = read_small_file(task_path(thread, "comm"));
    // The kernel ends comm with a newline that is not part of the name.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

status_t set_name(thread_id thread, const char* newName)
{
    const int fd = open(task_path(thread, "comm").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? B_BAD_THREAD_ID : status_from_errno(errno);
    const std::string shortName = kernel_thread_name(newName);
    const ssize_t written = write(fd, shortName.data(), shortName.size());
    // Saved at once because close may overwrite errno.
    const int error = errno;
    close(fd);
    return written == (ssize_t)shortName.size() ? B_OK : status_from_errno(error);
}

std::vector<thread_id> all_threads()
{
    std::vector<thread_id> threads;
    DIR* directory = opendir("/proc/self/task");
    if (directory == nullptr)
        return threads;
    while (dirent* entry = readdir(directory)) {
        // strtol gives 0 for "." and "..", which drops them.
        const long id = strtol(entry->d_name, nullptr, 10);
        if (id > 0)
            threads.push_back((thread_id)id);
    }
    closedir(directory);
    return threads;
}

bool usage(thread_id thread, Usage* result)
{
    const std::string stat = read_small_file(task_path(thread, "stat"));
    // The name field may hold spaces and parentheses; the fields after it
    // start behind the last ')'.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return false;
    char state = '?';
    unsigned long userTicks = 0, kernelTicks = 0;
    if (sscanf(stat.c_str() + nameEnd + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &state, &userTicks,
               &kernelTicks)
        != 3)
        return false;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    result->state = state_from_letter(state);
    if (ticksPerSecond > 0) {
        result->userTime = (bigtime_t)userTicks * 1000000 / ticksPerSecond;
        result->kernelTime = (bigtime_t)kernelTicks * 1000000 / ticksPerSecond;
    }
    return true;
}

}  // namespace task_files
