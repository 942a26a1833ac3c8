#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "KernelTestSupport.h"
#include "OS.h"

namespace {

std::atomic<int> sRuns{0};

// The value is read when the thread runs, not when it is spawned, so the caller's variable has to
// live until the thread has ended. Null data gives 0.
int32 count_run(void* data)
{
    sRuns++;
    return data ? *static_cast<int32*>(data) : 0;
}

int32 wait_for_flag(void* data)
{
    auto* flag = static_cast<std::atomic<bool>*>(data);
    test::WaitUntil([flag] { return flag->load(); }, kTestDeadline);
    return 5;
}

int32 exit_early(void*)
{
    // Ends the thread at this point; a result of 1 instead of 77 would show that the call had
    // returned.
    exit_thread(77);
    return 1;
}

TEST(ThreadTest, SpawnedThreadWaitsForResume)
{
    sRuns = 0;
    int32 value = 1234;
    const thread_id thread = spawn_thread(count_run, "suspended one", B_NORMAL_PRIORITY, &value);
    ASSERT_GT(thread, 0);
    // Long enough for a thread started by mistake to raise the counter.
    snooze(30000);
    EXPECT_EQ(0, sRuns.load());

    thread_info info;
    ASSERT_EQ(B_OK, get_thread_info(thread, &info));
    EXPECT_EQ(B_THREAD_SUSPENDED, info.state);
    EXPECT_STREQ("suspended one", info.name);
    EXPECT_EQ(getpid(), info.team);
    EXPECT_EQ(B_NORMAL_PRIORITY, info.priority);

    ASSERT_EQ(B_OK, resume_thread(thread));
    status_t result = 0;
    // Waiting first makes sure the function has finished before the counter is read.
    ASSERT_EQ(B_OK, wait_for_thread(thread, &result));
    EXPECT_EQ(1234, result);
    EXPECT_EQ(1, sRuns.load());
}

TEST(ThreadTest, IdIsTheLinuxTidAndNameIsVisibleToTheSystem)
{
    std::atomic<bool> release{false};
    const char* longName = "a rather long thread name";
    const thread_id thread = spawn_thread(wait_for_flag, longName, B_NORMAL_PRIORITY, &release);
    ASSERT_GT(thread, 0);
    EXPECT_EQ(std::string(longName, 15), kernel_name_of(thread));
    EXPECT_EQ(thread, find_thread(longName));

    ASSERT_EQ(B_OK, resume_thread(thread));
    EXPECT_EQ(B_BAD_THREAD_STATE, resume_thread(thread));
    ASSERT_EQ(B_OK, rename_thread(thread, "renamed"));
    EXPECT_EQ("renamed", kernel_name_of(thread));
    EXPECT_EQ(thread, find_thread("renamed"));
    EXPECT_EQ(B_NAME_NOT_FOUND, find_thread(longName));

    release = true;
    status_t result = 0;
    ASSERT_EQ(B_OK, wait_for_thread(thread, &result));
    EXPECT_EQ(5, result);
    EXPECT_EQ(B_NAME_NOT_FOUND, find_thread("renamed"));
    thread_info info;
    EXPECT_EQ(B_BAD_THREAD_ID, get_thread_info(thread, &info));
}

// Linux keeps 15 bytes of a name and the kit 31: each cut falls between two
// characters, so neither name ends in half a character.
TEST(ThreadTest, NamesAreCutBetweenCharacters)
{
    struct Case {
        const char* name;
        const char* kernelName;
        const char* kitName;
    };
    const Case cases[] = {
        {"fits", "fits", "fits"},
        {"exactly fifteen", "exactly fifteen", "exactly fifteen"},
        {"w>Stra\u00dfe in K\u00f6ln", "w>Stra\u00dfe in K", "w>Stra\u00dfe in K\u00f6ln"},
        {"w>\U0001F642\U0001F642\U0001F642\U0001F642", "w>\U0001F642\U0001F642\U0001F642",
         "w>\U0001F642\U0001F642\U0001F642\U0001F642"},
        {"\u65e5\u672c\u8a9e\u306e\u5199\u771f\u3067\u3059", "\u65e5\u672c\u8a9e\u306e\u5199",
         "\u65e5\u672c\u8a9e\u306e\u5199\u771f\u3067\u3059"},
        {"w>a picture, named at length, \u00e9t\u00e9.jpg", "w>a picture, na", "w>a picture, named at length, "},
    };
    std::atomic<bool> release{false};
    const thread_id thread = spawn_thread(wait_for_flag, "cut", B_NORMAL_PRIORITY, &release);
    ASSERT_GT(thread, 0);
    ASSERT_EQ(B_OK, resume_thread(thread));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(B_OK, rename_thread(thread, c.name));
        EXPECT_EQ(c.kernelName, kernel_name_of(thread));
        thread_info info;
        ASSERT_EQ(B_OK, get_thread_info(thread, &info));
        EXPECT_STREQ(c.kitName, info.name);

        // A thread that renames itself goes through another call.
        std::string ownName;
        std::thread itself([&] {
            if (rename_thread(find_thread(nullptr), c.name) == B_OK)
                ownName = kernel_name_of(find_thread(nullptr));
        });
        itself.join();
        EXPECT_EQ(c.kernelName, ownName);
    }
    release = true;
    EXPECT_EQ(B_OK, wait_for_thread(thread, nullptr));
}

