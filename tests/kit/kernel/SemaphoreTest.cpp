#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "KernelTestSupport.h"
#include "OS.h"

namespace {

// A failed query is recorded as a test failure but does not stop the test, which then sees 0.
int32 count_of(sem_id semaphore)
{
    int32 count = 0;
    EXPECT_EQ(B_OK, get_sem_count(semaphore, &count));
    return count;
}

TEST(SemaphoreTest, CountsUnits)
{
    const sem_id semaphore = create_sem(2, "units");
    ASSERT_GT(semaphore, 0);
    // The count goes from 2 to 1 here, to 4 with the three units released, and to 0 when four are
    // taken at once.
    EXPECT_EQ(B_OK, acquire_sem(semaphore));
    EXPECT_EQ(1, count_of(semaphore));
    EXPECT_EQ(B_OK, release_sem_etc(semaphore, 3, 0));
    EXPECT_EQ(B_OK, acquire_sem_etc(semaphore, 4, 0, 0));
    EXPECT_EQ(0, count_of(semaphore));
    EXPECT_EQ(B_BAD_VALUE, acquire_sem_etc(semaphore, 0, 0, 0));
    EXPECT_EQ(B_BAD_VALUE, release_sem_etc(semaphore, -1, 0));
    EXPECT_EQ(B_OK, delete_sem(semaphore));
    EXPECT_EQ(B_BAD_SEM_ID, delete_sem(semaphore));
    EXPECT_EQ(B_BAD_SEM_ID, acquire_sem(semaphore));
    EXPECT_EQ(B_BAD_SEM_ID, release_sem(semaphore));
    EXPECT_EQ(B_BAD_VALUE, create_sem(-1, "negative"));
}

TEST(SemaphoreTest, TimeoutsEndTheWait)
{
    const sem_id semaphore = create_sem(0, "timeouts");
    ASSERT_GT(semaphore, 0);
    // A relative timeout of 0 is a mere try and reports B_WOULD_BLOCK, not B_TIMED_OUT.
    EXPECT_EQ(B_WOULD_BLOCK, acquire_sem_etc(semaphore, 1, B_RELATIVE_TIMEOUT, 0));

    bigtime_t start = system_time();
    EXPECT_EQ(B_TIMED_OUT, acquire_sem_etc(semaphore, 1, B_RELATIVE_TIMEOUT, 30000));
    EXPECT_GE(system_time() - start, 30000);

    start = system_time();
    EXPECT_EQ(B_TIMED_OUT, acquire_sem_etc(semaphore, 1, B_ABSOLUTE_TIMEOUT, start + 30000));
    EXPECT_GE(system_time(), start + 30000);
    // A deadline already past still counts as a timeout when no unit is free.
    EXPECT_EQ(B_TIMED_OUT, acquire_sem_etc(semaphore, 1, B_ABSOLUTE_TIMEOUT, start - 1));

    // A waiter that gave up no longer holds a place in the queue.
    EXPECT_EQ(0, count_of(semaphore));
    // Were a timed-out request still queued, this unit would go to it and the try below would
    // fail.
    EXPECT_EQ(B_OK, release_sem(semaphore));
    EXPECT_EQ(B_OK, acquire_sem_etc(semaphore, 1, B_RELATIVE_TIMEOUT, 0));
    delete_sem(semaphore);
}

TEST(SemaphoreTest, ReleaseWakesWaitersInOrder)
{
    const sem_id semaphore = create_sem(0, "queue");
    ASSERT_GT(semaphore, 0);
    std::atomic<int> bigDone{0}, smallDone{0};
    std::thread big([&] {
        if (acquire_sem_etc(semaphore, 3, B_RELATIVE_TIMEOUT, kTestDeadline) == B_OK)
            bigDone = 1;
    });
    ASSERT_TRUE(test::WaitUntil([&] { return count_of(semaphore) == -3; }, kTestDeadline));
    std::thread small([&] {
        if (acquire_sem_etc(semaphore, 1, B_RELATIVE_TIMEOUT, kTestDeadline) == B_OK)
            smallDone = 1;
    });
    ASSERT_TRUE(test::WaitUntil([&] { return count_of(semaphore) == -4; }, kTestDeadline));

    // One unit is not enough for the first waiter, and the second waits behind it.
    EXPECT_EQ(B_OK, release_sem(semaphore));
    snooze(20000);
    EXPECT_EQ(0, bigDone.load());
    EXPECT_EQ(0, smallDone.load());
    EXPECT_EQ(B_OK, release_sem_etc(semaphore, 3, 0));
    big.join();
    small.join();
    EXPECT_EQ(1, bigDone.load());
    EXPECT_EQ(1, smallDone.load());
    EXPECT_EQ(0, count_of(semaphore));
    delete_sem(semaphore);
}

TEST(SemaphoreTest, DeletingWakesWaitersWithBadSemId)
{
    const sem_id semaphore = create_sem(0, "doomed");
    ASSERT_GT(semaphore, 0);
    std::atomic<status_t> first{B_OK}, second{B_OK};
    std::thread one([&] { first = acquire_sem(semaphore); });
    std::thread two([&] { second = acquire_sem_etc(semaphore, 2, B_RELATIVE_TIMEOUT, kTestDeadline); });
    ASSERT_TRUE(test::WaitUntil([&] { return count_of(semaphore) == -3; }, kTestDeadline));
    EXPECT_EQ(B_OK, delete_sem(semaphore));
    one.join();
    two.join();
    EXPECT_EQ(B_BAD_SEM_ID, first.load());
    EXPECT_EQ(B_BAD_SEM_ID, second.load());
}

}  // namespace
