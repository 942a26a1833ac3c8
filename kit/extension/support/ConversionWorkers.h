// ConversionWorkers: the process's one pool of threads that share out pixel work
// which a decoder would otherwise do alone (colour conversion of a large picture,
// a JPEG XL decoder's groups). Every translator add-on and the program use this
// same pool, so the process keeps one set of idle workers however many formats
// it has opened.
//
// Run shares out the parts of a job and returns when all are done; the calling
// thread does parts too. Start queues a job and returns at once, so that a decoder
// decodes its next rows while a worker converts the last ones: it wakes one worker,
// which takes the parts in turn. Finish does the parts no worker has taken yet on
// the calling thread and returns when every part is done, so a busy machine never
// holds a caller up for much longer than doing its parts itself would. Jobs of
// several translations queue up and are taken in the order they came.
//
// The caller keeps what the parts work on until Finish returns, and finishes every
// ticket it starts: Finish lets go of the work on the caller's thread, so nothing of
// an add-on's code is left for a worker to run after the add-on is unloaded.
//
// The pool has one thread fewer than the processors the process may run on (at
// most kMostThreads in all): the caller of a job is the last. Its threads start
// with the first job that needs them, are named "pixel worker N", and stop when
// the process exits.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ConversionWorkers {
public:
    // More threads than this gain little on conversions bound by memory bandwidth.
    static constexpr int kMostThreads = 8;
    // The kernel name of the pool's threads, followed by each one's number.
    static constexpr const char* kThreadName = "pixel worker";

    struct Job;  // the workers' own
    // What Start gives and Finish takes.
    using Ticket = std::shared_ptr<Job>;

    static ConversionWorkers& Shared();
    ~ConversionWorkers();

    // How many parts a job can run at once, the calling thread included.
    int Parallelism() const { return fParallelism; }

    // Calls work(part) once for every part from 0 to parts - 1.
    void Run(int parts, const std::function<void(int)>& work);
    // The same, begun on a worker.
    Ticket Start(int parts, std::function<void(int)> work);
    // Does the parts still untaken, then waits for the rest. A nullptr ticket is done.
    void Finish(const Ticket& job);

private:
    ConversionWorkers();
    ConversionWorkers(const ConversionWorkers&) = delete;
    ConversionWorkers& operator=(const ConversionWorkers&) = delete;
    Ticket Queue(int parts, std::function<void(int)> work, int wake);
    void StartWorkers();
    void WorkerLoop(int number);
    Ticket NextJob();
    Ticket AwaitJob();
    void DoParts(Job* job);

    int fParallelism;
    std::mutex fLock;  // guards everything below
    std::condition_variable fWake;
    std::condition_variable fDone;
    std::vector<std::thread> fThreads;
    std::deque<Ticket> fQueue;  // jobs with parts not taken yet, oldest first
    int fSleeping;              // workers waiting on fWake
    bool fStopping;
};
