// Dithering while a picture streams in: row-aligned writes give the same bytes as
// dithering the whole picture at once; any other writes, seeks and jumps give the
// bytes of the plain float model; rows longer than the picture dither only its width.
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "Dither.h"
#include "DitherReference.h"
#include "ProgressiveBitmapStream.h"
#include "StreamTestSupport.h"

namespace {

// Sends noise pictures through a dithering stream and compares the resulting palette bytes with a
// second way of getting them. Writes of whole rows are held against DitherBitmap run once on the
// full picture; all other patterns are held against ReferenceStreamDitherer, which gets the same
// pieces in the same order. StreamAndModel keeps the two in step and tracks the position and the
// jump flag that the model needs. Stream positions include the 32 header bytes, while the model
// counts from the first pixel. Both sides must use the system palette, or their indexes could not
// be compared.
ReferencePalette SystemPalette()
{
    return {system_colors()->color_list, system_colors()->index_map};
}

// The same seed gives the same bytes in every run, as the standard fixes the output of mt19937, so
// a failure can be repeated.
std::vector<uint8> NoisePixels(size_t length, uint32 seed)
{
    std::mt19937 random(seed);
    std::vector<uint8> pixels(length);
    for (uint8& byte : pixels)
        byte = uint8(random());
    return pixels;
}

// The whole-picture dithering of the same pixels, for comparison.
std::vector<uint8> DitheredWhole(int32 width, int32 height, const std::vector<uint8>& pixels)
{
    BRect bounds(0, 0, width - 1, height - 1);
    BBitmap source(bounds, B_RGB32);
    BBitmap dest(bounds, B_CMAP8);
    // Copies in one piece, which needs rows without padding: B_RGB32 rows are width * 4 bytes, and
    // pixels must hold exactly height of them.
    memcpy(source.Bits(), pixels.data(), pixels.size());
    DitherBitmap(&source, &dest);
    return Bytes(&dest);
}

TEST(StreamDitherTest, RowAlignedWritesEqualTheWholePictureDithering)
{
    const struct {
        int32 width;
        int32 height;
    } sizes[] = {{1, 9}, {37, 23}, {64, 16}};
    for (auto size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        TestPicture picture(size.width, size.height, B_RGB32);
        picture.pixels = NoisePixels(picture.pixels.size(), uint32(size.width * 31 + size.height));
        ProgressiveBitmapStream stream(nullptr, nullptr, true, false);

        // The header with the first row, then pieces of 2, 5, 1 ... rows.
        std::vector<uint8> first(picture.header);
        // Row(1) is the end of row 0, so exactly one row follows the header.
        first.insert(first.end(), picture.Row(0), picture.Row(1));
        ASSERT_EQ(stream.Write(first.data(), first.size()), ssize_t(first.size()));
        int32 row = 1;
        for (int32 rows : {2, 5, 1, 3}) {
            // Cut to what the picture still has. With 9 rows the pieces after the first row are 2,
            // 5 and 1, which reach the end, and the loop stops at the 3.
            rows = std::min(rows, size.height - row);
            if (rows <= 0)
                break;
            ASSERT_EQ(stream.Write(picture.Row(row), rows * picture.rowBytes), ssize_t(rows * picture.rowBytes));
            row += rows;
        }
        // The taller pictures stop at row 12 here, and the rest, 11 rows of 23 or 4 of 16, goes in
        // one write.
        if (row < size.height) {
            size_t rest = (size.height - row) * picture.rowBytes;
            ASSERT_EQ(stream.Write(picture.Row(row), rest), ssize_t(rest));
        }
        ASSERT_NE(stream.Bitmap(), nullptr);
        EXPECT_EQ(Bytes(stream.Bitmap()), DitheredWhole(size.width, size.height, picture.pixels));
    }
}

// Drives a dithering stream and the model with the same writes and seeks.
class StreamAndModel {
public:
    // Keeps a reference to the picture, which must outlive this object. The header goes to the
    // stream alone, as the model is told the sizes directly. The check is an EXPECT because ASSERT
    // macros cannot be used in a constructor.
    StreamAndModel(const TestPicture& picture)
        : picture(picture),
          stream(nullptr, nullptr, true, false),
          model(picture.width, picture.height, picture.rowBytes, SystemPalette())
    {
        EXPECT_EQ(stream.Write(picture.header.data(), 32), 32);
        position = 32;
    }

    void Write(size_t length) { WriteAt(position, length, true); }

