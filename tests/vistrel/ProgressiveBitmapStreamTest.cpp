// The bitmap stream, both directions: headers in one write and in pieces, refused
// headers, stored pixels and their update rectangles, the end cut, forced errors,
// seeks, and a saving stream's reads. Bitmap-created and update messages go through
// real invokers to a running looper.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "ByteOrder.h"
#include "Invoker.h"
#include "MessageCodes.h"
#include "MessageCollector.h"
#include "ProgressiveBitmapStream.h"
#include "StreamTestSupport.h"

namespace {

// Feeds pictures to the bitmap stream and compares its results, stored bytes and messages with the
// values they should have. In the loading tests the stream posts through two invokers to a
// collector, which runs in a thread of its own. MakeStream notes how many messages came before the
// new stream, and Received, on which the other helpers are built, returns those that came after.
// The saving tests go the other way, from a bitmap the fixture owns to the bytes read out. The
// last two tests load with null invokers and so need no collector.
class LoadingStreamTest : public ::testing::Test {
protected:
    void SetUp() override { collector = MessageCollector::Start(); }
    void TearDown() override
    {
        // The stream goes first because its invokers are aimed at the collector, which must still
        // be there while they exist.
        stream.reset();
        collector->Stop();
    }

    // A new stream; what earlier streams sent is forgotten.
    ProgressiveBitmapStream* MakeStream(bool dither = false, bool keep = false)
    {
        // Destroying the old stream before draining puts whatever it posted ahead of the sentinel,
        // so all of it is counted as earlier.
        stream.reset();
        std::vector<BMessage> earlier;
        EXPECT_TRUE(collector->Drain(&earlier)) << "the messages did not arrive in time";
        // The collector does not empty its list, so the count serves as the index at which this
        // stream's messages begin.
        forgotten = earlier.size();
        stream.reset(new ProgressiveBitmapStream(new BInvoker(new BMessage(MSG_BITMAP_CREATED), collector),
                                                 new BInvoker(new BMessage(MSG_UPDATE_RECT), collector), dither, keep));
        return stream.get();
    }

    // Reading does not use the messages up: a second call returns the same ones again, plus any
    // that came since. Tests can therefore call Received, UpdateRects and CountCreated one after
    // another on the same writes.
    std::vector<BMessage> Received()
    {
        std::vector<BMessage> messages;
        EXPECT_TRUE(collector->Drain(&messages)) << "the messages did not arrive in time";
        // After a failed Drain the vector is empty, and the min keeps the erase inside it; the
        // test then fails on the expectation above instead of crashing here.
        messages.erase(messages.begin(), messages.begin() + std::min(forgotten, messages.size()));
        return messages;
    }

    // Keeps the order of arrival, so a test can compare the rectangles with its writes one by one.
    // Messages with other codes are passed over.
    std::vector<BRect> UpdateRects()
    {
        std::vector<BRect> rects;
        for (const BMessage& message : Received()) {
            if (message.what == MSG_UPDATE_RECT) {
                BRect rect;
                EXPECT_EQ(message.FindRect("rect", &rect), B_OK);
                rects.push_back(rect);
            }
        }
        return rects;
    }

    int CountCreated()
    {
        int count = 0;
        for (const BMessage& message : Received())
            count += message.what == MSG_BITMAP_CREATED;
        return count;
    }

