/*
 * Checks that snooze and snooze_until wait at least as long as asked, that a negative delay
 * succeeds, and that an unknown time base is refused.
 */
#include <gtest/gtest.h>

#include "OS.h"

namespace {

TEST(TimeTest, SnoozeWaitsOnTheSystemClock)
{
    const bigtime_t start = system_time();
    EXPECT_GT(start, 0);
    EXPECT_EQ(B_OK, snooze(20000));
    const bigtime_t afterSnooze = system_time();
    EXPECT_GE(afterSnooze - start, 20000);

    EXPECT_EQ(B_OK, snooze_until(afterSnooze + 10000, B_SYSTEM_TIMEBASE));
    EXPECT_GE(system_time(), afterSnooze + 10000);
    EXPECT_EQ(B_OK, snooze(-5));
    EXPECT_EQ(B_BAD_VALUE, snooze_until(0, 99));
}

}  // namespace