TEST(ThreadTest, ReturnValueOutlivesTheThread)
{
    const thread_id early = spawn_thread(exit_early, "exits early", B_NORMAL_PRIORITY, nullptr);
    int32 value = 9;
    const thread_id quick = spawn_thread(count_run, "quick", B_NORMAL_PRIORITY, &value);
    ASSERT_GT(early, 0);
    ASSERT_GT(quick, 0);
    ASSERT_EQ(B_OK, resume_thread(early));
    ASSERT_EQ(B_OK, resume_thread(quick));
    // Both end before anyone waits for them.
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            thread_info info;
            return get_thread_info(early, &info) != B_OK && get_thread_info(quick, &info) != B_OK;
        },
        kTestDeadline));

    status_t result = 0;
    EXPECT_EQ(B_OK, wait_for_thread(early, &result));
    EXPECT_EQ(77, result);
    EXPECT_EQ(B_OK, wait_for_thread(quick, &result));
    EXPECT_EQ(9, result);
}

TEST(ThreadTest, SeveralWaitersAllGetTheValue)
{
    std::atomic<bool> release{false};
    const thread_id thread = spawn_thread(wait_for_flag, "waited on", B_NORMAL_PRIORITY, &release);
    ASSERT_GT(thread, 0);
    ASSERT_EQ(B_OK, resume_thread(thread));
    status_t results[3] = {0, 0, 0};
    status_t statuses[3] = {B_ERROR, B_ERROR, B_ERROR};
    std::thread waiters[3];
    for (int i = 0; i < 3; i++)
        waiters[i] = std::thread([&, i] { statuses[i] = wait_for_thread(thread, &results[i]); });
    snooze(20000);
    release = true;
    for (int i = 0; i < 3; i++) {
        waiters[i].join();
        EXPECT_EQ(B_OK, statuses[i]);
        EXPECT_EQ(5, results[i]);
    }
}

TEST(ThreadTest, WaitingStartsASuspendedThread)
{
    int32 value = 3;
    const thread_id thread = spawn_thread(count_run, "never resumed", B_LOW_PRIORITY, &value);
    ASSERT_GT(thread, 0);
    status_t result = 0;
    // The thread was never resumed, so the wait itself has to start it or it would never return.
    EXPECT_EQ(B_OK, wait_for_thread(thread, &result));
    EXPECT_EQ(3, result);
}