    // Not a smart pointer, because a looper is deleted by its own Quit, which Stop calls.
    MessageCollector* collector = nullptr;
    std::unique_ptr<ProgressiveBitmapStream> stream;
    // Messages from streams before the current one, counted from the start of the collector's
    // list.
    size_t forgotten = 0;
};

TEST_F(LoadingStreamTest, HeaderInOneWriteThenRowByRow)
{
    MakeStream();
    TestPicture picture(3, 2, B_RGB32);
    // Header and pixels share one run of positions: bytes 0 to 31 are the header, and the first
    // pixel is at 32.
    ASSERT_EQ(stream->Write(picture.header.data(), 32), 32);
    ASSERT_NE(stream->Bitmap(), nullptr);
    ASSERT_EQ(stream->Write(picture.Row(0), 12), 12);
    ASSERT_EQ(stream->Write(picture.Row(1), 12), 12);

    std::vector<BMessage> messages = Received();
    // One message for the bitmap and one for each row written. The assertion ends the test here on
    // a wrong count, before the elements are indexed.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].what, uint32(MSG_BITMAP_CREATED));
    void* announced = nullptr;
    EXPECT_EQ(messages[0].FindPointer("bitmap", &announced), B_OK);
    EXPECT_EQ(announced, stream->Bitmap());
    // Without dithering there is no second bitmap to announce.
    EXPECT_FALSE(messages[0].HasPointer("org_bitmap"));
    // BRect edges are inclusive, so a row of 3 pixels runs from 0 to 2. The outer parentheses are
    // needed because the macro would split its arguments at the comma between the two rectangles.
    EXPECT_EQ(UpdateRects(), (std::vector<BRect>{BRect(0, 0, 2, 0), BRect(0, 1, 2, 1)}));

    BBitmap* bitmap = stream->Bitmap();
    EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 2, 1));
    EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
    EXPECT_EQ(Bytes(bitmap), picture.pixels);
    EXPECT_EQ(stream->Position(), 32 + 24);
}

TEST_F(LoadingStreamTest, HeaderInPiecesIsTestedWhenItsLastByteArrives)
{
    MakeStream();
    TestPicture picture(100, 50, B_CMAP8);
    // 100 by 50 pixels that do not start at the origin: 109 - 10 = 99 and 69 - 20 = 49, so the
    // bitmap made from them should have the bounds 0, 0, 99, 49.
    picture.SetBounds(BRect(10, 20, 109, 69));
    // Back to front, so each piece must land at its own offset.
    for (off_t pos = 28; pos > 0; pos -= 4) {
        // Seven pieces, from offset 28 down to 4, leave just the magic missing. The bitmap has to
        // wait for all 32 bytes, whichever of them comes last.
        ASSERT_EQ(stream->WriteAt(pos, picture.header.data() + pos, 4), 4);
        EXPECT_EQ(stream->Bitmap(), nullptr);
    }
    EXPECT_EQ(CountCreated(), 0);
    ASSERT_EQ(stream->WriteAt(0, picture.header.data(), 4), 4);
    ASSERT_NE(stream->Bitmap(), nullptr);
    EXPECT_EQ(stream->Bitmap()->Bounds(), BRect(0, 0, 99, 49));
    EXPECT_EQ(stream->Bitmap()->ColorSpace(), B_CMAP8);
    EXPECT_EQ(CountCreated(), 1);
}

TEST_F(LoadingStreamTest, HeaderAndAllPixelsInOneWrite)
{
    MakeStream();
    TestPicture picture(4, 3, B_RGB32);
    std::vector<uint8> all = picture.Stream();
    EXPECT_EQ(stream->WriteAt(0, all.data(), all.size()), ssize_t(all.size()));

    std::vector<BMessage> messages = Received();
    // One write gives one update rectangle however many rows it holds, and the bitmap is announced
    // before any of its pixels.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].what, uint32(MSG_BITMAP_CREATED));
    EXPECT_EQ(UpdateRects(), std::vector<BRect>{BRect(0, 0, 3, 2)});
    EXPECT_EQ(Bytes(stream->Bitmap()), picture.pixels);
}

