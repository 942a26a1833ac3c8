// Threads with the platform's interface on POSIX threads; ids are Linux tids,
// so ps, top and gdb show the same numbers and names as the kit.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include "OS.h"
#include "TaskFiles.h"
#include "ThreadRegistry.h"

namespace {

using State = ThreadRecord::State;

// Set by thread_entry and cleared by the key destructor, so it stays null on threads that
// spawn_thread did not make. It owns nothing: the shared_ptr stored under thread_key keeps the
// record alive while this points to it.
thread_local ThreadRecord* sCurrentRecord = nullptr;

// The nice value of the process when the kit was loaded: threads below normal
// priority run that much nicer; nothing is ever made less nice than this.
const int sBaseNice = getpriority(PRIO_PROCESS, 0);

// Linux applies PRIO_PROCESS with a tid to that one thread only. With a base nice of 0, a priority
// three below normal gives nice 3; normal and above give 0. The sum is capped at 19, the highest
// nice value.
void apply_nice(thread_id thread, int32 priority)
{
    const int lowering = priority < B_NORMAL_PRIORITY ? B_NORMAL_PRIORITY - priority : 0;
    // Raising a thread back needs privileges a desktop program lacks; the
    // recorded priority still changes.
    setpriority(PRIO_PROCESS, (id_t)thread, min_c(sBaseNice + lowering, 19));
}

// Cuts to what fits a B_OS_NAME_LENGTH buffer with its terminator, without splitting a UTF-8
// character. The kernel's shorter name is derived separately.
std::string record_name(const char* name)
{
    return utf8_prefix(name ? name : "", B_OS_NAME_LENGTH - 1);
}

// Runs on the ending thread itself.
void finish_thread(ThreadRecord* record)
{
    {
        // Ending and detaching are settled under one lock, as is the claim in wait_for_end. So a
        // thread is either joined by the waiter that claimed it or detached here, not both.
        std::lock_guard<std::mutex> guard(record->lock);
        record->state = State::Ended;
        if (!record->joinClaimed) {
            record->detached = true;
            pthread_detach(pthread_self());
        }
    }
    // Wakes waiters that found the join already claimed; they check their condition again under
    // the lock.
    record->changed.notify_all();
    ThreadRegistry::Default().Ended(record->id);
}

// Runs at the end of every spawned thread, whether its function returned or
// it called exit_thread, and whatever code lies on its stack.
void thread_key_destructor(void* value)
{
    // This holder is the thread's own share of the record. It is deleted last, so the record
    // outlives finish_thread even if the registry drops its share in Ended.
    auto* holder = static_cast<std::shared_ptr<ThreadRecord>*>(value);
    finish_thread(holder->get());
    sCurrentRecord = nullptr;
    delete holder;
}

pthread_key_t thread_key()
{
    // The static initializer runs once even when threads race to it. The destructor is called only
    // on threads with a non-null value under this key, and only thread_entry sets one.
    static const pthread_key_t key = [] {
        pthread_key_t newKey;
        pthread_key_create(&newKey, thread_key_destructor);
        return newKey;
    }();
    return key;
}

// Must run on the thread being described, since it asks about pthread_self(). On failure both
// bounds stay null; otherwise stackBase is the lowest address and stackEnd lies one past the
// highest.
void record_stack(ThreadRecord* record)
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &base, &size) == 0) {
        record->stackBase = base;
        record->stackEnd = static_cast<char*>(base) + size;
    }
    pthread_attr_destroy(&attributes);
}

void* thread_entry(void* argument)
{
    auto* holder = static_cast<std::shared_ptr<ThreadRecord>*>(argument);
    ThreadRecord* record = holder->get();
    sCurrentRecord = record;
    // From here on the thread's end, by return or by pthread_exit, leads to thread_key_destructor,
    // which takes over the holder.
    pthread_setspecific(thread_key(), holder);

    // The id must be set before Add, which files the record by tid, and before the state leaves
    // Starting, when spawn_thread reads it.
    record->id = gettid();
    record_stack(record);
    std::string name;
    int32 priority;
    {
        // Blocks until spawn_thread waits on the condition and so gives up the lock; by then
        // pthread_create has stored the handle.
        std::lock_guard<std::mutex> guard(record->lock);
        name = record->name;
        priority = record->priority;
    }
    pthread_setname_np(pthread_self(), kernel_thread_name(name.c_str()).c_str());
    apply_nice(record->id, priority);
    // Registered before Suspended is announced, so the id that spawn_thread returns can be looked
    // up at once.
    ThreadRegistry::Default().Add(*holder);

    bool run;
    {
        std::unique_lock<std::mutex> guard(record->lock);
        record->state = State::Suspended;
        record->changed.notify_all();
        // The predicate covers a resume or kill that comes before the wait as well as spurious
        // wakeups. A killed thread skips its function and ends the normal way, keeping the return
        // value kill_thread stored.
        record->changed.wait(guard, [record] { return record->resumed || record->killed; });
        run = !record->killed;
        if (run)
            record->state = State::Running;
    }
    if (run) {
        // The function runs without the lock, so other threads can inspect, rename or wait for
        // this one meanwhile. If it calls exit_thread, the lines below are not reached and that
        // status stands.
        const int32 result = record->function(record->data);
        std::lock_guard<std::mutex> guard(record->lock);
        record->returnValue = result;
    }
    return nullptr;
}

