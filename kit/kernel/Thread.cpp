// Threads with the platform's interface on POSIX threads. Thread ids are Linux
// thread ids, so ps and gdb show the same numbers. A spawned thread waits until
// resume_thread; its record stays a while after it ends so that a late
// wait_for_thread still finds its value.
#include "OS.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct ThreadRecord {
    thread_func function = nullptr;
    void* data = nullptr;
    char name[B_OS_NAME_LENGTH] = {};
    int32 priority = B_NORMAL_PRIORITY;
    thread_id id = -1;
    pthread_t handle {};
    bool resumed = false;
    bool ended = false;
    status_t returnValue = B_OK;
    std::mutex lock;
    std::condition_variable changed;
};

// How many ended threads keep their record for a late wait_for_thread.
constexpr size_t kEndedRecordsKept = 512;

struct ThreadRegistry {
    std::mutex lock;
    std::map<thread_id, std::shared_ptr<ThreadRecord>> threads;
    std::deque<thread_id> ended;
};

ThreadRegistry& Registry()
{
    static ThreadRegistry* registry = new ThreadRegistry;  // lives until exit, used by late threads
    return *registry;
}

std::shared_ptr<ThreadRecord> FindRecord(thread_id id)
{
    ThreadRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto found = registry.threads.find(id);
    return found == registry.threads.end() ? nullptr : found->second;
}

void ForgetOldRecords(ThreadRegistry& registry, thread_id justEnded)
{
    registry.ended.push_back(justEnded);
    while (registry.ended.size() > kEndedRecordsKept) {
        registry.threads.erase(registry.ended.front());
        registry.ended.pop_front();
    }
}

thread_local ThreadRecord* sCurrentRecord = nullptr;

void SetSystemName(const char* name)
{
    char shortName[16];
    std::strncpy(shortName, name, sizeof(shortName) - 1);
    shortName[sizeof(shortName) - 1] = '\0';
    pthread_setname_np(pthread_self(), shortName);
}

// Marks the record ended when the thread leaves its function in any way,
// exit_thread (which unwinds) included.
struct EndGuard {
    std::shared_ptr<ThreadRecord> record;
    ~EndGuard()
    {
        {
            std::lock_guard<std::mutex> guard(record->lock);
            record->ended = true;
        }
        record->changed.notify_all();
        ThreadRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        ForgetOldRecords(registry, record->id);
    }
};

void* ThreadStart(void* argument)
{
    auto* holder = static_cast<std::shared_ptr<ThreadRecord>*>(argument);
    std::shared_ptr<ThreadRecord> record = *holder;
    delete holder;
    sCurrentRecord = record.get();
    SetSystemName(record->name);
    {
        std::unique_lock<std::mutex> guard(record->lock);
        record->id = (thread_id)syscall(SYS_gettid);
        record->changed.notify_all();
        record->changed.wait(guard, [&] { return record->resumed; });
    }
    EndGuard endGuard {record};
    status_t result = record->function(record->data);
    std::lock_guard<std::mutex> guard(record->lock);
    record->returnValue = result;
    return nullptr;
}

}  // namespace

thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data)
{
    if (function == nullptr)
        return B_BAD_VALUE;
    auto record = std::make_shared<ThreadRecord>();
    record->function = function;
    record->data = data;
    record->priority = priority;
    std::strncpy(record->name, name ? name : "unnamed thread", B_OS_NAME_LENGTH - 1);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto* holder = new std::shared_ptr<ThreadRecord>(record);
    int error = pthread_create(&record->handle, &attributes, ThreadStart, holder);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete holder;
        return B_NO_MORE_THREADS;
    }
    std::unique_lock<std::mutex> guard(record->lock);
    record->changed.wait(guard, [&] { return record->id >= 0; });
    thread_id id = record->id;
    guard.unlock();
    ThreadRegistry& registry = Registry();
    std::lock_guard<std::mutex> registryGuard(registry.lock);
    registry.threads[id] = record;
    return id;
}

