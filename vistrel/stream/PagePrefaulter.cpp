#include "PagePrefaulter.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace {

// Buffers below this are filled faster than helpers could start.
const size_t kMinimumLength = 8 << 20;
// The helpers take turns over pieces of this size, front to back.
const size_t kChunk = 2 << 20;
const size_t kHelpers = 2;
const size_t kPageSize = 4096;

// Makes the kernel map the page that holds `byte` for writing, leaving its contents
// as they are: an atomic add of zero is a write that a concurrent writer's bytes
// survive. The fault takes only the mapping's own lock, unlike a populate request,
// which holds the whole address space's lock and so stalls every mmap and madvise
// of the program while it runs. The writer's stores are plain ones, which the race
// detector would otherwise report.
__attribute__((no_sanitize("thread"))) void TouchForWriting(char* byte)
{
    __atomic_fetch_add(byte, 0, __ATOMIC_RELAXED);
}

}  // namespace

PagePrefaulter::PagePrefaulter(void* buffer, size_t length)
    : fBuffer(static_cast<char*>(buffer)), fLength(length), fStop(false)
{
    if (buffer == NULL || length < kMinimumLength)
        return;
    try {
        for (size_t i = 0; i < kHelpers; i++)
            fHelpers.emplace_back(&PagePrefaulter::Populate, this, i);
    } catch (const std::system_error&) {
        // Without helpers the pages are simply mapped as they are written.
    }
}

PagePrefaulter::~PagePrefaulter()
{
    fStop = true;
    for (std::thread& helper : fHelpers)
        helper.join();
}

void PagePrefaulter::Populate(size_t firstChunk)
{
    char* end = fBuffer + fLength;
    for (char* chunk = fBuffer + firstChunk * kChunk; chunk < end && !fStop; chunk += kHelpers * kChunk) {
        char* chunkEnd = chunk + std::min(kChunk, size_t(end - chunk));
        // One byte a page is enough to have the page mapped.
        for (char* page = chunk; page < chunkEnd; page += kPageSize)
            TouchForWriting(page);
    }
}
