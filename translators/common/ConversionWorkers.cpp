#include "ConversionWorkers.h"

#include <algorithm>

namespace translators {

namespace {

// More threads than this gain little on conversions bound by memory bandwidth.
const int kMostThreads = 8;

}  // namespace

ConversionWorkers& ConversionWorkers::Shared()
{
    static ConversionWorkers workers;
    return workers;
}

ConversionWorkers::ConversionWorkers()
    : fParallelism(std::max(1, std::min(kMostThreads, (int)std::thread::hardware_concurrency()))),
      fGeneration(0),
      fStopping(false)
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
            fThreads.emplace_back([this] { WorkerLoop(); });
        } catch (...) {
            break;  // fewer workers; the caller does the rest
        }
    }
}

// Takes parts of the job until there are none left. A part is only taken while
// the job's caller waits for it, so the work it points to is still there.
void ConversionWorkers::DoParts(Job* job)
{
    int done = 0;
    for (int part = job->nextPart++; part < job->parts; part = job->nextPart++) {
        (*job->work)(part);
        done++;
    }
    if (done > 0) {
        std::lock_guard<std::mutex> lock(fLock);
        job->finishedParts += done;
        if (job->finishedParts == job->parts)
            fDone.notify_all();
    }
}

void ConversionWorkers::WorkerLoop()
{
    unsigned seen = 0;
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(fLock);
            fWake.wait(lock, [&] { return fStopping || (fJob != NULL && fGeneration != seen); });
            if (fStopping)
                return;
            job = fJob;
            seen = fGeneration;
        }
        DoParts(job.get());
    }
}

void ConversionWorkers::Run(int parts, const std::function<void(int)>& work)
{
    std::unique_lock<std::mutex> running(fJobLock, std::try_to_lock);
    if (!running.owns_lock() || parts <= 1 || fParallelism <= 1) {
        for (int part = 0; part < parts; part++)
            work(part);
        return;
    }
    std::shared_ptr<Job> job = std::make_shared<Job>();
    job->work = &work;
    job->parts = parts;
    job->nextPart = 0;
    job->finishedParts = 0;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (fThreads.empty())
            StartWorkers();
        fJob = job;
        fGeneration++;
    }
    fWake.notify_all();
    DoParts(job.get());
    std::unique_lock<std::mutex> lock(fLock);
    fDone.wait(lock, [&] { return job->finishedParts == job->parts; });
    fJob = NULL;
}

}  // namespace translators
