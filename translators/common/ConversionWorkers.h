// ConversionWorkers: a few threads that share out pixel work which a decoder would
// otherwise do alone between two batches of rows (colour conversion of a large
// picture). Run hands out the parts of one job and returns when all are done; the
// calling thread does parts too. One job runs at a time: a caller that finds the
// workers busy with another translation's job does its parts itself.
//
// The workers start with the first job and stop when the add-on is unloaded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace translators {

class ConversionWorkers {
public:
    static ConversionWorkers& Shared();
    ~ConversionWorkers();

    // How many parts a job can run at once, the calling thread included.
    int Parallelism() const { return fParallelism; }
    // Calls work(part) once for every part from 0 to parts - 1.
    void Run(int parts, const std::function<void(int)>& work);

private:
    // One job: its parts are taken by number; finished counts those done.
    struct Job {
        const std::function<void(int)>* work;
        int parts;
        std::atomic<int> nextPart;
        int finishedParts;
    };

    ConversionWorkers();
    void StartWorkers();
    void WorkerLoop();
    void DoParts(Job* job);

    int fParallelism;
    std::mutex fJobLock;          // held by the caller whose job runs
    std::mutex fLock;             // guards everything below and the jobs' finishedParts
    std::condition_variable fWake;
    std::condition_variable fDone;
    std::vector<std::thread> fThreads;
    std::shared_ptr<Job> fJob;    // the job running, or NULL
    unsigned fGeneration;         // of fJob: one more for every job
    bool fStopping;
};

}  // namespace translators
