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
    ConversionWorkers();
    void StartWorkers();
    void WorkerLoop();
    void DoParts();

    int fParallelism;
    std::mutex fJobLock;          // held by the caller whose job runs
    std::mutex fLock;             // guards everything below
    std::condition_variable fWake;
    std::condition_variable fDone;
    std::vector<std::thread> fThreads;
    const std::function<void(int)>* fWork;
    int fParts;
    std::atomic<int> fNextPart;
    int fFinishedParts;
    unsigned fGeneration;
    bool fStopping;
};

}  // namespace translators
