// Kernel services: threads, semaphores and time. Threads are POSIX threads with
// the platform's interface; a thread's id is its Linux tid and its name is
// visible to ps and gdb (cut to the 15 characters Linux keeps). A spawned thread
// waits until resume_thread (or wait_for_thread, which starts it). Threads not
// spawned here (the main thread, a library's threads) are known by their tid
// and kernel name to find_thread, get_thread_info, rename_thread and
// set_thread_priority. A spawned thread that nobody waits for cleans up after
// itself when it ends; its return value is kept for a later wait_for_thread
// until a few hundred more threads have ended. Priorities below
// B_NORMAL_PRIORITY make the thread nicer; higher ones are only recorded.
#pragma once

#include "SupportDefs.h"

typedef int32 (*thread_func)(void* data);

enum {
    B_LOW_PRIORITY = 5,
    B_NORMAL_PRIORITY = 10,
    B_DISPLAY_PRIORITY = 15,
    B_URGENT_DISPLAY_PRIORITY = 20,
    B_REAL_TIME_DISPLAY_PRIORITY = 100,
    B_URGENT_PRIORITY = 110,
    B_REAL_TIME_PRIORITY = 120
};

typedef enum {
    B_THREAD_RUNNING = 1,
    B_THREAD_READY,
    B_THREAD_RECEIVING,
    B_THREAD_ASLEEP,
    B_THREAD_SUSPENDED,
    B_THREAD_WAITING
} thread_state;

typedef struct {
    thread_id thread;
    team_id team;
    char name[B_OS_NAME_LENGTH];
    thread_state state;
    int32 priority;
    sem_id sem;
    bigtime_t user_time;
    bigtime_t kernel_time;
    void* stack_base;
    void* stack_end;
} thread_info;

// Returns the new thread's id (positive) or a negative error.
thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
// Waits for the thread to end and gives its return value. B_NOT_ALLOWED for the
// calling thread and for threads not spawned here.
status_t wait_for_thread(thread_id thread, status_t* returnValue);
status_t rename_thread(thread_id thread, const char* newName);
// Returns the previous priority, or a negative error.
status_t set_thread_priority(thread_id thread, int32 newPriority);
void exit_thread(status_t status);
// nullptr names the calling thread; otherwise the thread of that name in this team.
thread_id find_thread(const char* name);
status_t get_thread_info(thread_id id, thread_info* info);
// Ends a spawned thread that has not started to run (B_NOT_ALLOWED once it
// runs: it could be holding locks), or the calling thread.
status_t kill_thread(thread_id thread);

status_t snooze(bigtime_t microseconds);
status_t snooze_until(bigtime_t time, int timeBase);
bigtime_t system_time();  // microseconds since boot, monotonic

enum { B_SYSTEM_TIMEBASE = 0 };

// Semaphores.
enum {
    B_CAN_INTERRUPT = 0x01,
    B_CHECK_PERMISSION = 0x04,
    B_TIMEOUT = 0x08,
    B_RELATIVE_TIMEOUT = 0x08,
    B_ABSOLUTE_TIMEOUT = 0x10,
    B_DO_NOT_RESCHEDULE = 0x02
};

// Waiters are served in the order they came. acquire_sem_etc with
// B_RELATIVE_TIMEOUT and a timeout of 0 only tests (B_WOULD_BLOCK); a timeout
// that passes gives B_TIMED_OUT; delete_sem wakes every waiter with
// B_BAD_SEM_ID. get_sem_count is negative by the units awaited.
sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id id);
status_t acquire_sem(sem_id id);
status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id id);
status_t release_sem_etc(sem_id id, int32 count, uint32 flags);
status_t get_sem_count(sem_id id, int32* threadCount);

team_id current_team();
