#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Locker.h"
#include "OS.h"

TEST(Locker, IsRecursiveForItsOwner)
{
    BLocker lock("test");
    ASSERT_TRUE(lock.Lock());
    ASSERT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_EQ(lock.CountLocks(), 2);
    lock.Unlock();
    EXPECT_TRUE(lock.IsLocked());
    lock.Unlock();
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_EQ(lock.LockingThread(), -1);
}

TEST(Locker, OtherThreadsWaitOrTimeOut)
{
    BLocker lock;
    ASSERT_TRUE(lock.Lock());
    status_t timed = B_OK;
    bool sawLocked = true;
    std::thread other([&] {
        sawLocked = lock.IsLocked();
        timed = lock.LockWithTimeout(20000);
    });
    other.join();
    EXPECT_FALSE(sawLocked);  // IsLocked means "held by me"
    EXPECT_EQ(timed, B_TIMED_OUT);

    std::atomic<bool> got {false};
    std::thread waiter([&] {
        lock.Lock();
        got = true;
        lock.Unlock();
    });
    snooze(20000);
    EXPECT_FALSE(got.load());
    lock.Unlock();
    waiter.join();
    EXPECT_TRUE(got.load());
}

TEST(Locker, UnlockByAStrangerChangesNothing)
{
    BLocker lock;
    lock.Lock();
    std::thread stranger([&] { lock.Unlock(); });
    stranger.join();
    EXPECT_TRUE(lock.IsLocked());
    lock.Unlock();
}
