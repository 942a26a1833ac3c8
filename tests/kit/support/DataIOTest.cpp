#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "DataIO.h"

TEST(MallocIO, ReadAndWriteMoveThePosition)
{
    BMallocIO io;
    EXPECT_EQ(io.Write("hello", 5), 5);
    EXPECT_EQ(io.Position(), 5);
    EXPECT_EQ(io.WriteAt(10, "x", 1), 1);  // a gap fills with zeros
    EXPECT_EQ(io.BufferLength(), 11u);
    EXPECT_EQ(static_cast<const char*>(io.Buffer())[7], '\0');

    char buffer[16] = {};
    EXPECT_EQ(io.Seek(1, SEEK_SET), 1);
    EXPECT_EQ(io.Read(buffer, 3), 3);
    EXPECT_STREQ(buffer, "ell");
    EXPECT_EQ(io.Position(), 4);
    EXPECT_EQ(io.ReadAt(11, buffer, 4), 0);  // at the end
    EXPECT_EQ(io.Seek(-1, SEEK_END), 10);
    EXPECT_LT(io.Seek(-20, SEEK_CUR), 0);

    off_t size = 0;
    EXPECT_EQ(io.GetSize(&size), B_OK);
    EXPECT_EQ(size, 11);
    EXPECT_EQ(io.SetSize(2), B_OK);
    EXPECT_EQ(io.ReadAt(0, buffer, 16), 2);
}

TEST(MemoryIO, StaysInsideItsBuffer)
{
    char storage[4] = {};
    BMemoryIO io(storage, sizeof(storage));
    EXPECT_EQ(io.WriteAt(2, "abcd", 4), 2);
    EXPECT_EQ(std::memcmp(storage + 2, "ab", 2), 0);
    EXPECT_EQ(io.WriteAt(4, "z", 1), 0);

    const char text[] = "const";
    BMemoryIO readOnly(static_cast<const void*>(text), 5);
    EXPECT_LT(readOnly.WriteAt(0, "x", 1), 0);
    char out[8] = {};
    EXPECT_EQ(readOnly.Read(out, 8), 5);
}
