// The conversion workers: every part of every job runs once, whether a worker or
// the caller takes it, with jobs started from several threads at once, and with
// jobs run from inside a part (as a decoder's part converts its rows); an idle
// pool is its named workers, asleep, and nothing else.

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ConversionWorkers.h"

namespace {

struct Task {
    pid_t tid;
    std::string name;
    char state;
};

std::vector<Task> process_tasks()
{
    std::vector<Task> tasks;
    DIR* folder = opendir("/proc/self/task");
    if (folder == nullptr)
        return tasks;
    while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = std::string("/proc/self/task/") + entry->d_name;
        Task task = {atoi(entry->d_name), "", '?'};
        std::ifstream comm(path + "/comm");
        std::getline(comm, task.name);
        // The state follows the name in parentheses, which may hold anything.
        std::ifstream stat(path + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size())
            task.state = line[close + 2];
        tasks.push_back(task);
    }
    closedir(folder);
    return tasks;
}

// The threads a sanitizer's runtime starts with the process's first thread: there
// before any test, so that no test counts them.
const std::set<pid_t> kRuntimeThreads = [] {
    std::thread([] {}).join();
    std::set<pid_t> threads;
    for (const Task& task : process_tasks()) {
        if (task.tid != gettid())
            threads.insert(task.tid);
    }
    return threads;
}();

// What the process's threads other than the calling one and the runtime's are,
// "name state" each, sorted.
std::multiset<std::string> other_threads()
{
    std::multiset<std::string> others;
    for (const Task& task : process_tasks()) {
        if (task.tid != gettid() && kRuntimeThreads.count(task.tid) == 0)
            others.insert(task.name + " " + task.state);
    }
    return others;
}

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
    workers.Finish(nullptr);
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

TEST(ConversionWorkers, AnIdlePoolIsItsNamedWorkersAsleepAndNothingElse)
{
    ConversionWorkers& workers = ConversionWorkers::Shared();
    ASSERT_GE(workers.Parallelism(), 1);
    ASSERT_LE(workers.Parallelism(), ConversionWorkers::kMostThreads);
    ASSERT_LE(workers.Parallelism(), (int)sysconf(_SC_NPROCESSORS_ONLN));
    std::atomic<int> runs(0);
    for (int round = 0; round < 20; round++) {
        workers.Run(workers.Parallelism() * 4, [&](int) { runs++; });
        workers.Finish(workers.Start(3, [&](int) { runs++; }));
    }
    EXPECT_EQ(runs.load(), 20 * (workers.Parallelism() * 4 + 3));

    std::multiset<std::string> expected;
    for (int number = 1; number < workers.Parallelism(); number++)
        expected.insert(std::string(ConversionWorkers::kThreadName) + " " + std::to_string(number) + " S");
    // A worker names itself when it starts and sleeps once the queue is empty.
    std::multiset<std::string> seen;
    for (int wait = 0; wait < 500 && (seen = other_threads()) != expected; wait++)
        usleep(10000);
    EXPECT_EQ(seen, expected);
}

}  // namespace
