// DitherPipeline: runs a loading stream's dithering on a thread of its own, so that
// the rows a decoder has written are dithered while it decodes the next ones.
//
// The stream queues each write's pixel bytes in the order they were written, and
// the thread hands them to the stream's dither step in that same order, one at a
// time: error diffusion carries from row to row, so the dithered bytes are those of
// dithering each write as it comes. A write either lends its bytes (they stay where
// they are, in the stream's copy of the written pixels, until the thread is done
// with them: Lend's caller first waits, with WaitBeforeOverwriting, for the thread
// to finish with bytes it is about to write over) or has them copied; copies wait
// while too many bytes are queued.
//
// Threads: Queue, WaitBeforeOverwriting, Drain and the destructor run on the thread
// that writes (the translation's); the step runs on the pipeline's thread, or on the
// caller's when no thread could be started. The destructor drains.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "SupportDefs.h"

class DitherPipeline {
public:
    // The step dithers `length` bytes that were written at `offset` of the pixels;
    // `jumped` says the writer moved elsewhere since the last step.
    using Step = std::function<void(const uint8* bytes, uint64 offset, uint64 length, bool jumped)>;

    // Copied bytes that may wait in the queue before the writer waits.
    static constexpr size_t kMostCopiedBytes = 4 << 20;

    explicit DitherPipeline(Step step);
    ~DitherPipeline();

    // Queues bytes that stay valid where they are until the step is done with them.
    void Lend(const uint8* bytes, uint64 offset, uint64 length, bool jumped);
    // Queues a copy of the bytes.
    void Copy(const uint8* bytes, uint64 offset, uint64 length, bool jumped);
    // Waits until no lent bytes at [offset, offset + length) are waiting or in use.
    void WaitBeforeOverwriting(uint64 offset, uint64 length);
    // Waits until every queued write has been dithered.
    void Drain();

    DitherPipeline(const DitherPipeline&) = delete;
    DitherPipeline& operator=(const DitherPipeline&) = delete;

private:
    struct Write {
        const uint8* bytes;
        std::vector<uint8> copy;  // the bytes, when they were copied
        uint64 offset;
        uint64 length;
        bool jumped;
    };

    void Queue(Write write);
    bool Overlaps(uint64 offset, uint64 length) const;
    void Run();

    Step fStep;
    std::mutex fLock;  // guards everything below
    std::condition_variable fQueued;
    std::condition_variable fDone;
    std::deque<Write> fWrites;  // the front one is being dithered while fBusy
    size_t fCopiedBytes = 0;
    bool fStopping = false;
    std::thread fThread;  // not joinable: the steps run on the caller's thread
};
