#include <gtest/gtest.h>

#include <thread>

#include "OS.h"

TEST(Semaphore, CountsAndTimesOut)
{
    sem_id sem = create_sem(1, "test");
    ASSERT_GT(sem, 0);
    EXPECT_EQ(acquire_sem(sem), B_OK);
    EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
    bigtime_t start = system_time();
    EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 20000), B_TIMED_OUT);
    EXPECT_GE(system_time() - start, 20000);
    EXPECT_EQ(release_sem_etc(sem, 2, 0), B_OK);
    int32 count = 0;
    EXPECT_EQ(get_sem_count(sem, &count), B_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(acquire_sem_etc(sem, 2, 0, 0), B_OK);
    EXPECT_EQ(delete_sem(sem), B_OK);
    EXPECT_EQ(acquire_sem(sem), B_BAD_SEM_ID);
}

TEST(Semaphore, DeletingWakesWaiters)
{
    sem_id sem = create_sem(0, "wake");
    status_t result = B_OK;
    std::thread waiter([&] { result = acquire_sem(sem); });
    snooze(20000);
    delete_sem(sem);
    waiter.join();
    EXPECT_EQ(result, B_BAD_SEM_ID);
}
