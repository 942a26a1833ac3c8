/*
 * Exercises two seekable in-memory streams: one that grows its own storage, and one laid over
 * memory the caller supplies. Each test builds its own streams, mixes positioned and unpositioned
 * reads, writes, seeks and resizes, and then checks the returned count or error together with the
 * bytes left behind. No state passes between tests, so their order does not matter.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "DataIO.h"

namespace {

// Copies by explicit length, so zero bytes survive; the growth test compares contents that begin
// with them.
std::string contents(const BMallocIO& stream)
{
    return std::string(static_cast<const char*>(stream.Buffer()), stream.BufferLength());
}

TEST(MallocIOTest, ReadAndWriteMoveThePosition)
{
    BMallocIO stream;
    EXPECT_EQ(5, stream.Write("hello", 5));
    EXPECT_EQ(5, stream.Position());
    EXPECT_EQ(6, stream.Write(" world", 6));
    EXPECT_EQ("hello world", contents(stream));

    EXPECT_EQ(6, stream.Seek(6, SEEK_SET));
    char buffer[16] = {};
    // Asks for 16 bytes with 5 left and gets 5; the zeroed buffer supplies the terminator for the
    // string comparison.
    EXPECT_EQ(5, stream.Read(buffer, sizeof(buffer)));
    EXPECT_STREQ("world", buffer);
    EXPECT_EQ(11, stream.Position());
    EXPECT_EQ(0, stream.Read(buffer, sizeof(buffer)));

    // ReadAt and WriteAt leave the position alone.
    EXPECT_EQ(1, stream.WriteAt(0, "J", 1));
    EXPECT_EQ(3, stream.ReadAt(0, buffer, 3));
    EXPECT_EQ(0, memcmp(buffer, "Jel", 3));
    EXPECT_EQ(11, stream.Position());

    off_t size = 0;
    EXPECT_EQ(B_OK, stream.GetSize(&size));
    EXPECT_EQ(11, size);
    EXPECT_EQ(11, stream.Position());
}

TEST(MallocIOTest, GrowsWithZerosAndShrinks)
{
    BMallocIO stream;
    stream.SetBlockSize(4);
    // Seeking past the end is allowed. The write then fills the gap: 8 zeros and 2 letters make 10
    // bytes.
    EXPECT_EQ(8, stream.Seek(8, SEEK_SET));
    EXPECT_EQ(2, stream.Write("ab", 2));
    EXPECT_EQ(std::string(8, '\0') + "ab", contents(stream));

    EXPECT_EQ(B_OK, stream.SetSize(3));
    EXPECT_EQ(std::string(3, '\0'), contents(stream));
    EXPECT_EQ(B_OK, stream.SetSize(5));
    EXPECT_EQ(std::string(5, '\0'), contents(stream));

    // Many small writes keep every byte.
    BMallocIO big;
    std::string expected;
    for (int i = 0; i < 5000; i++) {
        const char byte = (char)('a' + i % 26);
        ASSERT_EQ(1, big.Write(&byte, 1));
        expected += byte;
    }
    EXPECT_EQ(expected, contents(big));
}

TEST(MallocIOTest, RefusesImpossiblePositionsAndSizes)
{
    BMallocIO stream;
    stream.Write("abc", 3);
    EXPECT_LT(stream.Seek(-1, SEEK_SET), 0);
    EXPECT_LT(stream.Seek(-4, SEEK_END), 0);
    // Position 3 plus INT64_MAX does not fit in a signed 64-bit offset, so it must be refused
    // rather than wrap round.
    EXPECT_LT(stream.Seek(INT64_MAX, SEEK_CUR), 0);
    EXPECT_LT(stream.Seek(0, 77), 0);
    // None of the refused seeks moved the position.
    EXPECT_EQ(3, stream.Position());
    EXPECT_EQ(1, stream.Seek(-2, SEEK_END));

    char byte = 'x';
    EXPECT_EQ(B_BAD_VALUE, stream.WriteAt(-1, &byte, 1));
    EXPECT_EQ(B_BAD_VALUE, stream.WriteAt(INT64_MAX, &byte, 1));
    EXPECT_EQ(B_BAD_VALUE, stream.ReadAt(-1, &byte, 1));
    EXPECT_EQ(B_BAD_VALUE, stream.SetSize(-1));
    EXPECT_EQ("abc", contents(stream));
}

TEST(MemoryIOTest, WritesStayInsideTheCallersBuffer)
{
    char buffer[8] = "abcdefg";
    BMemoryIO stream(buffer, 6);
    EXPECT_EQ(4, stream.Seek(4, SEEK_SET));
    // From position 4 of 6 only two bytes fit: Z is dropped, and the g at index 6, outside the
    // stream, stays.
    EXPECT_EQ(2, stream.Write("XYZ", 3));
    EXPECT_EQ(0, stream.Write("Q", 1));
    EXPECT_STREQ("abcdXYg", buffer);

    off_t size = 0;
    EXPECT_EQ(B_OK, stream.GetSize(&size));
    EXPECT_EQ(6, size);
    EXPECT_EQ(B_OK, stream.SetSize(2));
    EXPECT_EQ(B_OK, stream.GetSize(&size));
    EXPECT_EQ(2, size);
    // The limit is the 6 bytes given at construction, not the current size of 2.
    EXPECT_LT(stream.SetSize(7), 0);

    char read[8] = {};
    EXPECT_EQ(2, stream.ReadAt(0, read, sizeof(read)));
    EXPECT_STREQ("ab", read);
}

TEST(MemoryIOTest, ConstBufferIsReadOnly)
{
    const char text[] = "picture";
    BMemoryIO stream(static_cast<const void*>(text), 7);
    EXPECT_EQ(B_NOT_ALLOWED, stream.Write("x", 1));
    EXPECT_EQ(B_NOT_ALLOWED, stream.SetSize(1));
    char read[8] = {};
    EXPECT_EQ(7, stream.Read(read, 7));
    EXPECT_STREQ("picture", read);
    EXPECT_EQ(7, stream.Position());
}

}  // namespace
