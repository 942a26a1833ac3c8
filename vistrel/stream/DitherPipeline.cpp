/*
 * Keeps a queue of pixel writes that one writer thread fills and the Run thread empties, both
 * under fLock. Lend and Copy go through Queue, which wakes Run by fQueued; Run calls the step with
 * the lock released and signals fDone after each write, which is what Copy, WaitBeforeOverwriting
 * and Drain wait for. When no thread could be started, the step runs inside the caller's own call
 * and the queue stays empty.
 */
#include "DitherPipeline.h"

#include <system_error>

#include "OS.h"

DitherPipeline::DitherPipeline(Step step) : fStep(std::move(step))
{
    try {
        fThread = std::thread(&DitherPipeline::Run, this);
    } catch (const std::system_error&) {
        // Without a thread of its own every write is dithered as it is queued.
    }
}

DitherPipeline::~DitherPipeline()
{
    if (!fThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(fLock);
        fStopping = true;
    }
    fQueued.notify_one();
    fThread.join();
}

void DitherPipeline::Lend(const uint8* bytes, uint64 offset, uint64 length, bool jumped)
{
    Queue({bytes, {}, offset, length, jumped});
}

void DitherPipeline::Copy(const uint8* bytes, uint64 offset, uint64 length, bool jumped)
{
    if (!fThread.joinable()) {
        fStep(bytes, offset, length, jumped);
        return;
    }
    {
        std::unique_lock<std::mutex> hold(fLock);
        // A copy larger than kMostCopiedBytes can never meet the second condition, so it goes in
        // once the queue is empty instead of waiting forever.
        fDone.wait(hold, [this, length]() { return fWrites.empty() || fCopiedBytes + length <= kMostCopiedBytes; });
    }
    Write write{nullptr, std::vector<uint8>(bytes, bytes + length), offset, length, jumped};
    write.bytes = write.copy.data();
    Queue(std::move(write));
}

void DitherPipeline::Queue(Write write)
{
    if (!fThread.joinable()) {
        fStep(write.bytes, write.offset, write.length, write.jumped);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(fLock);
        fCopiedBytes += write.copy.size();
        fWrites.push_back(std::move(write));
    }
    fQueued.notify_one();
}

bool DitherPipeline::Overlaps(uint64 offset, uint64 length) const
{
    for (const Write& write : fWrites) {
        // Copies own their bytes and cannot be overwritten, so only lent writes count.
        if (write.copy.empty() && write.offset < offset + length && offset < write.offset + write.length)
            return true;
    }
    return false;
}

void DitherPipeline::WaitBeforeOverwriting(uint64 offset, uint64 length)
{
    std::unique_lock<std::mutex> hold(fLock);
    fDone.wait(hold, [this, offset, length]() { return !Overlaps(offset, length); });
}

void DitherPipeline::Drain()
{
    std::unique_lock<std::mutex> hold(fLock);
    fDone.wait(hold, [this]() { return fWrites.empty(); });
}

void DitherPipeline::Run()
{
    rename_thread(find_thread(nullptr), "dither");
    std::unique_lock<std::mutex> hold(fLock);
    for (;;) {
        fQueued.wait(hold, [this]() { return !fWrites.empty() || fStopping; });
        if (fWrites.empty())
            return;
        // The write stays at the front during the step, so Overlaps and Drain still see it;
        // push_back on a deque leaves this reference valid.
        Write& write = fWrites.front();
        hold.unlock();
        fStep(write.bytes, write.offset, write.length, write.jumped);
        hold.lock();
        fCopiedBytes -= write.copy.size();
        fWrites.pop_front();
        fDone.notify_all();
    }
}
