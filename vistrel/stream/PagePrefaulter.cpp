#include "PagePrefaulter.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace {

// Buffers below this are filled faster than helpers could start.
const size_t kMinimumLength = 8 << 20;
// One huge page a request; the helpers take turns, front to back.
const size_t kChunk = 2 << 20;
const size_t kHelpers = 2;

}  // namespace

PagePrefaulter::PagePrefaulter(void* buffer, size_t length)
    : fBuffer(static_cast<char*>(buffer)), fLength(length), fStop(false)
{
#ifdef MADV_POPULATE_WRITE
    if (buffer == NULL || length < kMinimumLength)
        return;
    try {
        for (size_t i = 0; i < kHelpers; i++)
            fHelpers.emplace_back(&PagePrefaulter::Populate, this, i);
    } catch (const std::system_error&) {
        // Without helpers the pages are simply mapped as they are written.
    }
#endif
}

PagePrefaulter::~PagePrefaulter()
{
    fStop = true;
    for (std::thread& helper : fHelpers)
        helper.join();
}

void PagePrefaulter::Populate(size_t firstChunk)
{
#ifdef MADV_POPULATE_WRITE
    // madvise wants a page-aligned start; the first partial page is left to the writer.
    const size_t pageSize = 4096;
    char* start = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(fBuffer) + pageSize - 1) & ~(pageSize - 1));
    char* end = fBuffer + fLength;
    for (char* chunk = start + firstChunk * kChunk; chunk < end && !fStop; chunk += kHelpers * kChunk) {
        size_t length = std::min(kChunk, size_t(end - chunk));
        if (madvise(chunk, length, MADV_POPULATE_WRITE) != 0)
            return;
    }
#else
    (void)firstChunk;
#endif
}