    void WriteAt(off_t pos, size_t length, bool sequential = false)
    {
        // Cut at the end of the picture, so that the stream can be expected to take every byte.
        // pos must lie between 32 and the end, because the subtraction is unsigned and would wrap
        // beyond it.
        length = std::min<size_t>(length, picture.pixels.size() + 32 - pos);
        if (length == 0)
            return;
        // A sequential write starts at position by definition, so this catches just the writes
        // that name another place.
        if (pos != position)
            jumped = true;
        const uint8* data = picture.pixels.data() + (pos - 32);
        ssize_t written = sequential ? stream.Write(data, length) : stream.WriteAt(pos, data, length);
        ASSERT_EQ(written, ssize_t(length));
        // The flag goes in and comes back: the model decides whether the jump is settled by this
        // write or still applies to the next.
        jumped = model.Write(data, long(pos - 32), long(length), jumped);
        // WriteAt leaves the position alone, here as in the stream, so the next Write goes on from
        // where the last sequential one ended.
        if (sequential)
            position += off_t(length);
    }

    void Seek(off_t pos)
    {
        ASSERT_EQ(stream.Seek(pos, SEEK_SET), pos);
        // Seeking to the current position is not a jump. Seeking away and back again is, since
        // nothing here clears the flag.
        if (pos != position)
            jumped = true;
        position = pos;
    }

    void ExpectSameBytes()
    {
        ASSERT_NE(stream.Bitmap(), nullptr);
        // Compared first, since with different row lengths the bytes could not be matched up.
        ASSERT_EQ(stream.Bitmap()->BytesPerRow(), model.OutputRowBytes());
        EXPECT_EQ(Bytes(stream.Bitmap()), model.Output());
    }

    BBitmap* Bitmap() { return stream.Bitmap(); }

private:
    const TestPicture& picture;
    ProgressiveBitmapStream stream;
    ReferenceStreamDitherer model;
    off_t position = 0;
    // Set when a write or seek leaves the running position, and carried until the model returns
    // false.
    bool jumped = false;
};

TEST(StreamDitherTest, AnyWritesSeeksAndJumpsMatchTheModel)
{
    // One generator serves all trials, so the operations of a trial depend on those before it; to
    // repeat a failing trial, run the earlier ones too.
    std::mt19937 random(2024);
    for (int trial = 0; trial < 40; trial++) {
        SCOPED_TRACE(trial);
        int32 width = 1 + int32(random() % 23);
        int32 height = 1 + int32(random() % 9);
        TestPicture picture(width, height, B_RGB32);
        picture.pixels = NoisePixels(picture.pixels.size(), uint32(trial));
        StreamAndModel both(picture);
        off_t end = 32 + off_t(picture.pixels.size());
        for (int op = 0; op < 30; op++) {
            // From nothing to one byte less than three rows, so pieces may be empty, split a pixel
            // or span rows.
            size_t length = random() % (3 * picture.rowBytes);
            switch (random() % 4) {
                case 0:
                case 1:
                    both.Write(length);
                    break;
                case 2:
                    // The remainder is at most one less than the pixel length, so the start lies
                    // on a pixel byte and not at the end.
                    both.WriteAt(32 + off_t(random() % (end - 32)), length);
                    break;
                case 3:
                    both.Seek(32 + off_t(random() % (end - 32)));
                    break;
            }
        }
        both.ExpectSameBytes();
    }
}

TEST(StreamDitherTest, AJumpBackDithersItsFirstRowFromTheLeftErrorAlone)
{
    TestPicture picture(9, 4, B_RGB32);
    picture.pixels = NoisePixels(picture.pixels.size(), 5);
    StreamAndModel both(picture);
    both.Write(4 * picture.rowBytes);
    // Rows 1 and 2 once more with the same pixels, so any index that changes does so because of
    // the error carried into it, which differs from the first pass.
    both.WriteAt(32 + picture.rowBytes, 2 * picture.rowBytes);
    both.ExpectSameBytes();
    // Seeking back and writing on: the seek marks the jump.
    both.Seek(32 + picture.rowBytes);
    // This time the write itself is sequential, so the flag set by Seek is all that tells the
    // model of the jump.
    both.Write(picture.rowBytes);
    both.ExpectSameBytes();
}

TEST(StreamDitherTest, WritesThatSplitAPixel)
{
    // A white pixel between grey ones, so that it has an index of its own.
    ASSERT_NE(index_for_color(255, 255, 255), 0);
    TestPicture picture(4, 1, B_RGB32);
    // Four bytes per pixel, three of colour and one unused, so pixel 1 takes bytes 4 to 7.
    picture.pixels = {90, 90, 90, 0, 255, 255, 255, 0, 90, 90, 90, 0, 30, 30, 30, 0};

    {
        SCOPED_TRACE("the first write ends after three bytes of pixel 1");
        StreamAndModel both(picture);
        both.Write(7);
        // The dithered bitmap has one byte per pixel, so byte 1 is pixel 1. It would be 0 if
        // nothing had been stored there.
        uint8 index = static_cast<uint8*>(both.Bitmap()->Bits())[1];
        EXPECT_NE(index, 0);
        // Brings the unused byte of pixel 1 and then pixels 2 and 3. Pixel 1 had all its colour
        // before, so its index must not change.
        both.Write(9);
        EXPECT_EQ(static_cast<uint8*>(both.Bitmap()->Bits())[1], index);
        both.ExpectSameBytes();
    }
    {
        SCOPED_TRACE("the first write ends after two bytes of pixel 1");
        StreamAndModel both(picture);
        // Stops after byte 5, with one colour byte of pixel 1 still to come. The pixel is complete
        // in neither write, and dithering goes on with pixel 2.
        both.Write(6);
        both.Write(10);
        EXPECT_EQ(static_cast<uint8*>(both.Bitmap()->Bits())[1], 0) << "left undithered";
        EXPECT_NE(static_cast<uint8*>(both.Bitmap()->Bits())[2], 0);
        both.ExpectSameBytes();
    }
}

TEST(StreamDitherTest, RowsLongerThanThePictureDitherOnlyItsWidth)
{
    const int32 width = 7;
    const int32 height = 5;
    std::vector<uint8> unpadded = NoisePixels(size_t(width) * height * 4, 11);
    std::vector<uint8> expected = DitheredWhole(width, height, unpadded);
    // Rows of 30, 36 and 1028 bytes for 28 bytes of pixels. The first is not a whole number of
    // pixels, so a row length cannot simply be divided by 4 to get the width.
    for (uint32 rowBytes : {4 * width + 2, 4 * width + 8, 4 * width + 1000}) {
        SCOPED_TRACE(rowBytes);
        ProgressiveBitmapStream stream(nullptr, nullptr, true, true);
        std::vector<uint8> header =
            BitsHeaderBytes('bits', BRect(0, 0, width - 1, height - 1), rowBytes, B_RGB32, rowBytes * height);
        ASSERT_EQ(stream.Write(header.data(), 32), 32);
        // The filler would count as white pixels if it were dithered, and the error from it would
        // alter the bytes that follow.
        std::vector<uint8> row(rowBytes, 0xFF);
        for (int32 y = 0; y < height; y++) {
            // Replaces the first 28 bytes alone, so the filler stays in place for every row.
            memcpy(row.data(), unpadded.data() + size_t(y) * width * 4, width * 4);
            ASSERT_EQ(stream.Write(row.data(), row.size()), ssize_t(rowBytes));
        }
        ASSERT_NE(stream.Bitmap(), nullptr);
        EXPECT_EQ(Bytes(stream.Bitmap()), expected);
    }
}

}  // namespace

