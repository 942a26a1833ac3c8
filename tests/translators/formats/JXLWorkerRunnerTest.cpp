// libjxl's runner on the pixel workers: every value of a range once, each on a
// "thread" below the count given to init and never on two threads at once (so
// libjxl's per-thread storage is not shared), init's failure handed back, and a
// range that ends before it starts refused.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "ConversionWorkers.h"
#include "JXLWorkerRunner.h"

namespace {

// What a run saw: init's count, every value's calls, any thread id out of range
// or in use twice at once.
struct Calls {
    uint32_t start = 0;
    int initCalls = 0;
    size_t threads = 0;
    JxlParallelRetCode initResult = 0;
    std::unique_ptr<std::atomic<int>[]> valueCalls;
    std::unique_ptr<std::atomic<bool>[]> threadBusy;
    std::atomic<int> badThreadIds{0};
    std::atomic<int> sharedThreadIds{0};

    explicit Calls(uint32_t start, uint32_t end)
        : start(start),
          valueCalls(new std::atomic<int>[end - start + 1]()),
          threadBusy(new std::atomic<bool>[ConversionWorkers::kMostThreads + 1]())
    {
    }
};

JxlParallelRetCode init(void* opaque, size_t threads)
{
    Calls* calls = static_cast<Calls*>(opaque);
    calls->initCalls++;
    calls->threads = threads;
    return calls->initResult;
}

void run_value(void* opaque, uint32_t value, size_t thread)
{
    Calls* calls = static_cast<Calls*>(opaque);
    if (thread >= calls->threads || thread > (size_t)ConversionWorkers::kMostThreads) {
        calls->badThreadIds++;
        return;
    }
    if (calls->threadBusy[thread].exchange(true))
        calls->sharedThreadIds++;
    volatile uint64_t spin = 0;
    for (uint32_t i = 0; i < (value % 7) * 500; i++)
        spin = spin + i;
    calls->valueCalls[value - calls->start]++;
    calls->threadBusy[thread] = false;
}

TEST(JXLWorkerRunner, EveryValueRunsOnceOnAThreadOfItsOwn)
{
    const struct {
        uint32_t start;
        uint32_t end;
    } ranges[] = {{0, 0}, {5, 6}, {3, 40}, {0, 20000}, {UINT32_MAX - 300, UINT32_MAX}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(testing::Message() << range.start << ".." << range.end);
        Calls calls(range.start, range.end);
        ASSERT_EQ(run_on_conversion_workers(nullptr, &calls, init, run_value, range.start, range.end), 0);
        EXPECT_EQ(calls.initCalls, 1);
        EXPECT_GE(calls.threads, 1u);
        EXPECT_LE(calls.threads, (size_t)ConversionWorkers::Shared().Parallelism());
        int wrongCounts = 0;
        for (uint32_t i = 0; i < range.end - range.start; i++)
            wrongCounts += calls.valueCalls[i] != 1;
        EXPECT_EQ(wrongCounts, 0);
        EXPECT_EQ(calls.badThreadIds.load(), 0);
        EXPECT_EQ(calls.sharedThreadIds.load(), 0);
    }
}

TEST(JXLWorkerRunner, InitsFailureIsReturnedAndNothingRuns)
{
    Calls calls(0, 100);
    calls.initResult = 7;
    EXPECT_EQ(run_on_conversion_workers(nullptr, &calls, init, run_value, 0, 100), 7);
    int ran = 0;
    for (int i = 0; i < 100; i++)
        ran += calls.valueCalls[i];
    EXPECT_EQ(ran, 0);
}

TEST(JXLWorkerRunner, ARangeEndingBeforeItStartsIsRefused)
{
    Calls calls(0, 10);
    EXPECT_EQ(run_on_conversion_workers(nullptr, &calls, init, run_value, 10, 3), JXL_PARALLEL_RET_RUNNER_ERROR);
    EXPECT_EQ(calls.initCalls, 0);
}

}  // namespace
