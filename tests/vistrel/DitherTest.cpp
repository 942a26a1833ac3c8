// The diffusion step against values worked out by hand on a two-colour palette
// (black below red 128, white from 128 on), and the whole-picture dithering against
// the plain float model on the system palette.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "Dither.h"
#include "DitherReference.h"

namespace {

const uint8 kBlack = 0;
const uint8 kWhite = 1;

class BlackAndWhite {
public:
    BlackAndWhite() : colors(), indexes(32768)
    {
        colors[kBlack] = make_color(0, 0, 0);
        colors[kWhite] = make_color(255, 255, 255);
        // The key's top five bits are red's: red 127 gives 15 and black, red 128 gives 16 and
        // white. Green and blue have no say.
        for (uint32 key = 0; key < 32768; key++)
            indexes[key] = (key >> 10) >= 16 ? kWhite : kBlack;
    }
    DitherPalette Palette() const { return DitherPalette(colors, indexes.data()); }

private:
    rgb_color colors[256];
    std::vector<uint8> indexes;
};

// With equal channels the byte order does not matter, and the three channels carry the same error.
std::vector<uint8> GreyPixels(std::initializer_list<int> levels)
{
    std::vector<uint8> pixels;
    for (int level : levels) {
        pixels.insert(pixels.end(), {uint8(level), uint8(level), uint8(level), 0xFF});
    }
    return pixels;
}

// An error row of `entries` entries where every channel of entry i holds values[i].
std::vector<int16> Errors(std::initializer_list<int> values, size_t entries)
{
    // Three values per entry; entries without a given value stay 0. Callers ask for two entries
    // more than the pixels they dither, since pixel x reads entries x to x + 2.
    std::vector<int16> row(3 * entries, 0);
    size_t i = 0;
    for (int value : values) {
        std::fill(row.begin() + 3 * i, row.begin() + 3 * i + 3, int16(value));
        i++;
    }
    return row;
}

// Takes the first value of each entry. On grey input it speaks for the other two channels as well.
std::vector<int> RedErrors(const std::vector<int16>& row)
{
    std::vector<int> red;
    for (size_t i = 0; i < row.size(); i += 3)
        red.push_back(row[i]);
    return red;
}

TEST(DitherSegmentTest, FirstRowCarriesRightAndStoresErrorsForTheNextRow)
{
    BlackAndWhite bw;
    std::vector<uint8> source = GreyPixels({100, 100, 100, 100, 100});
    std::vector<int16> errors = Errors({}, 7);
    uint8 out[5];

    DitherSegment(source.data(), out, 5, errors.data(), bw.Palette(), false);
    // 100 -> black (+100); 100 + 43 -> white (-112); 100 - 49 -> black (+51);
    // 100 + 22 -> black (+122); 100 + 53 -> white, whose error is dropped.
    EXPECT_EQ(std::vector<uint8>(out, out + 5), (std::vector<uint8>{kBlack, kWhite, kBlack, kBlack, kWhite}));
    // The error of pixel x lies in entry x + 1. Entry 0 holds the empty carry of the row's start,
    // and entry 5 stays 0 because the last pixel's 153 - 255 = -102 is never stored.
    EXPECT_EQ(RedErrors(errors), (std::vector<int>{0, 100, -112, 51, 122, 0, 0}));

    // The next row: (0 + 5 x 100 + 3 x -112) / 16 = 10.25 -> 110 -> black.
    DitherSegment(source.data(), out, 1, errors.data(), bw.Palette(), false);
    EXPECT_EQ(out[0], kBlack);
    // A single pixel stores only the carry it started with, which is 0; its own error of 110 goes
    // nowhere.
    EXPECT_EQ(RedErrors(errors)[0], 0);
}

TEST(DitherSegmentTest, WeightedErrorIsCutTowardZeroAndChannelsAreClamped)
{
    struct Case {
        const char* name;
        int level;
        int above;  // the error of the pixel above, weighted 5/16
        uint8 index;
        int error;  // the pixel's own error, passed to the next column
    };
    // The first two levels sit at the edge between black and white. Rounding 2.5 up to 3 would
    // give 128 and white, and rounding -2.5 down to -3 would give 127 and black. In the last two,
    // 160 x 5/16 = 50 pushes the sum past the range, and the error is taken from the clamped
    // value, so it is 0.
    const Case cases[] = {
        {"2.5 becomes 2", 125, 8, kBlack, 127},
        {"-2.5 becomes -2", 130, -8, kWhite, -127},
        {"300 is looked up as 255", 250, 160, kWhite, 0},
        {"-40 is looked up as 0", 10, -160, kBlack, 0},
    };
    BlackAndWhite bw;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second pixel is there only to store the first one's error: entry 1 is written when
        // the pixel after it is handled.
        std::vector<uint8> source = GreyPixels({c.level, 0});
        std::vector<int16> errors = Errors({0, c.above}, 4);
        uint8 out[2];
        DitherSegment(source.data(), out, 2, errors.data(), bw.Palette(), false);
        EXPECT_EQ(out[0], c.index);
        EXPECT_EQ(RedErrors(errors)[1], c.error);
    }
}