// The dither thread follows the decoder: a picture delivered in odd pieces, then
// written over from the top again with other pixels (as a second pass does), gives
// the bytes of dithering every write in turn, whether the stream keeps the
// undithered pixels (which the dither thread then reads) or not.
TEST(StreamDitherTest, PipelinedDitheringEqualsDitheringEachWriteInTurn)
{
    const int32 width = 301;
    const int32 height = 97;
    for (bool keepOriginal : {false, true}) {
        SCOPED_TRACE(keepOriginal ? "keeping the original" : "without the original");
        // Supplies the header and the sizes; the pixels come from the two noise passes.
        TestPicture picture(width, height, B_RGB32);
        std::vector<uint8> passes[2] = {NoisePixels(picture.pixels.size(), 11), NoisePixels(picture.pixels.size(), 12)};
        ProgressiveBitmapStream stream(nullptr, nullptr, true, keepOriginal);
        ReferenceStreamDitherer model(width, height, picture.rowBytes, SystemPalette());
        ASSERT_EQ(stream.Write(picture.header.data(), 32), 32);
        bool jumped = false;
        // Rows are 1204 bytes, so the pieces range from a single byte, through 1205, one more than
        // a row, to 9000, which covers more than seven rows. The odd lengths make the cuts fall at
        // changing places within pixels.
        const size_t pieces[] = {1, 7, 4093, 333, 2, 1205, 17, 9000};
        for (const std::vector<uint8>& pass : passes) {
            // Does nothing in the first pass, as the header left the position at 32; in the second
            // it goes back from the end.
            ASSERT_EQ(stream.Seek(32, SEEK_SET), 32);
            size_t done = 0;
            for (size_t i = 0; done < pass.size(); i++) {
                size_t length = std::min(pieces[i % 8], pass.size() - done);
                ASSERT_EQ(stream.Write(pass.data() + done, length), ssize_t(length));
                // The seek back must be reported to the model by hand: the flag is set for the
                // first piece of the second pass, and otherwise the model's own answer is passed
                // on.
                jumped = model.Write(pass.data() + done, long(done), long(length),
                                     jumped || (i == 0 && done == 0 && &pass == &passes[1]));
                done += length;
            }
        }
        ASSERT_NE(stream.Bitmap(), nullptr);
        EXPECT_EQ(Bytes(stream.Bitmap()), model.Output());
    }
}