TEST_F(LoadingStreamTest, RefusedHeadersMakeNoBitmapAndLaterWritesFail)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        uint32 magic;
        BRect bounds;
        uint32 rowBytes;
        // Added to the product: for four rows of 16 bytes, 1 gives a dataSize of 65 and -1 gives
        // 63, where 64 would match.
        int64 dataSizeChange;  // from rows x rowBytes
    };
    // Each case breaks one thing. In "width past 32 bits" both edges are finite, but their
    // distance, 6e38, is more than a float can hold. In the last case 10000 rows of 400000 bytes
    // make 4000000000, which still fits the uint32 dataSize, so the header agrees with itself and
    // the refusal has to come from making the bitmap.
    const Case cases[] = {
        {"wrong magic", 'bitz', BRect(0, 0, 3, 3), 16, 0},
        {"empty bounds", 'bits', BRect(0, 0, -1, -1), 16, 0},
        {"right before left", 'bits', BRect(5, 0, 4, 3), 16, 0},
        {"dataSize one byte more", 'bits', BRect(0, 0, 3, 3), 16, 1},
        {"dataSize one byte less", 'bits', BRect(0, 0, 3, 3), 16, -1},
        {"NaN edge", 'bits', BRect(0, 0, nan, 3), 16, 0},
        {"infinite edge", 'bits', BRect(0, 0, 3, inf), 16, 0},
        {"width past 32 bits", 'bits', BRect(-3e38f, 0, 3e38f, 0), 16, 0},
        {"bitmap too big to make", 'bits', BRect(0, 0, 99999, 9999), 400000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal lasts for the life of a stream, so each case needs a new one.
        MakeStream(true, true);
        std::vector<uint8> header = BitsHeaderBytes(c.magic, c.bounds, c.rowBytes, B_RGB32,
                                                    uint32(RowsOf(c.bounds) * c.rowBytes + c.dataSizeChange));
        EXPECT_EQ(stream->WriteAt(0, header.data(), header.size()), B_ERROR);
        EXPECT_EQ(stream->Bitmap(), nullptr);
        EXPECT_EQ(CountCreated(), 0);

        uint8 pixels[16] = {};
        // The refused header has used up the stream: pixels at their proper place fail, and so
        // does the header sent once more.
        EXPECT_EQ(stream->WriteAt(32, pixels, sizeof(pixels)), B_ERROR);
        EXPECT_EQ(stream->WriteAt(0, header.data(), header.size()), B_ERROR);
        EXPECT_EQ(stream->Seek(32, SEEK_SET), B_ERROR);
        // With no accepted header there is no size to compare with, so an arbitrary value passes.
        // Once a bitmap exists, a wrong size is refused.
        EXPECT_EQ(stream->SetSize(12345), B_OK);
        EXPECT_TRUE(Received().empty());
    }
}

TEST_F(LoadingStreamTest, PixelsBeforeTheHeaderFail)
{
    MakeStream();
    TestPicture picture(2, 2, B_RGB32);
    EXPECT_EQ(stream->WriteAt(0, picture.header.data(), 16), 16);
    EXPECT_EQ(stream->SetSize(999), B_OK);
    // Bytes 16 to 31 of the header are still missing, so nothing says yet where a pixel belongs.
    EXPECT_EQ(stream->WriteAt(32, picture.Row(0), 8), B_ERROR);
    // Header bytes 24 to 31 and pixels: the pixels fail the write, the header
    // bytes stay, and the header is complete once bytes 16 to 23 arrive.
    std::vector<uint8> rest(picture.header.begin() + 24, picture.header.end());
    // 12 bytes in all, 8 of header and 4 of pixels, so this one write crosses the border at 32.
    rest.insert(rest.end(), picture.pixels.begin(), picture.pixels.begin() + 4);
    EXPECT_EQ(stream->WriteAt(24, rest.data(), rest.size()), B_ERROR);
    EXPECT_EQ(stream->Bitmap(), nullptr);
    // Fills the gap between the first write and the failed one. The bitmap can appear now only if
    // bytes 24 to 31 were kept in spite of the error.
    EXPECT_EQ(stream->WriteAt(16, picture.header.data() + 16, 8), 8);
    ASSERT_NE(stream->Bitmap(), nullptr);
    EXPECT_EQ(stream->Bitmap()->Bounds(), BRect(0, 0, 1, 1));
}