TEST(DitherSegmentTest, LeftErrorOnlyTakesTheWholeLeftErrorAndNothingFromAbove)
{
    BlackAndWhite bw;
    std::vector<uint8> source = GreyPixels({60, 60, 60});
    std::vector<int16> errors = Errors({0, 80, 80, 80, 80}, 5);
    uint8 out[3];

    DitherSegment(source.data(), out, 3, errors.data(), bw.Palette(), true);
    // 60 -> black (+60); 60 + 60 -> black (+120); 60 + 120 -> white.
    EXPECT_EQ(std::vector<uint8>(out, out + 3), (std::vector<uint8>{kBlack, kBlack, kWhite}));
    // The whole error moves on, 60 and then 120, where the usual 7/16 would add only 26 to the
    // second pixel. Entries 3 and 4 keep their 80, as this row never writes them.
    EXPECT_EQ(RedErrors(errors), (std::vector<int>{0, 60, 120, 80, 80}));
}

TEST(DitherSegmentTest, OnePixelWideColumnPassesNoErrorDown)
{
    BlackAndWhite bw;
    std::vector<uint8> source = GreyPixels({100});
    std::vector<int16> errors = Errors({}, 3);
    // An error of 100 passed down would add 100 x 5/16 = 31 to the next row, and 131 would turn
    // white. Black in all four rows shows that nothing is passed.
    for (int row = 0; row < 4; row++) {
        uint8 out = 0xEE;
        DitherSegment(source.data(), &out, 1, errors.data(), bw.Palette(), false);
        EXPECT_EQ(out, kBlack);
    }
    EXPECT_EQ(RedErrors(errors), (std::vector<int>{0, 0, 0}));
}

// A picture whose colours put the errors through every sign and size.
std::vector<uint8> NoisePicture(int32 width, int32 height, uint32 seed)
{
    // The standard fixes this generator's sequence, so a seed gives the same picture on each run
    // and a failure can be repeated.
    std::mt19937 random(seed);
    std::vector<uint8> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = uint8(random());
    return pixels;
}

ReferencePalette SystemPalette()
{
    return {system_colors()->color_list, system_colors()->index_map};
}

// The size check also demands rows without gaps, as the pixels are copied in one block. When it
// fails, only this helper returns, and the test goes on.
void Fill(BBitmap& bitmap, const std::vector<uint8>& pixels)
{
    ASSERT_EQ(size_t(bitmap.BitsLength()), pixels.size());
    memcpy(bitmap.Bits(), pixels.data(), pixels.size());
}

TEST(DitherBitmapTest, MatchesTheFloatModelByteForByte)
{
    // A width of 1 makes one pixel both the first and the last of its row; the larger sizes let
    // errors build up over many rows and columns.
    const struct {
        int32 width;
        int32 height;
    } sizes[] = {{1, 9}, {5, 4}, {64, 33}, {317, 41}};
    for (auto size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        // A BRect includes its right and bottom edges, hence the - 1.
        BRect bounds(0, 0, size.width - 1, size.height - 1);
        BBitmap source(bounds, B_RGB32);
        BBitmap dest(bounds, B_CMAP8);
        std::vector<uint8> pixels = NoisePicture(size.width, size.height, uint32(size.width));
        Fill(source, pixels);
        // The filler makes bytes that the dithering does not write show up in the comparison.
        memset(dest.Bits(), 0xEE, dest.BitsLength());

        DitherBitmap(&source, &dest);

        std::vector<uint8> expected =
            ReferenceDitherPicture(pixels, size.width, size.height, dest.BytesPerRow(), SystemPalette());
        // The bytes after each row's last pixel are left alone.
        for (int32 y = 0; y < size.height; y++) {
            // The model leaves these bytes 0, so they are set to the filler before the buffers are
            // compared whole.
            for (int32 x = size.width; x < dest.BytesPerRow(); x++)
                expected[size_t(y) * dest.BytesPerRow() + x] = 0xEE;
        }
        const uint8* bits = static_cast<const uint8*>(dest.Bits());
        EXPECT_EQ(std::vector<uint8>(bits, bits + dest.BitsLength()), expected);
    }
}