status_t resume_thread(thread_id thread)
{
    std::shared_ptr<ThreadRecord> record = FindRecord(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    std::lock_guard<std::mutex> guard(record->lock);
    if (record->resumed)
        return B_BAD_THREAD_STATE;
    record->resumed = true;
    record->changed.notify_all();
    return B_OK;
}

status_t wait_for_thread(thread_id thread, status_t* returnValue)
{
    std::shared_ptr<ThreadRecord> record = FindRecord(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    if (record.get() == sCurrentRecord)
        return B_DONT_DO_THAT;
    std::unique_lock<std::mutex> guard(record->lock);
    // Waiting for a thread that was never resumed starts it, as the platform does.
    if (!record->resumed) {
        record->resumed = true;
        record->changed.notify_all();
    }
    record->changed.wait(guard, [&] { return record->ended; });
    if (returnValue != nullptr)
        *returnValue = record->returnValue;
    return B_OK;
}

status_t rename_thread(thread_id thread, const char* newName)
{
    if (newName == nullptr)
        return B_BAD_VALUE;
    std::shared_ptr<ThreadRecord> record = FindRecord(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    std::lock_guard<std::mutex> guard(record->lock);
    std::strncpy(record->name, newName, B_OS_NAME_LENGTH - 1);
    if (record.get() == sCurrentRecord)
        SetSystemName(newName);
    return B_OK;
}

status_t set_thread_priority(thread_id thread, int32 newPriority)
{
    std::shared_ptr<ThreadRecord> record = FindRecord(thread);
    if (!record)
        return thread == find_thread(nullptr) ? (status_t)B_NORMAL_PRIORITY : (status_t)B_BAD_THREAD_ID;
    std::lock_guard<std::mutex> guard(record->lock);
    int32 old = record->priority;
    record->priority = newPriority;
    return old;
}

void exit_thread(status_t status)
{
    if (sCurrentRecord != nullptr) {
        std::lock_guard<std::mutex> guard(sCurrentRecord->lock);
        sCurrentRecord->returnValue = status;
    }
    pthread_exit(nullptr);
}

thread_id find_thread(const char* name)
{
    if (name == nullptr) {
        static thread_local thread_id self = (thread_id)syscall(SYS_gettid);
        return self;
    }
    ThreadRegistry& registry = Registry();
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        for (auto& entry : registry.threads) {
            std::lock_guard<std::mutex> recordGuard(entry.second->lock);
            if (!entry.second->ended && std::strcmp(entry.second->name, name) == 0)
                return entry.first;
        }
    }
    thread_info info;
    if (get_thread_info(getpid(), &info) == B_OK && std::strcmp(info.name, name) == 0)
        return info.thread;
    return B_NAME_NOT_FOUND;
}

// Fills the name of a thread the kit did not spawn from /proc.
static bool ReadSystemThreadName(thread_id id, char* name)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/task/%d/comm", (int)id);
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    if (std::fgets(name, B_OS_NAME_LENGTH, file) == nullptr)
        name[0] = '\0';
    std::fclose(file);
    name[std::strcspn(name, "\n")] = '\0';
    return true;
}

status_t get_thread_info(thread_id id, thread_info* info)
{
    if (info == nullptr)
        return B_BAD_VALUE;
    std::memset(info, 0, sizeof(*info));
    info->thread = id;
    info->team = getpid();
    info->priority = B_NORMAL_PRIORITY;
    info->state = B_THREAD_RUNNING;
    std::shared_ptr<ThreadRecord> record = FindRecord(id);
    if (record) {
        std::lock_guard<std::mutex> guard(record->lock);
        if (record->ended)
            return B_BAD_THREAD_ID;
        std::memcpy(info->name, record->name, B_OS_NAME_LENGTH);
        info->priority = record->priority;
        info->state = record->resumed ? B_THREAD_RUNNING : B_THREAD_SUSPENDED;
        return B_OK;
    }
    return ReadSystemThreadName(id, info->name) ? (status_t)B_OK : (status_t)B_BAD_THREAD_ID;
}

status_t kill_thread(thread_id thread)
{
    std::shared_ptr<ThreadRecord> record = FindRecord(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    std::lock_guard<std::mutex> guard(record->lock);
    if (record->ended)
        return B_BAD_THREAD_ID;
    return pthread_cancel(record->handle) == 0 ? (status_t)B_OK : (status_t)B_BAD_THREAD_ID;
}

status_t snooze(bigtime_t microseconds)
{
    if (microseconds <= 0)
        return B_OK;
    struct timespec delay;
    delay.tv_sec = microseconds / 1000000;
    delay.tv_nsec = (microseconds % 1000000) * 1000;
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
    return B_OK;
}

status_t snooze_until(bigtime_t time, int)
{
    return snooze(time - system_time());
}

bigtime_t system_time()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (bigtime_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

team_id current_team()
{
    return getpid();
}
