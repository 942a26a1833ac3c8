// The conversion workers: every part of every job runs once, whether a worker or
// the caller takes it, with jobs started from several threads at once, and with
// jobs run from inside a part (as a decoder's part converts its rows).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ConversionWorkers.h"

namespace {

TEST(ConversionWorkers, StartedJobsRunEveryPartOnceByTheTimeTheyFinish)
{
    ConversionWorkers& workers = ConversionWorkers::Shared();
    const int kJobs = 40, kParts = 5;
    std::vector<std::atomic<int>> runs(kJobs * kParts);
    std::vector<ConversionWorkers::Ticket> tickets;
    for (int job = 0; job < kJobs; job++)
        tickets.push_back(workers.Start(kParts, [&runs, job](int part) { runs[job * kParts + part]++; }));
    // Finished out of order: the caller takes what no worker has taken yet.
    for (int job = kJobs - 1; job >= 0; job--) {
        workers.Finish(tickets[job]);
        for (int part = 0; part < kParts; part++)
            EXPECT_EQ(runs[job * kParts + part].load(), 1) << "job " << job << " part " << part;
    }
    workers.Finish(NULL);
}

TEST(ConversionWorkers, JobsFromManyThreadsAndFromInsidePartsAllComplete)
{
    ConversionWorkers& workers = ConversionWorkers::Shared();
    const int kThreads = 6, kRounds = 50, kParts = 8;
    std::atomic<int> innerRuns(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; round++) {
                ConversionWorkers::Ticket started = workers.Start(2, [&](int) { innerRuns++; });
                workers.Run(kParts, [&](int) { workers.Run(kParts, [&](int) { innerRuns++; }); });
                workers.Finish(started);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(innerRuns.load(), kThreads * kRounds * (2 + kParts * kParts));
}

}  // namespace