TEST(DitherBitmapTest, ExactPaletteColourKeepsItsIndexEverywhere)
{
    const color_map* map = system_colors();
    int exact = -1;
    // Colours that share their upper five bits per channel share a key, and the map can name only
    // one of them. The search, from 255 down, takes the first colour whose key leads back to its
    // own index.
    for (int i = 255; i >= 0 && exact < 0; i--) {
        const rgb_color& c = map->color_list[i];
        if (map->index_map[((c.red & 0xf8) << 7) | ((c.green & 0xf8) << 2) | ((c.blue & 0xf8) >> 3)] == i)
            exact = i;
    }
    ASSERT_GE(exact, 0) << "the system palette has a colour that its index map finds";
    const rgb_color& colour = map->color_list[exact];

    BRect bounds(0, 0, 6, 4);
    BBitmap source(bounds, B_RGB32);
    BBitmap dest(bounds, B_CMAP8);
    uint8* pixel = static_cast<uint8*>(source.Bits());
    for (int32 i = 0; i < 7 * 5; i++, pixel += 4) {
        pixel[0] = colour.blue;
        pixel[1] = colour.green;
        pixel[2] = colour.red;
    }
    // Each pixel matches its palette colour exactly, so the error is 0 throughout and no neighbour
    // is shifted to another index.
    DitherBitmap(&source, &dest);
    for (int32 y = 0; y < 5; y++) {
        for (int32 x = 0; x < 7; x++)
            EXPECT_EQ(static_cast<uint8*>(dest.Bits())[y * dest.BytesPerRow() + x], exact);
    }
}

TEST(DitherBitmapTest, OtherColourSpacesLeaveTheOutputAlone)
{
    BRect bounds(0, 0, 3, 3);
    const struct {
        color_space source;
        color_space dest;
    } pairs[] = {{B_RGBA32, B_CMAP8}, {B_CMAP8, B_CMAP8}, {B_RGB32, B_GRAY8}};
    // The first two pairs have a source that is not B_RGB32, the third a destination that is not
    // B_CMAP8. Even B_RGBA32 is turned down, so alpha is not silently dropped.
    for (auto pair : pairs) {
        BBitmap source(bounds, pair.source);
        BBitmap dest(bounds, pair.dest);
        memset(source.Bits(), 0x80, source.BitsLength());
        memset(dest.Bits(), 0xEE, dest.BitsLength());
        DitherBitmap(&source, &dest);
        const uint8* bits = static_cast<const uint8*>(dest.Bits());
        EXPECT_TRUE(std::all_of(bits, bits + dest.BitsLength(), [](uint8 b) { return b == 0xEE; }))
            << "source " << pair.source << ", dest " << pair.dest;
    }
}

TEST(DitherBitmapTest, DifferentBoundsStayInsideBothBitmaps)
{
    // The source is 4 x 3 pixels and the destination 8 x 6, so only the left top part they share
    // can be written.
    BBitmap source(BRect(0, 0, 3, 2), B_RGB32);
    BBitmap dest(BRect(0, 0, 7, 5), B_CMAP8);
    std::vector<uint8> pixels = NoisePicture(4, 3, 7);
    Fill(source, pixels);
    memset(dest.Bits(), 0xEE, dest.BitsLength());

    DitherBitmap(&source, &dest);

    std::vector<uint8> expected = ReferenceDitherPicture(pixels, 4, 3, 4, SystemPalette());
    const uint8* bits = static_cast<const uint8*>(dest.Bits());
    for (int32 y = 0; y < 6; y++) {
        for (int32 x = 0; x < 8; x++) {
            // Inside the shared part the result equals the model's for the source alone, whose
            // rows are 4 bytes apart; elsewhere the filler must survive, also to the right of the
            // source's last column.
            uint8 want = (x < 4 && y < 3) ? expected[y * 4 + x] : 0xEE;
            EXPECT_EQ(bits[y * dest.BytesPerRow() + x], want) << x << ", " << y;
        }
    }
}

}  // namespace