TEST(ThreadTest, ThreadsNobodyWaitsForDoNotLinger)
{
    // An ended thread that is neither joined nor detached keeps its stack
    // mapped; a hundred of them would hold hundreds of megabytes.
    constexpr int kThreads = 100;
    const int64 memoryBefore = virtual_memory_kb();
    for (int i = 0; i < kThreads; i++) {
        const thread_id thread = spawn_thread(count_run, "fire and forget", B_NORMAL_PRIORITY, nullptr);
        ASSERT_GT(thread, 0);
        ASSERT_EQ(B_OK, resume_thread(thread));
        ASSERT_TRUE(test::WaitUntil(
            [thread] {
                thread_info info;
                return get_thread_info(thread, &info) == B_BAD_THREAD_ID;
            },
            kTestDeadline));
    }
    EXPECT_LT(virtual_memory_kb() - memoryBefore, 100 * 1024);
}

TEST(ThreadTest, CallingThreadIsKnownEvenWhenNotSpawned)
{
    const thread_id mainThread = find_thread(nullptr);
    EXPECT_EQ((thread_id)syscall(SYS_gettid), mainThread);
    EXPECT_EQ(B_NOT_ALLOWED, wait_for_thread(mainThread, nullptr));

    thread_id seen = -1;
    thread_info info{};
    status_t status = B_ERROR;
    std::thread plain([&] {
        pthread_setname_np(pthread_self(), "plain worker");
        seen = find_thread(nullptr);
        status = get_thread_info(seen, &info);
    });
    plain.join();
    EXPECT_NE(mainThread, seen);
    ASSERT_EQ(B_OK, status);
    EXPECT_EQ(seen, info.thread);
    EXPECT_EQ(current_team(), info.team);
    EXPECT_STREQ("plain worker", info.name);

    ASSERT_EQ(B_OK, get_thread_info(mainThread, &info));
    EXPECT_EQ(getpid(), info.team);
    EXPECT_EQ(mainThread, find_thread(info.name));
}

TEST(ThreadTest, PriorityIsRecordedAndReturned)
{
    std::atomic<bool> release{false};
    const thread_id thread = spawn_thread(wait_for_flag, "prioritised", B_DISPLAY_PRIORITY, &release);
    ASSERT_GT(thread, 0);
    EXPECT_EQ(B_DISPLAY_PRIORITY, set_thread_priority(thread, B_LOW_PRIORITY));
    thread_info info;
    ASSERT_EQ(B_OK, get_thread_info(thread, &info));
    EXPECT_EQ(B_LOW_PRIORITY, info.priority);
    EXPECT_EQ(B_BAD_VALUE, set_thread_priority(thread, 0));
    release = true;
    EXPECT_EQ(B_OK, wait_for_thread(thread, nullptr));
}

TEST(ThreadTest, KillEndsAThreadThatNeverRan)
{
    sRuns = 0;
    const thread_id thread = spawn_thread(count_run, "killed", B_NORMAL_PRIORITY, nullptr);
    ASSERT_GT(thread, 0);
    EXPECT_EQ(B_OK, kill_thread(thread));
    EXPECT_NE(B_OK, resume_thread(thread));
    // A killed thread can still be waited for, and the counter at 0 proves that its function never
    // ran.
    EXPECT_EQ(B_OK, wait_for_thread(thread, nullptr));
    EXPECT_EQ(0, sRuns.load());
}

TEST(ThreadTest, UnknownThreadsAreRefused)
{
    // Positive, so well formed, but far above the largest thread id Linux hands out.
    const thread_id nobody = 0x7FFFFFF0;
    thread_info info;
    EXPECT_EQ(B_BAD_THREAD_ID, resume_thread(nobody));
    EXPECT_EQ(B_BAD_THREAD_ID, wait_for_thread(nobody, nullptr));
    EXPECT_EQ(B_BAD_THREAD_ID, get_thread_info(nobody, &info));
    EXPECT_EQ(B_BAD_THREAD_ID, set_thread_priority(nobody, B_NORMAL_PRIORITY));
    EXPECT_EQ(B_BAD_THREAD_ID, kill_thread(nobody));
    EXPECT_EQ(B_BAD_VALUE, spawn_thread(nullptr, "no function", B_NORMAL_PRIORITY, nullptr));
    EXPECT_EQ(B_NAME_NOT_FOUND, find_thread("no thread has this name"));
}

}  // namespace
