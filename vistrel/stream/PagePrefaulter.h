// PagePrefaulter: has the kernel map a fresh, large buffer's pages on helper threads
// while another thread fills it. A new bitmap's memory arrives as untouched pages that
// the kernel zeroes on first write; done ahead on other cores, the zeroing no longer
// holds up the thread that copies a picture in.
//
// The helpers only ask the kernel to populate the pages (MADV_POPULATE_WRITE), which
// never changes their contents, so the filling thread may write anywhere at any
// time. Small buffers, or a kernel without that request, get no helpers.
//
// The destructor stops the helpers and waits for them; destroy the prefaulter before
// the buffer is freed.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

class PagePrefaulter {
public:
    PagePrefaulter(void* buffer, size_t length);
    ~PagePrefaulter();

    PagePrefaulter(const PagePrefaulter&) = delete;
    PagePrefaulter& operator=(const PagePrefaulter&) = delete;

private:
    void Populate(size_t firstChunk);

    char* fBuffer;
    size_t fLength;
    std::atomic<bool> fStop;
    std::vector<std::thread> fHelpers;
};