TEST_F(LoadingStreamTest, UpdateRectanglesCoverTheWrittenPixels)
{
    struct Case {
        const char* name;
        color_space space;
        int32 width;
        // Counted from the first pixel byte; the 32 bytes of the header are added when writing.
        off_t pixelOffset;
        size_t length;
        BRect expected;
    };
    // In the first case offset 40 is byte 8 of row 1, as rows are 32 bytes; 6 bytes reach byte 13,
    // so the pixels are 8 / 4 = 2 to 13 / 4 = 3. A write that touches two rows reports their full
    // width. Ten B_CMAP8 pixels take 12 bytes and forty B_GRAY1 pixels take 8, since rows are
    // padded to multiples of 4. B_GRAY1 and B_RGB24 report whole rows even for part of one.
    const Case cases[] = {
        {"6 bytes at byte 8 of a B_RGB32 row", B_RGB32, 8, 32 + 8, 6, BRect(2, 1, 3, 1)},
        {"one whole row", B_RGB32, 8, 64, 32, BRect(0, 2, 7, 2)},
        {"from mid row into the next", B_RGB32, 8, 20, 20, BRect(0, 0, 7, 1)},
        {"three rows", B_RGB32, 8, 0, 96, BRect(0, 0, 7, 2)},
        {"B_CMAP8 part of a row", B_CMAP8, 10, 12 + 3, 4, BRect(3, 1, 6, 1)},
        {"B_RGB16 part of a row", B_RGB16, 10, 20 + 4, 5, BRect(2, 1, 4, 1)},
        {"B_GRAY1 part of a row: the whole row", B_GRAY1, 40, 8 + 1, 2, BRect(0, 1, 39, 1)},
        {"B_RGB24 part of a row: the whole row", B_RGB24, 4, 12 + 3, 3, BRect(0, 1, 3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeStream();
        TestPicture picture(c.width, 4, c.space);
        ASSERT_EQ(stream->Write(picture.header.data(), 32), 32);
        ASSERT_NE(stream->Bitmap(), nullptr);
        // Nothing was written before the offset, so the rectangle must come from this write alone
        // and not from the start of the picture.
        ASSERT_EQ(stream->WriteAt(32 + c.pixelOffset, picture.pixels.data() + c.pixelOffset, c.length),
                  ssize_t(c.length));
        EXPECT_EQ(UpdateRects(), std::vector<BRect>{c.expected});
    }
}

TEST_F(LoadingStreamTest, WritesPastTheEndAreCut)
{
    MakeStream();
    TestPicture picture(5, 5, B_RGB32);  // 100 pixel bytes
    ASSERT_EQ(stream->Write(picture.header.data(), 32), 32);
    std::vector<uint8> tail(100, 0xAB);
    // The stream ends at 32 + 100 = 132, so of the 100 bytes offered at 122 only 10 fit, and the
    // result is that shorter count, not an error.
    EXPECT_EQ(stream->WriteAt(132 - 10, tail.data(), tail.size()), 10);
    std::vector<uint8> bytes = Bytes(stream->Bitmap());
    EXPECT_EQ(std::vector<uint8>(bytes.begin() + 90, bytes.end()), std::vector<uint8>(10, 0xAB));
    // The byte before the write still has the zero that a new bitmap starts with.
    EXPECT_EQ(bytes[89], 0);
    // Rows are 20 bytes, so pixel byte 90 is byte 10 of row 4, in pixel 2, and byte 99 belongs to
    // pixel 4.
    EXPECT_EQ(UpdateRects(), std::vector<BRect>{BRect(2, 4, 4, 4)});
    // Nothing of a write at or past the end fits.
    EXPECT_EQ(stream->WriteAt(132, tail.data(), 4), B_ERROR);
    EXPECT_EQ(stream->WriteAt(500, tail.data(), 4), B_ERROR);
}

TEST_F(LoadingStreamTest, HeaderWrittenAgainFailsAndStoresNothing)
{
    MakeStream();
    TestPicture picture(2, 2, B_RGB32);
    ASSERT_EQ(stream->Write(picture.header.data(), 32), 32);
    BBitmap* bitmap = stream->Bitmap();
    // Different in size and colour space, so that taking over any part of it would show in the
    // bitmap, its bytes or the stream size.
    TestPicture other(7, 7, B_CMAP8);
    std::vector<uint8> again = other.Stream();
    // The write runs on past position 32, yet its pixel bytes are not stored either: a write that
    // begins in a finished header fails as a whole.
    EXPECT_EQ(stream->WriteAt(0, again.data(), again.size()), B_ERROR);
    EXPECT_EQ(stream->Bitmap(), bitmap);
    EXPECT_EQ(Bytes(bitmap), std::vector<uint8>(16, 0));
    // The one message is from the first header.
    EXPECT_EQ(CountCreated(), 1);
    EXPECT_TRUE(UpdateRects().empty());
    off_t size = 0;
    EXPECT_EQ(stream->GetSize(&size), B_OK);
    EXPECT_EQ(size, 32 + 16);
}

TEST_F(LoadingStreamTest, ForcedErrorsStillStoreAndReport)
{
    MakeStream();
    TestPicture picture(2, 3, B_RGB32);
    ASSERT_EQ(stream->Write(picture.header.data(), 32), 32);
    ASSERT_EQ(stream->Write(picture.Row(0), 8), 8);
    // From here on the return value no longer tells whether the bytes were taken; the bitmap and
    // the rectangles do.
    stream->ForceErrors();
    EXPECT_TRUE(stream->ErrorsForced());
    EXPECT_EQ(stream->Write(picture.Row(1), 8), B_ERROR);
    // Has to name position 48 itself, since the failed Write before it left the position at 40.
    EXPECT_EQ(stream->WriteAt(48, picture.Row(2), 8), B_ERROR);

    EXPECT_EQ(Bytes(stream->Bitmap()), picture.pixels);
    EXPECT_EQ(UpdateRects(), (std::vector<BRect>{BRect(0, 0, 1, 0), BRect(0, 1, 1, 1), BRect(0, 2, 1, 2)}));
    // A failed Write does not move on; seeking is not affected.
    EXPECT_EQ(stream->Position(), 40);
    // 32 bytes of header and three rows of 8 make 56.
    EXPECT_EQ(stream->Seek(0, SEEK_END), 56);
}

TEST_F(LoadingStreamTest, SeekAndSetSizeStayInsideTheStream)
{
    MakeStream();
    EXPECT_EQ(stream->Seek(0, SEEK_SET), 0);
    // Without a header the stream has no pixel area yet, so even the position right after the
    // header is out of reach.
    EXPECT_EQ(stream->Seek(32, SEEK_SET), B_ERROR);
    TestPicture picture(4, 4, B_RGB32);  // a stream of 32 + 64 bytes
    ASSERT_EQ(stream->Write(picture.header.data(), 32), 32);

    struct Case {
        off_t pos;
        uint32 mode;
        off_t expected;  // B_ERROR: refused, the position stays
    };
    // The cases run in order on one stream, and each starts where the last accepted one left off:
    // 96, then 96 - 96 = 0, then 10, then back to 32 from the end. Position 96, just past the last
    // byte, is allowed; 97 is not. Mode 3 is none of the three seek modes. In the last case 32
    // plus the largest off_t would overflow, and it must be refused, not wrap round.
    const Case cases[] = {
        {96, SEEK_SET, 96},
        {97, SEEK_SET, B_ERROR},
        {-1, SEEK_SET, B_ERROR},
        {-96, SEEK_CUR, 0},
        {-1, SEEK_CUR, B_ERROR},
        {10, SEEK_CUR, 10},
        {0, SEEK_END, 96},
        {-64, SEEK_END, 32},
        {1, SEEK_END, B_ERROR},
        {0, 3, B_ERROR},
        {std::numeric_limits<off_t>::max(), SEEK_CUR, B_ERROR},
    };
    for (const Case& c : cases) {
        off_t before = stream->Position();
        off_t result = stream->Seek(c.pos, c.mode);
        EXPECT_EQ(result, c.expected) << c.pos << " mode " << c.mode;
        // A refused seek must leave the position alone, or the cases after it would start from the
        // wrong place.
        EXPECT_EQ(stream->Position(), c.expected == B_ERROR ? before : c.expected);
    }
    // The size is fixed by the header at 32 + 64 = 96, and neither a smaller value nor zero can
    // change it.
    EXPECT_EQ(stream->SetSize(96), B_OK);
    EXPECT_EQ(stream->SetSize(95), B_ERROR);
    EXPECT_EQ(stream->SetSize(0), B_ERROR);
}

TEST_F(LoadingStreamTest, DitheringWithKeepingAnnouncesBothBitmaps)
{
    MakeStream(true, true);
    TestPicture picture(5, 3, B_RGB32);
    std::vector<uint8> all = picture.Stream();
    ASSERT_EQ(stream->Write(all.data(), all.size()), ssize_t(all.size()));

    std::vector<BMessage> messages = Received();
    ASSERT_FALSE(messages.empty());
    void* bitmap = nullptr;
    void* original = nullptr;
    // "bitmap" is the one to show, reduced to B_CMAP8; "org_bitmap" holds the pixels as they were
    // written.
    ASSERT_EQ(messages[0].FindPointer("bitmap", &bitmap), B_OK);
    ASSERT_EQ(messages[0].FindPointer("org_bitmap", &original), B_OK);
    BBitmap* dithered = static_cast<BBitmap*>(bitmap);
    EXPECT_EQ(dithered, stream->Bitmap());
    EXPECT_EQ(dithered->ColorSpace(), B_CMAP8);
    EXPECT_EQ(dithered->Bounds(), BRect(0, 0, 4, 2));

    // The call hands the bitmap over, so the test must delete it, which it does at the end.
    BBitmap* kept = stream->OriginalBitmap();
    EXPECT_EQ(kept, original);
    EXPECT_EQ(kept->ColorSpace(), B_RGB32);
    EXPECT_EQ(kept->Bounds(), BRect(0, 0, 4, 2));
    EXPECT_EQ(Bytes(kept), picture.pixels);
    stream.reset();  // OriginalBitmap took the undithered bitmap out of the stream's hands
    EXPECT_EQ(Bytes(kept), picture.pixels);
    delete kept;
}

TEST_F(LoadingStreamTest, DitheringOnlyAppliesToRgb32)
{
    // B_RGBA32 has 32 bits per pixel as well but is left alone: the choice goes by the exact
    // colour space, not by the pixel size.
    for (color_space space : {B_CMAP8, B_RGBA32}) {
        SCOPED_TRACE(space);
        MakeStream(true, true);
        TestPicture picture(3, 3, space);
        std::vector<uint8> all = picture.Stream();
        ASSERT_EQ(stream->Write(all.data(), all.size()), ssize_t(all.size()));
        ASSERT_NE(stream->Bitmap(), nullptr);
        EXPECT_EQ(stream->Bitmap()->ColorSpace(), space);
        EXPECT_EQ(Bytes(stream->Bitmap()), picture.pixels);
        // Keeping was asked for, but with no dithering there is no separate original, and the
        // pixels stay in the stream's bitmap.
        EXPECT_EQ(stream->OriginalBitmap(), nullptr);
        std::vector<BMessage> messages = Received();
        ASSERT_FALSE(messages.empty());
        EXPECT_FALSE(messages[0].HasPointer("org_bitmap"));
    }
}

TEST_F(LoadingStreamTest, RowBytesLongerThanTheBitmapNeverWritesPastIt)
{
    MakeStream();
    // 3 pixels of B_RGB32 in rows 20 bytes apart: the bitmap's own rows are 12.
    std::vector<uint8> header = BitsHeaderBytes('bits', BRect(0, 0, 2, 3), 20, B_RGB32, 80);
    ASSERT_EQ(stream->Write(header.data(), header.size()), 32);
    std::vector<uint8> pixels(80);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = uint8(i + 1);
    // All 80 bytes count as written, although the buffer has room for 48, so a writer that follows
    // the header's row length sees no error.
    ASSERT_EQ(stream->Write(pixels.data(), pixels.size()), 80);
    BBitmap* bitmap = stream->Bitmap();
    // Four rows of 12 bytes.
    ASSERT_EQ(bitmap->BitsLength(), 48);
    // Stored at their stream offsets, as far as the buffer goes.
    EXPECT_EQ(Bytes(bitmap), std::vector<uint8>(pixels.begin(), pixels.begin() + 48));
}

// A stream that reads from a bitmap of 4 by 2 pixels: rows of 16 bytes, 32 bytes of pixels, 64
// with the header. The pixel bytes count up from 0x40, so any byte read tells its own offset.
class SavingStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bitmap.reset(new BBitmap(BRect(0, 0, 3, 1), B_RGB32));
        uint8* bits = static_cast<uint8*>(bitmap->Bits());
        for (int32 i = 0; i < bitmap->BitsLength(); i++)
            bits[i] = uint8(0x40 + i);
        // The stream gets a plain pointer, and the fixture goes on owning the bitmap.
        stream.reset(new ProgressiveBitmapStream(bitmap.get()));
    }

    // Declared before the stream, so it is destroyed after it: members go in reverse order.
    std::unique_ptr<BBitmap> bitmap;
    std::unique_ptr<ProgressiveBitmapStream> stream;
};

