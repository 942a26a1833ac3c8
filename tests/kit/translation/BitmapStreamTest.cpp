// BBitmapStream: taking a bitmap stream a translator writes into a new bitmap, and
// serving an existing bitmap as a bitmap stream.

#include <gtest/gtest.h>
#include <stdio.h>

#include <cstring>
#include <vector>

#include "BitmapStream.h"
#include "Bitmap.h"
#include "ByteOrder.h"
#include "TranslatorFormats.h"

namespace {

// The big-endian header of a picture of the given bounds and row length.
std::vector<uint8> header(BRect bounds, uint32 rowBytes, color_space space, uint32 dataSize,
                          uint32 magic = B_TRANSLATOR_BITMAP)
{
    TranslatorBitmap h = {magic, bounds, rowBytes, space, dataSize};
    swap_data(B_UINT32_TYPE, &h.magic, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_RECT_TYPE, &h.bounds, sizeof(BRect), B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &h.rowBytes, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &h.colors, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &h.dataSize, 4, B_SWAP_HOST_TO_BENDIAN);
    const uint8* bytes = (const uint8*)&h;
    return std::vector<uint8>(bytes, bytes + 32);
}

TEST(BitmapStream, AHeaderInPiecesMakesTheBitmapWhenComplete)
{
    std::vector<uint8> h = header(BRect(10, 20, 109, 69), 400, B_RGB32, 400 * 50);
    BBitmapStream stream;
    // Eight 4-byte pieces, last first.
    for (int piece = 7; piece >= 0; piece--) {
        BBitmap* none;
        EXPECT_EQ(stream.DetachBitmap(&none), B_ERROR);
        ASSERT_EQ(stream.WriteAt(piece * 4, h.data() + piece * 4, 4), 4);
    }
    ASSERT_EQ(stream.Size(), 32 + 400 * 50);
    std::vector<uint8> row(400, 0x5a);
    ASSERT_EQ(stream.WriteAt(32 + 400 * 49, row.data(), row.size()), 400);
    // A write that runs past the end is cut there.
    EXPECT_EQ(stream.WriteAt(32 + 400 * 50 - 10, row.data(), 100), 10);
    EXPECT_EQ(stream.WriteAt(32 + 400 * 50, row.data(), 1), B_BAD_VALUE);

    BBitmap* bitmap;
    ASSERT_EQ(stream.DetachBitmap(&bitmap), B_OK);
    EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 99, 49));
    EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
    EXPECT_EQ(((uint8*)bitmap->Bits())[400 * 49], 0x5a);
    EXPECT_EQ(((uint8*)bitmap->Bits())[0], 0);
    delete bitmap;
}

TEST(BitmapStream, ABadHeaderIsRefusedAndPixelsAfterItToo)
{
    struct Case {
        const char* label;
        std::vector<uint8> bytes;
    } cases[] = {
        {"wrong magic", header(BRect(0, 0, 9, 9), 40, B_RGB32, 400, 'abcd')},
        {"empty bounds", header(BRect(0, 0, -1, -1), 40, B_RGB32, 0)},
        {"data size one byte off", header(BRect(0, 0, 9, 9), 40, B_RGB32, 401)},
        {"rows too short", header(BRect(0, 0, 9, 9), 39, B_RGB32, 390)},
        {"unknown colour space", header(BRect(0, 0, 9, 9), 40, (color_space)0x7777, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BBitmapStream stream;
        EXPECT_LT(stream.WriteAt(0, c.bytes.data(), c.bytes.size()), 0);
        uint8 pixel[4] = {};
        EXPECT_LT(stream.WriteAt(32, pixel, 4), 0);
        BBitmap* bitmap;
        EXPECT_EQ(stream.DetachBitmap(&bitmap), B_ERROR);
    }
}

TEST(BitmapStream, TheHeaderCannotChangeOnceTheBitmapExists)
{
    std::vector<uint8> h = header(BRect(0, 0, 1, 1), 8, B_RGB32, 16);
    BBitmapStream stream;
    ASSERT_EQ(stream.Write(h.data(), h.size()), 32);
    EXPECT_EQ(stream.WriteAt(0, h.data(), h.size()), 32);  // the same bytes again are harmless
    std::vector<uint8> other = header(BRect(0, 0, 3, 0), 16, B_RGB32, 16);
    EXPECT_EQ(stream.WriteAt(0, other.data(), other.size()), B_NOT_ALLOWED);
}

TEST(BitmapStream, AnExistingBitmapIsServedBigEndian)
{
    BBitmap bitmap(BRect(5, 5, 8, 6), B_RGB32);
    memset(bitmap.Bits(), 0x11, bitmap.BitsLength());
    BBitmapStream stream(&bitmap);
    EXPECT_EQ(stream.Size(), 32 + 32);
    uint8 read[40];
    ASSERT_EQ(stream.ReadAt(0, read, sizeof(read)), (ssize_t)sizeof(read));
    EXPECT_EQ(memcmp(read, header(BRect(5, 5, 8, 6), 16, B_RGB32, 32).data(), 32), 0);
    EXPECT_EQ(read[32], 0x11);
    EXPECT_EQ(stream.ReadAt(60, read, 10), 4);
    EXPECT_EQ(stream.ReadAt(64, read, 10), 0);
    EXPECT_EQ(stream.Seek(65, SEEK_SET), B_BAD_VALUE);
    EXPECT_EQ(stream.Seek(-4, SEEK_END), 60);
    // A stream given a bitmap never deletes it.
}

// A large picture is stored past the caches while helpers map its pages; rows of an
// odd length that start anywhere in a 16-byte line, bottom up as BMP stores them,
// must land byte for byte, and what no write reached stays zero.
TEST(BitmapStream, ALargePictureWrittenBottomUpArrivesWhole)
{
    const uint32 width = 2001, height = 1500, rowBytes = width * 3 + 1;  // B_RGB24, rows padded to 4
    std::vector<uint8> h = header(BRect(0, 0, width - 1, height - 1), rowBytes, B_RGB24, rowBytes * height);
    BBitmapStream stream;
    ASSERT_EQ(stream.WriteAt(0, h.data(), h.size()), 32);
    std::vector<uint8> row(width * 3);
    for (uint32 y = height; y-- > 1;) {
        for (size_t i = 0; i < row.size(); i++)
            row[i] = (uint8)(y * 7 + i);
        ASSERT_EQ(stream.WriteAt(32 + (off_t)y * rowBytes, row.data(), row.size()), (ssize_t)row.size());
    }

    BBitmap* bitmap;
    ASSERT_EQ(stream.DetachBitmap(&bitmap), B_OK);
    const uint8* bits = (const uint8*)bitmap->Bits();
    for (uint32 x = 0; x < rowBytes; x++)
        ASSERT_EQ(bits[x], 0) << "row 0 was never written, byte " << x;
    for (uint32 y = 1; y < height; y++) {
        const uint8* stored = bits + (size_t)y * rowBytes;
        for (size_t i = 0; i < row.size(); i++)
            ASSERT_EQ(stored[i], (uint8)(y * 7 + i)) << "row " << y << ", byte " << i;
        ASSERT_EQ(stored[row.size()], 0) << "padding of row " << y;
    }
    delete bitmap;
}

}  // namespace
