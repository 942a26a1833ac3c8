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
      fWork(NULL),
      fParts(0),
      fNextPart(0),
      fFinishedParts(0),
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

// Takes parts of the current job until there are none left.
void ConversionWorkers::DoParts()
{
    int done = 0;
    for (int part = fNextPart++; part < fParts; part = fNextPart++) {
        (*fWork)(part);
        done++;
    }
    if (done > 0) {
        std::lock_guard<std::mutex> lock(fLock);
        fFinishedParts += done;
        if (fFinishedParts == fParts)
            fDone.notify_all();
    }
}

void ConversionWorkers::WorkerLoop()
{
    unsigned seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(fLock);
            fWake.wait(lock, [&] { return fStopping || fGeneration != seen; });
            if (fStopping)
                return;
            seen = fGeneration;
        }
        DoParts();
    }
}

void ConversionWorkers::Run(int parts, const std::function<void(int)>& work)
{
    std::unique_lock<std::mutex> job(fJobLock, std::try_to_lock);
    if (!job.owns_lock() || parts <= 1) {
        for (int part = 0; part < parts; part++)
            work(part);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (fThreads.empty())
            StartWorkers();
        fWork = &work;
        fParts = parts;
        fNextPart = 0;
        fFinishedParts = 0;
        fGeneration++;
    }
    fWake.notify_all();
    DoParts();
    std::unique_lock<std::mutex> lock(fLock);
    fDone.wait(lock, [&] { return fFinishedParts == fParts; });
    fWork = NULL;
    fParts = 0;
}

}  // namespace translators
