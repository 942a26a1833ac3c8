// Counting semaphores. Deleting one wakes its waiters with B_BAD_SEM_ID.
#include "OS.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct Semaphore {
    std::mutex lock;
    std::condition_variable changed;
    int32 count = 0;
    int32 waiting = 0;
    bool deleted = false;
    std::string name;
};

struct SemaphoreRegistry {
    std::mutex lock;
    std::map<sem_id, std::shared_ptr<Semaphore>> semaphores;
    sem_id next = 1;
};

SemaphoreRegistry& Registry()
{
    static SemaphoreRegistry* registry = new SemaphoreRegistry;
    return *registry;
}

std::shared_ptr<Semaphore> Find(sem_id id)
{
    SemaphoreRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto found = registry.semaphores.find(id);
    return found == registry.semaphores.end() ? nullptr : found->second;
}

}  // namespace

sem_id create_sem(int32 count, const char* name)
{
    if (count < 0)
        return B_BAD_VALUE;
    auto semaphore = std::make_shared<Semaphore>();
    semaphore->count = count;
    semaphore->name = name ? name : "";
    SemaphoreRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    sem_id id = registry.next++;
    registry.semaphores[id] = semaphore;
    return id;
}

status_t delete_sem(sem_id id)
{
    std::shared_ptr<Semaphore> semaphore;
    {
        SemaphoreRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        auto found = registry.semaphores.find(id);
        if (found == registry.semaphores.end())
            return B_BAD_SEM_ID;
        semaphore = found->second;
        registry.semaphores.erase(found);
    }
    std::lock_guard<std::mutex> guard(semaphore->lock);
    semaphore->deleted = true;
    semaphore->changed.notify_all();
    return B_OK;
}

status_t acquire_sem(sem_id id)
{
    return acquire_sem_etc(id, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
    if (count < 1)
        return B_BAD_VALUE;
    std::shared_ptr<Semaphore> semaphore = Find(id);
    if (!semaphore)
        return B_BAD_SEM_ID;
    std::unique_lock<std::mutex> guard(semaphore->lock);
    auto ready = [&] { return semaphore->deleted || semaphore->count >= count; };
    bool timed = (flags & (B_RELATIVE_TIMEOUT | B_ABSOLUTE_TIMEOUT)) != 0;
    if (timed && timeout != B_INFINITE_TIMEOUT) {
        bigtime_t relative = (flags & B_ABSOLUTE_TIMEOUT) ? timeout - system_time() : timeout;
        if (relative <= 0 && !ready())
            return B_WOULD_BLOCK;
        semaphore->waiting++;
        bool got = semaphore->changed.wait_for(guard, std::chrono::microseconds(relative), ready);
        semaphore->waiting--;
        if (!got)
            return B_TIMED_OUT;
    } else {
        semaphore->waiting++;
        semaphore->changed.wait(guard, ready);
        semaphore->waiting--;
    }
    if (semaphore->deleted)
        return B_BAD_SEM_ID;
    semaphore->count -= count;
    return B_OK;
}

status_t release_sem(sem_id id)
{
    return release_sem_etc(id, 1, 0);
}

status_t release_sem_etc(sem_id id, int32 count, uint32)
{
    if (count < 1)
        return B_BAD_VALUE;
    std::shared_ptr<Semaphore> semaphore = Find(id);
    if (!semaphore)
        return B_BAD_SEM_ID;
    std::lock_guard<std::mutex> guard(semaphore->lock);
    semaphore->count += count;
    semaphore->changed.notify_all();
    return B_OK;
}

status_t get_sem_count(sem_id id, int32* threadCount)
{
    if (threadCount == nullptr)
        return B_BAD_VALUE;
    std::shared_ptr<Semaphore> semaphore = Find(id);
    if (!semaphore)
        return B_BAD_SEM_ID;
    std::lock_guard<std::mutex> guard(semaphore->lock);
    *threadCount = semaphore->count > 0 ? semaphore->count : -semaphore->waiting;
    return B_OK;
}