TEST_F(SavingStreamTest, ServesTheBigEndianHeaderThenThePixels)
{
    uint8 header[32];
    ASSERT_EQ(stream->ReadAt(0, header, 32), 32);
    std::vector<uint8> expected = BitsHeaderBytes('bits', BRect(0, 0, 3, 1), 16, B_RGB32, 32);
    EXPECT_EQ(std::vector<uint8>(header, header + 32), expected);

    uint8 straddling[8];
    // Crosses from the header into the pixels: the last four header bytes are the dataSize, 32 in
    // big-endian order, and the next four are the first pixel.
    ASSERT_EQ(stream->ReadAt(28, straddling, 8), 8);
    EXPECT_EQ(std::vector<uint8>(straddling, straddling + 8),
              (std::vector<uint8>{0, 0, 0, 32, 0x40, 0x41, 0x42, 0x43}));

    uint8 tail[100];
    // 100 bytes are asked for, but from 60 to the end at 64 there are 4. A read that starts at the
    // end gives an error, not a count of 0.
    EXPECT_EQ(stream->ReadAt(60, tail, sizeof(tail)), 4);
    EXPECT_EQ(tail[3], 0x40 + 31);
    EXPECT_EQ(stream->ReadAt(64, tail, 1), B_ERROR);
    EXPECT_EQ(stream->ReadAt(-1, tail, 1), B_ERROR);
}