bool resume_suspended(ThreadRecord* record)
{
    std::lock_guard<std::mutex> guard(record->lock);
    // The state stays Suspended until the thread wakes and takes the lock, so `resumed` is tested
    // too: a second resume in that gap returns false.
    if (record->state != State::Suspended || record->resumed || record->killed)
        return false;
    record->resumed = true;
    record->changed.notify_all();
    return true;
}

status_t wait_for_end(ThreadRecord* record, status_t* returnValue)
{
    std::unique_lock<std::mutex> guard(record->lock);
    // The first waiter claims the join, because a pthread may be joined only once. Later waiters
    // sleep until `joined` is set, and a thread that has already ended and detached itself lets
    // them through at once.
    if (!record->joinClaimed && !record->detached) {
        record->joinClaimed = true;
        // The ending thread needs this lock in finish_thread, so joining while holding it would
        // deadlock.
        guard.unlock();
        pthread_join(record->handle, nullptr);
        guard.lock();
        record->joined = true;
        record->changed.notify_all();
    } else {
        record->changed.wait(
            guard, [record] { return record->joined || (record->detached && record->state == State::Ended); });
    }
    if (returnValue != nullptr)
        *returnValue = record->returnValue;
    return B_OK;
}

// The record of a thread that has not ended, or null.
std::shared_ptr<ThreadRecord> live_record(thread_id thread)
{
    std::shared_ptr<ThreadRecord> record = ThreadRegistry::Default().Find(thread);
    if (record == nullptr)
        return nullptr;
    // The lock is released on return, so the thread may change state before the caller acts.
    // Callers that depend on the state must test it again under the lock, as kill_thread does.
    std::lock_guard<std::mutex> guard(record->lock);
    return record->state == State::Ended ? nullptr : record;
}

bool valid_priority(int32 priority)
{
    return priority >= 1 && priority <= B_REAL_TIME_PRIORITY;
}

}  // namespace

thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data)
{
    if (function == nullptr)
        return B_BAD_VALUE;
    auto record = std::make_shared<ThreadRecord>();
    record->function = function;
    record->data = data;
    record->name = record_name(name ? name : "unnamed thread");
    // An out-of-range priority is replaced by normal here, whereas set_thread_priority rejects it.
    record->priority = valid_priority(priority) ? priority : (int32)B_NORMAL_PRIORITY;
    // Creates the key before the first thread that needs it starts.
    thread_key();

    auto* holder = new std::shared_ptr<ThreadRecord>(record);
    // Held across pthread_create so that the new thread cannot publish its record before the
    // handle is stored. Declared after `record`, the guard unlocks before this reference to the
    // record goes away.
    std::unique_lock<std::mutex> guard(record->lock);
    const int error = pthread_create(&record->handle, nullptr, thread_entry, holder);
    if (error != 0) {
        // No thread started, so nobody else will free the holder.
        delete holder;
        return error == EAGAIN ? B_NO_MORE_THREADS : status_from_errno(error);
    }
    // Waits until the thread has set its id and registered itself. It is then suspended, and its
    // function does not run before resume_thread or wait_for_thread.
    record->changed.wait(guard, [&record] { return record->state != State::Starting; });
    return record->id;
}

status_t resume_thread(thread_id thread)
{
    if (std::shared_ptr<ThreadRecord> record = live_record(thread))
        return resume_suspended(record.get()) ? (status_t)B_OK : (status_t)B_BAD_THREAD_STATE;
    return task_files::exists(thread) ? (status_t)B_BAD_THREAD_STATE : (status_t)B_BAD_THREAD_ID;
}

status_t wait_for_thread(thread_id thread, status_t* returnValue)
{
    // A thread waiting for its own end would block forever.
    if (thread == find_thread(nullptr))
        return B_NOT_ALLOWED;
    // Uses Find rather than live_record, so a thread that has ended still yields its return value
    // while its record is kept.
    std::shared_ptr<ThreadRecord> record = ThreadRegistry::Default().Find(thread);
    if (record == nullptr)
        return task_files::exists(thread) ? (status_t)B_NOT_ALLOWED : (status_t)B_BAD_THREAD_ID;
    // A thread still waiting for resume_thread would never end: waiting starts it.
    resume_suspended(record.get());
    return wait_for_end(record.get(), returnValue);
}

