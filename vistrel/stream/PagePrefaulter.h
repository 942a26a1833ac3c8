// PagePrefaulter: has the kernel map a fresh, large buffer's pages on helper threads
// while another thread fills it. A new bitmap's memory arrives as untouched pages that
// the kernel zeroes on first write; done ahead on other cores, the zeroing no longer
// holds up the thread that copies a picture in.
//
// The helpers touch one byte a page with an atomic add of zero, which never changes
// the contents, so the filling thread may write anywhere at any time. They do not ask
// the kernel to populate the range: that request holds the address space's lock
// throughout, and every mmap or madvise elsewhere in the program (a window's first
// paint allocating its backing store) would wait for it. Small buffers get no
// helpers.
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
