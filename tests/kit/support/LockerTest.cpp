/*
 * Checks a BLocker from the thread that holds it and from other threads: nested locking, the
 * holder it reports, timed waits, hand-over to a waiter and mutual exclusion. Single questions put
 * to a second thread go through a helper that joins before it returns, so their answers can be
 * read without further synchronisation. The last two tests start their own threads, because there
 * the threads have to overlap.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "Locker.h"
#include "OS.h"

namespace {

// Runs `body` on another thread and gives back what it returned.
template <class Body>
auto on_other_thread(Body body)
{
    // The result exists before the thread starts, so the body's return type must be
    // default-constructible and not void; a body with nothing to report returns 0.
    decltype(body()) result{};
    std::thread other([&] { result = body(); });
    other.join();
    return result;
}

TEST(LockerTest, IsRecursiveAndFreeAfterMatchingUnlocks)
{
    BLocker locker("recursive");
    EXPECT_STREQ("recursive", locker.Name());
    EXPECT_EQ(-1, locker.LockingThread());
    EXPECT_FALSE(locker.IsLocked());

    ASSERT_TRUE(locker.Lock());
    ASSERT_TRUE(locker.Lock());
    // A zero timeout succeeds because this thread already holds the lock; it nests like Lock and
    // brings the count to 3.
    ASSERT_EQ(B_OK, locker.LockWithTimeout(0));
    EXPECT_EQ(3, locker.CountLocks());
    EXPECT_TRUE(locker.IsLocked());
    EXPECT_EQ(find_thread(nullptr), locker.LockingThread());

    locker.Unlock();
    locker.Unlock();
    EXPECT_TRUE(locker.IsLocked());
    EXPECT_EQ(1, locker.CountLocks());
    locker.Unlock();
    EXPECT_FALSE(locker.IsLocked());
    EXPECT_EQ(0, locker.CountLocks());
    EXPECT_EQ(-1, locker.LockingThread());
}

TEST(LockerTest, OtherThreadSeesItHeldAndTimesOut)
{
    BLocker locker;
    ASSERT_TRUE(locker.Lock());
    const thread_id holder = find_thread(nullptr);

    const bool otherThinksItHoldsIt = on_other_thread([&] { return locker.IsLocked(); });
    EXPECT_FALSE(otherThinksItHoldsIt);
    const thread_id seenHolder = on_other_thread([&] { return locker.LockingThread(); });
    EXPECT_EQ(holder, seenHolder);

    // Taken before the other thread exists, so the measured time includes the whole wait of 50000
    // microseconds.
    const bigtime_t start = system_time();
    const status_t status = on_other_thread([&] { return locker.LockWithTimeout(50000); });
    EXPECT_EQ(B_TIMED_OUT, status);
    EXPECT_GE(system_time() - start, 50000);

    // An Unlock from a thread that does not hold the lock leaves it held.
    on_other_thread([&] {
        locker.Unlock();
        return 0;
    });
    EXPECT_TRUE(locker.IsLocked());
    EXPECT_EQ(1, locker.CountLocks());
    locker.Unlock();
}

TEST(LockerTest, WaiterGetsTheLockWhenReleased)
{
    BLocker locker;
    ASSERT_TRUE(locker.Lock());
    std::atomic<bool> waiting{false};
    status_t status = B_ERROR;
    thread_id owner = -1;
    std::thread other([&] {
        waiting = true;
        status = locker.LockWithTimeout(10000000);
        owner = locker.LockingThread();
        locker.Unlock();
    });
    while (!waiting)
        snooze(1000);
    // The flag is set just before the timed lock, so it does not prove that the thread is blocked
    // yet; the pause makes that likely. The checks hold either way.
    snooze(20000);
    locker.Unlock();
    other.join();
    EXPECT_EQ(B_OK, status);
    EXPECT_NE(find_thread(nullptr), owner);
    EXPECT_FALSE(locker.IsLocked());
    EXPECT_EQ(-1, locker.LockingThread());
}

TEST(LockerTest, KeepsThreadsOutOfEachOther)
{
    BLocker locker;
    int counter = 0;  // deliberately unprotected but by the locker
    auto work = [&] {
        for (int i = 0; i < 20000; i++) {
            BAutolock autolock(locker);
            ASSERT_TRUE(autolock.IsLocked());
            counter++;
        }
    };
    // Three threads adding 20000 each make 60000; one lost update would leave the counter short.
    std::thread first(work), second(work), third(work);
    first.join();
    second.join();
    third.join();
    EXPECT_EQ(60000, counter);
}

}  // namespace