TEST_F(SavingStreamTest, ReadMovesThePositionAndWritesFail)
{
    std::vector<uint8> all(64);
    ASSERT_EQ(stream->Read(all.data(), 40), 40);
    // After 40 bytes 24 are left, and the position moves by what was read, not by what was asked
    // for.
    ASSERT_EQ(stream->Read(all.data() + 40, 100), 24);
    EXPECT_EQ(stream->Position(), 64);
    EXPECT_EQ(std::vector<uint8>(all.begin() + 32, all.end()), Bytes(bitmap.get()));
    EXPECT_EQ(stream->WriteAt(32, all.data(), 4), B_ERROR);
    EXPECT_EQ(stream->SetSize(64), B_OK);
    EXPECT_EQ(stream->SetSize(63), B_ERROR);
}

TEST_F(SavingStreamTest, ForcedErrorsStillServeTheBytes)
{
    stream->ForceErrors();
    uint8 bytes[4] = {};
    // The error is reported, but the bytes have been copied all the same, as with forced errors on
    // writes.
    EXPECT_EQ(stream->ReadAt(32, bytes, 4), B_ERROR);
    EXPECT_EQ(bytes[0], 0x40);
}

TEST_F(SavingStreamTest, KeepsTheBitmapsOwnBounds)
{
    // A loading stream moves the picture to the origin; a saving stream must write the bounds as
    // they are, here from 10, 20.
    BBitmap offset(BRect(10, 20, 13, 21), B_RGB32);
    ProgressiveBitmapStream saving(&offset);
    uint8 header[32];
    ASSERT_EQ(saving.ReadAt(0, header, 32), 32);
    std::vector<uint8> expected =
        BitsHeaderBytes('bits', offset.Bounds(), offset.BytesPerRow(), B_RGB32, uint32(offset.BitsLength()));
    EXPECT_EQ(std::vector<uint8>(header, header + 32), expected);
}

