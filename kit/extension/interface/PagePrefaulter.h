// PagePrefaulter: has the system map a fresh, large buffer's pages on helper threads
// while another thread fills it. A new bitmap's memory arrives as untouched pages
// that the kernel zeroes on first write; done ahead on other cores, the zeroing no
// longer holds up the thread that copies or decodes a picture into it.
//
// The helpers touch one byte a page with an atomic add of zero, which never changes
// the contents, so the filling thread may write anywhere at any time. They do not
// ask the kernel to populate the range: such a request holds the address space's
// lock while it runs, and every mmap or madvise elsewhere in the program (a window's
// first paint allocating its backing store) would wait for it. Buffers under
// kMinimumLength get no helpers.
//
// The helpers start with Start (front to back) or StartAt (the way the rows will
// come: from the end when the first write lands in the buffer's second half, as a
// picture stored bottom up does). The destructor stops them and waits for them:
// destroy the prefaulter before the buffer is freed.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

class PagePrefaulter {
public:
    static constexpr size_t kMinimumLength = 8 << 20;

    PagePrefaulter(void* buffer, size_t length);
    ~PagePrefaulter();

    void Start();
    void StartAt(const void* firstWrite);

    PagePrefaulter(const PagePrefaulter&) = delete;
    PagePrefaulter& operator=(const PagePrefaulter&) = delete;

private:
    void Touch(size_t firstChunk);

    char* fBuffer;
    size_t fLength;
    bool fBackward;
    bool fStarted;
    std::atomic<bool> fStop;
    std::vector<std::thread> fHelpers;
};