status_t kill_thread(thread_id thread)
{
    // exit_thread does not return, so the code below deals only with other threads.
    if (thread == find_thread(nullptr))
        exit_thread(B_INTERRUPTED);
    std::shared_ptr<ThreadRecord> record = live_record(thread);
    if (record == nullptr)
        return task_files::exists(thread) ? (status_t)B_NOT_ALLOWED : (status_t)B_BAD_THREAD_ID;
    std::lock_guard<std::mutex> guard(record->lock);
    // A running thread cannot be ended safely from outside (it may hold locks
    // or be half way through changing data); one that never ran can.
    if (record->state != State::Suspended || record->resumed)
        return B_NOT_ALLOWED;
    // The thread wakes in thread_entry, skips its function and ends. A waiter then reads
    // B_INTERRUPTED as its return value.
    record->killed = true;
    record->returnValue = B_INTERRUPTED;
    record->changed.notify_all();
    return B_OK;
}

void exit_thread(status_t status)
{
    if (ThreadRecord* record = sCurrentRecord) {
        // The guard's scope closes before pthread_exit, because the key destructor locks the same
        // record on this thread. On a thread without a record the status is dropped.
        std::lock_guard<std::mutex> guard(record->lock);
        record->returnValue = status;
    }
    pthread_exit(nullptr);
}

status_t rename_thread(thread_id thread, const char* newName)
{
    if (newName == nullptr)
        return B_BAD_VALUE;
    if (std::shared_ptr<ThreadRecord> record = live_record(thread)) {
        std::lock_guard<std::mutex> guard(record->lock);
        // The record keeps the longer name, which find_thread and get_thread_info prefer; the
        // kernel gets the shortened one below.
        record->name = record_name(newName);
    }
    if (thread == find_thread(nullptr))
        return status_from_errno(pthread_setname_np(pthread_self(), kernel_thread_name(newName).c_str()));
    return task_files::set_name(thread, newName);
}

status_t set_thread_priority(thread_id thread, int32 newPriority)
{
    if (!valid_priority(newPriority))
        return B_BAD_VALUE;
    int32 oldPriority;
    if (std::shared_ptr<ThreadRecord> record = live_record(thread)) {
        std::lock_guard<std::mutex> guard(record->lock);
        oldPriority = record->priority;
        record->priority = newPriority;
    } else if (task_files::exists(thread)) {
        // Threads without a record have their priority kept by the registry, because the nice
        // value cannot tell normal from higher priorities.
        oldPriority = ThreadRegistry::Default().ForeignPriority(thread);
        ThreadRegistry::Default().SetForeignPriority(thread, newPriority);
    } else {
        return B_BAD_THREAD_ID;
    }
    apply_nice(thread, newPriority);
    // Success returns the previous priority, at least 1 for a spawned thread, so callers must not
    // compare the result with B_OK.
    return oldPriority;
}

thread_id find_thread(const char* name)
{
    if (name == nullptr)
        return gettid();
    const thread_id spawned = ThreadRegistry::Default().FindLive(name);
    if (spawned >= 0)
        return spawned;
    // Threads the kit did not spawn are known by their kernel name only.
    if (strlen(name) <= kernel_thread_name(name).size()) {
        // Reached only if the name fits the kernel's limit whole. A 20-byte name is cut to at most
        // 15, and 20 <= 15 fails, so a thread that merely shares the shortened name is not
        // returned.
        for (thread_id thread : task_files::all_threads()) {
            if (task_files::name(thread) == name)
                return thread;
        }
    }
    return B_NAME_NOT_FOUND;
}

status_t get_thread_info(thread_id thread, thread_info* info)
{
    if (info == nullptr)
        return B_BAD_VALUE;
    task_files::Usage usage;
    if (!task_files::usage(thread, &usage))
        return B_BAD_THREAD_ID;
    *info = thread_info();
    info->thread = thread;
    info->team = current_team();
    info->state = usage.state;
    info->user_time = usage.userTime;
    info->kernel_time = usage.kernelTime;
    info->sem = -1;
    std::string name;
    if (std::shared_ptr<ThreadRecord> record = live_record(thread)) {
        std::lock_guard<std::mutex> guard(record->lock);
        name = record->name;
        info->priority = record->priority;
        // The kernel sees a thread waiting for its first resume as merely asleep; only the record
        // knows it has not started.
        if (record->state == State::Suspended)
            info->state = B_THREAD_SUSPENDED;
        info->stack_base = record->stackBase;
        info->stack_end = record->stackEnd;
    } else {
        name = task_files::name(thread);
        info->priority = ThreadRegistry::Default().ForeignPriority(thread);
    }
    // Copies at most one byte less than the buffer, leaving the last byte as the reset of *info
    // set it.
    strncpy(info->name, name.c_str(), sizeof(info->name) - 1);
    return B_OK;
}
