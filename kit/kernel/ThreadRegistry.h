// The records of threads spawned by spawn_thread, keyed by their Linux tid.
//
// A record lives from spawn_thread until it has been evicted after its thread
// ended: the last kEndedRecordsKept ended threads keep their records, so that
// wait_for_thread after the end still gives the return value. A thread nobody
// waits for detaches itself when it ends, so it never lingers as a zombie;
// a thread somebody waits for while it runs is joined by that waiter.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "OS.h"

struct ThreadRecord {
    enum class State { Starting, Suspended, Running, Ended };

    std::mutex lock;
    std::condition_variable changed;

    // Set once before spawn_thread returns, then read-only.
    pthread_t handle{};
    thread_func function = nullptr;
    void* data = nullptr;
    thread_id id = -1;
    void* stackBase = nullptr;
    void* stackEnd = nullptr;

    // Guarded by `lock`.
    std::string name;
    int32 priority = B_NORMAL_PRIORITY;
    State state = State::Starting;
    bool resumed = false;
    bool killed = false;       // ended before it ran
    bool joinClaimed = false;  // a waiter will pthread_join it
    bool joined = false;
    bool detached = false;
    status_t returnValue = B_OK;
};

class ThreadRegistry {
public:
    static ThreadRegistry& Default();

    void Add(const std::shared_ptr<ThreadRecord>& record);
    // The record of a thread, ended or not; null when there is none.
    std::shared_ptr<ThreadRecord> Find(thread_id thread);
    // The live (not yet ended) thread of that name; -1 when there is none.
    thread_id FindLive(const char* name);
    // Called as a thread ends; evicts the oldest ended records beyond the limit.
    void Ended(thread_id thread);

    // Priorities given to threads the kit did not spawn, by tid.
    int32 ForeignPriority(thread_id thread);
    void SetForeignPriority(thread_id thread, int32 priority);

private:
    static constexpr size_t kEndedRecordsKept = 256;

    std::mutex fLock;
    std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>> fRecords;
    std::deque<thread_id> fEnded;
    std::unordered_map<thread_id, int32> fForeignPriorities;
};
