/*
 * Keeps one table of thread records behind a single lock, plus a queue of ended threads in the
 * order they ended. Add enters a record, Ended queues its tid, and once the queue is over its
 * limit the oldest tids lose their records. Lookups by tid hand out shared pointers, so a record
 * outlives its eviction while a caller still holds it.
 */
#include "ThreadRegistry.h"

#include <algorithm>
#include <cstring>

ThreadRegistry& ThreadRegistry::Default()
{
    // Never destroyed: threads may still end while the process exits.
    static ThreadRegistry* registry = new ThreadRegistry;
    return *registry;
}

void ThreadRegistry::Add(const std::shared_ptr<ThreadRecord>& record)
{
    std::lock_guard<std::mutex> guard(fLock);
    // Linux reuses the tid of an ended thread: the new thread takes its place.
    fEnded.erase(std::remove(fEnded.begin(), fEnded.end(), record->id), fEnded.end());
    fForeignPriorities.erase(record->id);
    fRecords[record->id] = record;
}

std::shared_ptr<ThreadRecord> ThreadRegistry::Find(thread_id thread)
{
    std::lock_guard<std::mutex> guard(fLock);
    auto found = fRecords.find(thread);
    return found == fRecords.end() ? nullptr : found->second;
}

thread_id ThreadRegistry::FindLive(const char* name)
{
    std::lock_guard<std::mutex> guard(fLock);
    for (auto& [id, record] : fRecords) {
        // The order is registry lock, then record lock: code that holds a record's lock must not
        // call in here.
        std::lock_guard<std::mutex> recordGuard(record->lock);
        if (record->state != ThreadRecord::State::Ended && record->name == name)
            return id;
    }
    return -1;
}

void ThreadRegistry::Ended(thread_id thread)
{
    std::lock_guard<std::mutex> guard(fLock);
    fEnded.push_back(thread);
    // With 256 kept, the 257th ended thread evicts the first one.
    while (fEnded.size() > kEndedRecordsKept) {
        fRecords.erase(fEnded.front());
        fEnded.pop_front();
    }
}

int32 ThreadRegistry::ForeignPriority(thread_id thread)
{
    std::lock_guard<std::mutex> guard(fLock);
    auto found = fForeignPriorities.find(thread);
    return found == fForeignPriorities.end() ? (int32)B_NORMAL_PRIORITY : found->second;
}

void ThreadRegistry::SetForeignPriority(thread_id thread, int32 priority)
{
    std::lock_guard<std::mutex> guard(fLock);
    fForeignPriorities[thread] = priority;
}
