#include "PagePrefaulter.h"

#include <algorithm>
#include <system_error>

#include "OS.h"

namespace {

// The helpers take turns over pieces of this size.
const size_t kChunk = 2 << 20;
const size_t kHelpers = 2;
const size_t kPageSize = 4096;

// Makes the kernel map the page that holds `byte` for writing, leaving its contents
// as they are: an atomic add of zero is a write that a concurrent writer's bytes
// survive. The fault takes only the mapping's own lock. The writer's stores are
// plain ones, which the race detector would otherwise report.
__attribute__((no_sanitize("thread"))) void TouchForWriting(char* byte)
{
    __atomic_fetch_add(byte, 0, __ATOMIC_RELAXED);
}

}  // namespace

PagePrefaulter::PagePrefaulter(void* buffer, size_t length)
    : fBuffer(static_cast<char*>(buffer)), fLength(length), fBackward(false), fStarted(false), fStop(false)
{
}

PagePrefaulter::~PagePrefaulter()
{
    fStop = true;
    for (std::thread& helper : fHelpers)
        helper.join();
}

void PagePrefaulter::Start()
{
    StartAt(fBuffer);
}

void PagePrefaulter::StartAt(const void* firstWrite)
{
    if (fStarted || fBuffer == nullptr || fLength < kMinimumLength)
        return;
    fStarted = true;
    const char* first = static_cast<const char*>(firstWrite);
    fBackward = first > fBuffer + fLength / 2 && first < fBuffer + fLength;
    try {
        for (size_t i = 0; i < kHelpers; i++)
            fHelpers.emplace_back(&PagePrefaulter::Touch, this, i);
    } catch (const std::system_error&) {
        // Without helpers the pages are simply mapped as they are written.
    }
}

void PagePrefaulter::Touch(size_t firstChunk)
{
    rename_thread(find_thread(nullptr), "page prefault");
    size_t chunks = (fLength + kChunk - 1) / kChunk;
    for (size_t i = firstChunk; i < chunks && !fStop; i += kHelpers) {
        char* chunk = fBuffer + (fBackward ? chunks - 1 - i : i) * kChunk;
        char* chunkEnd = chunk + std::min(kChunk, size_t(fBuffer + fLength - chunk));
        // One byte a page is enough to have the page mapped.
        for (char* page = chunk; page < chunkEnd; page += kPageSize)
            TouchForWriting(page);
    }
}
