#include "ConversionWorkers.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <string>

// Its parts are taken by number; finishedParts counts those done.
struct ConversionWorkers::Job {
    std::function<void(int)> work;
    int parts;
    std::atomic<int> nextPart;
    std::atomic<int> finishedParts;
    bool waited;  // a caller sleeps in Finish; guarded by fLock
};

namespace {

// The processors this process may run on (taskset and container limits count),
// else those the system has online.
int usable_processors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return (int)std::thread::hardware_concurrency();
}

}  // namespace

// One for the process: it lives in the kit's lowest shared library, which the
// program and every add-on load once.
ConversionWorkers& ConversionWorkers::Shared()
{
    static ConversionWorkers workers;
    return workers;
}

ConversionWorkers::ConversionWorkers()
    : fParallelism(std::max(1, std::min(kMostThreads, usable_processors()))), fSleeping(0), fStopping(false)
{
}

ConversionWorkers::~ConversionWorkers()
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStopping = true;
    }
    fWake.notify_all();
    for (std::thread& thread : fThreads)
        thread.join();
}

void ConversionWorkers::StartWorkers()
{
    for (int i = 1; i < fParallelism; i++) {
        try {
            fThreads.emplace_back([this, i] { WorkerLoop(i); });
        } catch (...) {
            break;  // fewer workers; the callers do the rest
        }
    }
}

// The oldest job with a part left; the jobs whose parts are all taken leave the
// queue. Called with fLock held.
ConversionWorkers::Ticket ConversionWorkers::NextJob()
{
    while (!fQueue.empty() && fQueue.front()->nextPart.load() >= fQueue.front()->parts)
        fQueue.pop_front();
    return fQueue.empty() ? nullptr : fQueue.front();
}

// The next job for a worker, waiting for one; nullptr when the workers stop.
ConversionWorkers::Ticket ConversionWorkers::AwaitJob()
{
    std::unique_lock<std::mutex> lock(fLock);
    Ticket job;
    fSleeping++;
    fWake.wait(lock, [&] { return fStopping || (job = NextJob()) != nullptr; });
    fSleeping--;
    return fStopping ? nullptr : job;
}

// Takes parts of the job until there are none left. A part is only taken while
// the job's caller has not returned from Finish, so the work it points to is
// still there.
void ConversionWorkers::DoParts(Job* job)
{
    int done = 0;
    for (int part = job->nextPart++; part < job->parts; part = job->nextPart++) {
        job->work(part);
        done++;
    }
    if (done > 0 && job->finishedParts.fetch_add(done) + done == job->parts) {
        std::lock_guard<std::mutex> lock(fLock);
        if (job->waited)
            fDone.notify_all();
    }
}

void ConversionWorkers::WorkerLoop(int number)
{
    const std::string name = std::string(kThreadName) + " " + std::to_string(number);
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    for (;;) {
        Ticket job = AwaitJob();
        if (job == nullptr)
            return;
        DoParts(job.get());
    }
}

// Queues a job and wakes up to wake sleeping workers for it.
ConversionWorkers::Ticket ConversionWorkers::Queue(int parts, std::function<void(int)> work, int wake)
{
    Ticket job = std::make_shared<Job>();
    job->work = std::move(work);
    job->parts = std::max(parts, 0);
    job->nextPart = 0;
    job->finishedParts = 0;
    job->waited = false;
    if (fParallelism <= 1 || job->parts == 0)
        return job;  // Finish does it all
    int woken;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (fThreads.empty())
            StartWorkers();
        fQueue.push_back(job);
        // A worker that is awake takes the job before it sleeps again.
        int awake = (int)fThreads.size() - fSleeping;
        woken = std::min(wake - std::min(wake, awake), fSleeping);
    }
    for (int i = 0; i < woken; i++)
        fWake.notify_one();
    return job;
}

void ConversionWorkers::Run(int parts, const std::function<void(int)>& work)
{
    if (parts <= 1 || fParallelism <= 1) {
        for (int part = 0; part < parts; part++)
            work(part);
        return;
    }
    Finish(Queue(parts, work, parts - 1));
}

// Waking every worker a part could keep busy costs the decoder a call into the
// kernel for each, and puts them in its way on a loaded machine; one awake worker
// is enough to keep up with a decoder, and what it has not taken yet when the
// decoder comes to write the rows the decoder does itself.
ConversionWorkers::Ticket ConversionWorkers::Start(int parts, std::function<void(int)> work)
{
    return Queue(parts, std::move(work), 1);
}

void ConversionWorkers::Finish(const Ticket& job)
{
    if (job == nullptr)
        return;
    DoParts(job.get());
    std::unique_lock<std::mutex> lock(fLock);
    if (job->finishedParts.load() != job->parts) {
        job->waited = true;
        fDone.wait(lock, [&] { return job->finishedParts.load() == job->parts; });
    }
    // Without workers to take it out, the job may still be queued.
    auto queued = std::find(fQueue.begin(), fQueue.end(), job);
    if (queued != fQueue.end())
        fQueue.erase(queued);
    // The work's code may belong to an add-on: let go of it here, while the add-on
    // is surely loaded, not on whichever worker drops the job last.
    job->work = nullptr;
}
