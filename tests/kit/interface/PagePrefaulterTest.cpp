// The prefaulter maps pages while another thread writes them: whatever the writer
// put there stays, and what it did not write stays zero.
#include <sys/mman.h>

#include <gtest/gtest.h>

#include "PagePrefaulter.h"

namespace {

TEST(PagePrefaulterTest, WritesMadeWhileItRunsAreKept)
{
    const size_t pageSize = 4096;
    const size_t pages = (48 << 20) / pageSize;
    for (int round = 0; round < 4; round++) {
        void* mapping = mmap(nullptr, pages * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mapping, MAP_FAILED);
        uint8_t* bytes = static_cast<uint8_t*>(mapping);
        {
            PagePrefaulter prefaulter(bytes, pages * pageSize);
            // Both directions; back to front, so the writer meets pages the helpers are mapping.
            if (round % 2 == 0)
                prefaulter.Start();
            else
                prefaulter.StartAt(bytes + pages * pageSize - 1);
            for (size_t page = pages; page-- > 0;)
                bytes[page * pageSize + pageSize - 1] = uint8_t(page | 1);
        }
        size_t wrong = 0;
        for (size_t page = 0; page < pages; page++) {
            wrong += bytes[page * pageSize + pageSize - 1] != uint8_t(page | 1);
            wrong += bytes[page * pageSize] != 0;
        }
        EXPECT_EQ(wrong, 0u) << "round " << round;
        munmap(mapping, pages * pageSize);
    }
}

}  // namespace
