#include "RowRing.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

RowRing::RowRing() : fFile(-1), fBase(nullptr), fSize(0), fWindow(0) {}

RowRing::~RowRing()
{
    Unmap();
}

void RowRing::Unmap()
{
    if (fBase != nullptr)
        munmap(fBase, fSize);
    if (fFile >= 0)
        close(fFile);
    fBase = nullptr;
    fFile = -1;
    fSize = fWindow = 0;
}

status_t RowRing::Map(size_t pictureBytes, size_t windowBytes)
{
    Unmap();
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    // A picture smaller than the window needs no more than its own pages: filling
    // the whole window would cost a small picture far more than decoding it.
    windowBytes = std::min(windowBytes, pictureBytes);
    if (windowBytes > SIZE_MAX - page)
        return B_BAD_VALUE;
    size_t window = (windowBytes + page - 1) / page * page;
    size_t slots = (pictureBytes + window - 1) / window;
    if (pictureBytes == 0 || window == 0 || slots > SIZE_MAX / window)
        return B_BAD_VALUE;
    fFile = memfd_create("vistrel-rows", MFD_CLOEXEC);
    if (fFile < 0 || ftruncate(fFile, (off_t)window) != 0) {
        Unmap();
        return B_NO_MEMORY;
    }
    // Reserve the whole range first so that the windows go side by side.
    size_t size = slots * window;
    void* range = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) {
        Unmap();
        return B_NO_MEMORY;
    }
    fBase = (uint8*)range;
    fSize = size;
    fWindow = window;
    // Each window's page table is filled at once: meeting the same pages again a
    // fault at a time in every window costs more than the ring saves.
    for (size_t slot = 0; slot < slots; slot++) {
        void* at = mmap(fBase + slot * window, window, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED | MAP_POPULATE,
                        fFile, 0);
        if (at == MAP_FAILED) {
            Unmap();
            return B_NO_MEMORY;
        }
    }
    return B_OK;
}