// A translator may read back the pixels it wrote (to combine interlace passes in
// the bitmap's own rows): the bytes as written, undithered when dithering keeps
// them; never the header, nor anything when a dithered picture keeps no copy.
TEST(LoadingStreamDirectionTest, ALoadingStreamGivesBackThePixelsWritten)
{
    TestPicture picture(3, 2, B_RGB32);
    std::vector<uint8> all = picture.Stream();
    struct Case {
        const char* name;
        bool dither, keep, readable;
    } cases[] = {
        {"plain", false, false, true},
        {"dithered, keeping the original", true, true, true},
        {"dithered only", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Null invokers are allowed: the stream then loads without telling anyone.
        ProgressiveBitmapStream stream(nullptr, nullptr, c.dither, c.keep);
        uint8 row[12] = {};
        EXPECT_EQ(stream.ReadAt(32, row, 12), B_ERROR) << "read before the header";
        ASSERT_EQ(stream.Write(all.data(), all.size()), ssize_t(all.size()));
        // Here the stream's bitmap holds palette indexes and no copy of the B_RGB32 bytes exists,
        // so there is nothing to give back.
        if (!c.readable) {
            EXPECT_EQ(stream.ReadAt(32, row, 12), B_ERROR);
            continue;
        }
        ASSERT_EQ(stream.ReadAt(32 + 12, row, 12), 12);
        EXPECT_EQ(std::vector<uint8>(row, row + 12), std::vector<uint8>(picture.Row(1), picture.Row(1) + 12));
        // The pixels end at 24, so from offset 20 there are 4 bytes left.
        EXPECT_EQ(stream.ReadAt(32 + 20, row, 12), 4) << "a read past the end is cut";
        EXPECT_EQ(stream.ReadAt(32 + 24, row, 1), B_ERROR);
        // The last four of these bytes are pixels, yet the whole read fails because it begins
        // inside the header.
        EXPECT_EQ(stream.ReadAt(28, row, 8), B_ERROR) << "the header is not served";
        stream.ForceErrors();
        EXPECT_EQ(stream.ReadAt(32, row, 4), B_ERROR);
        EXPECT_EQ(row[0], picture.pixels[0]) << "a forced error still reads";
    }
}

TEST(LoadingStreamDirectionTest, HeaderReadsAndNegativeWritesFailOnALoadingStream)
{
    ProgressiveBitmapStream stream(nullptr, nullptr, false, false);
    TestPicture picture(2, 2, B_RGB32);
    std::vector<uint8> all = picture.Stream();
    ASSERT_EQ(stream.Write(all.data(), all.size()), ssize_t(all.size()));
    uint8 bytes[8];
    // The header is complete by now, so the failure is due to where the read starts and not to
    // missing data.
    EXPECT_EQ(stream.ReadAt(0, bytes, 8), B_ERROR);
    EXPECT_EQ(stream.WriteAt(-1, bytes, 8), B_ERROR);
}

}  // namespace
