// Colour, the system palette, bitmaps, regions, the screen and fonts.
#include <gtest/gtest.h>

#include <cstring>

#include "Bitmap.h"
#include "Font.h"
#include "GraphicsDefs.h"
#include "Region.h"
#include "Screen.h"
#include "SystemPalette.h"

namespace {

// Packs the top five bits of each channel into the 15-bit index of index_map, red highest. Grey
// 222 gives 27 per channel, so the key is 27 * 1024 + 27 * 32 + 27 = 0x6f7b.
uint16 key_of(rgb_color c)
{
    return (uint16)(((c.red & 0xf8) << 7) | ((c.green & 0xf8) << 2) | ((c.blue & 0xf8) >> 3));
}

// The squared distance is enough for ranking colours and stays in integers; its largest value, 3 *
// 255 * 255 = 195075, fits easily.
int32 distance(rgb_color a, int r, int g, int b)
{
    return (a.red - r) * (a.red - r) + (a.green - g) * (a.green - g) + (a.blue - b) * (a.blue - b);
}

}  // namespace

TEST(SystemPalette, EveryColourIsItsOwnNearestAndTheMapPicksTheNearest)
{
    const color_map* map = system_colors();
    // Callers may keep the pointer: asking again gives the same map, not a copy.
    ASSERT_EQ(map, system_colors());
    for (int32 i = 0; i < 256; i++) {
        if (i == B_TRANSPARENT_8_BIT)
            continue;
        // This also demands that no two of these colours share a key. If two agreed in the top
        // five bits of each channel, one of them would get the other's index.
        EXPECT_EQ(map->index_map[key_of(map->color_list[i])], i) << "palette index " << i;
    }
    // The panels' grey and pure black and white are exact.
    EXPECT_EQ(map->color_list[index_for_color(222, 222, 222)], make_color(222, 222, 222));
    EXPECT_EQ(map->color_list[index_for_color(0, 0, 0)], make_color(0, 0, 0));
    EXPECT_EQ(map->color_list[index_for_color(255, 255, 255)], make_color(255, 255, 255));
    // A key no palette colour owns goes to a nearest colour, never the transparent one.
    for (int32 key : {0x0421, 0x1234, 0x4210, 0x7ffe, 0x2a5a}) {
        // Widens five bits to eight by repeating the top three below them, so that 0 stays 0 and
        // 31 becomes 255. Key 0x4210 holds 16 in each channel, which gives 128 + 4 = 132.
        int r = ((key >> 10) & 31) << 3 | ((key >> 10) & 31) >> 2;
        int g = ((key >> 5) & 31) << 3 | ((key >> 5) & 31) >> 2;
        int b = (key & 31) << 3 | (key & 31) >> 2;
        uint8 chosen = map->index_map[key];
        EXPECT_NE(chosen, B_TRANSPARENT_8_BIT);
        int32 best = INT32_MAX;
        // The loop stops before index 255, so the transparent entry does not compete for the best
        // distance.
        for (int32 i = 0; i < 255; i++)
            best = std::min(best, distance(map->color_list[i], r, g, b));
        // Distances are compared, not indexes: where two colours are equally near, either one is
        // accepted.
        EXPECT_EQ(distance(map->color_list[chosen], r, g, b), best) << "key " << key;
    }
}

// FNV-1a over the bytes of a colour map.
uint64 fingerprint(const color_map& map)
{
    // Hashes the struct's memory as it lies, so the result depends on field order and byte order
    // as well as on the colours.
    const uint8* bytes = reinterpret_cast<const uint8*>(&map);
    uint64 hash = 1469598103934665603ull;
    // The product is meant to wrap at 64 bits, which unsigned arithmetic defines.
    for (size_t i = 0; i < sizeof(map); i++)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// The map is a table written at build time: it must hold exactly what computing it
// gives, and what the kit has always shown (the fingerprint of the map as it was
// computed at run time before).
TEST(SystemPalette, TheBuiltTableIsTheComputedMap)
{
    // Static storage keeps the large table off the stack and starts it zeroed, so a byte that the
    // computation leaves alone has a known value in the comparison.
    static color_map computed;
    system_palette::compute_color_map(&computed);
    EXPECT_EQ(memcmp(system_colors(), &computed, sizeof(color_map)), 0);
    // The comparison above passes if the table and the computation change together; the fixed
    // fingerprint fails then.
    EXPECT_EQ(fingerprint(*system_colors()), 0x1e3985dfd04fdda0ull);
}

TEST(ColorSpaces, RowsArePaddedToFourBytes)
{
    // The expected bytes are the pixel bits rounded up to whole bytes, then to a multiple of four:
    // 33 one-bit pixels need 5 bytes and take 8, and 5 pixels of 24 bits need 15 and take 16. A
    // space without a known layout gives 0 for both values.
    struct Case {
        color_space space;
        int32 width;
        size_t bytes;
        int32 bits;
    } cases[] = {
        {B_RGB32, 3, 12, 32}, {B_RGBA32, 1, 4, 32},        {B_RGB32_BIG, 2, 8, 32},
        {B_RGB24, 1, 4, 24},  {B_RGB24, 3, 12, 24},        {B_RGB24_BIG, 5, 16, 24},
        {B_RGB16, 3, 8, 16},  {B_RGB15, 1, 4, 16},         {B_RGBA15_BIG, 2, 4, 16},
        {B_CMAP8, 5, 8, 8},   {B_GRAY8, 4, 4, 8},          {B_GRAY1, 1, 4, 1},
        {B_GRAY1, 33, 8, 1},  {B_NO_COLOR_SPACE, 4, 0, 0}, {(color_space)0x0006, 4, 0, 0},
    };
    for (const Case& c : cases) {
        // std::hex sticks to the stream, so std::dec is needed before the width.
        EXPECT_EQ(bytes_per_row_for(c.space, c.width), c.bytes) << std::hex << c.space << std::dec << " x" << c.width;
        EXPECT_EQ(bits_per_pixel_for(c.space), c.bits) << std::hex << c.space;
    }
}

TEST(Bitmap, NewPixelsAreZeroSmallAndLarge)
{
    // The last bounds start away from (0, 0) and make 3000 by 2000 pixels, so the size must come
    // from the difference of the edges.
    for (BRect bounds : {BRect(0, 0, 2, 1), BRect(0, 0, 1023, 767), BRect(10, 20, 3009, 2019)}) {
        BBitmap bitmap(bounds, B_RGB32);
        ASSERT_EQ(bitmap.InitCheck(), B_OK);
        // IntegerWidth() is right minus left, one less than the number of pixels: 3009 - 10 + 1 =
        // 3000.
        int32 width = bounds.IntegerWidth() + 1;
        EXPECT_EQ(bitmap.BytesPerRow(), width * 4);
        EXPECT_EQ(bitmap.BitsLength(), width * 4 * (bounds.IntegerHeight() + 1));
        const uint8* bits = (const uint8*)bitmap.Bits();
        // Reads a sample, about 5900 of the largest bitmap's 24 million bytes. The step is a
        // prime, so the samples fall at changing offsets within rows and pages.
        for (int32 i = 0; i < bitmap.BitsLength(); i += 4093)
            ASSERT_EQ(bits[i], 0) << "byte " << i;
        // The stride can step over the end, so the last byte is checked by itself.
        EXPECT_EQ(bits[bitmap.BitsLength() - 1], 0);
    }
    BBitmap odd(BRect(0, 0, 2, 2), B_CMAP8);
    EXPECT_EQ(odd.BytesPerRow(), 4);
}

TEST(Bitmap, RefusesWhatItCannotOrMustNotMake)
{
    // The first case asks for 40000 * 40000 pixels, 6.4 billion bytes; in the second an edge alone
    // is beyond the int32 range.
    struct Case {
        const char* what;
        BRect bounds;
        color_space space;
    } cases[] = {
        {"pixels past the limit", BRect(0, 0, 39999, 39999), B_RGB32},
        {"a size that overflows 32 bits", BRect(0, 0, 3e9f, 3e9f), B_RGB32},
        {"invalid bounds", BRect(0, 0, -1, 10), B_RGB32},
        {"an unknown colour space", BRect(0, 0, 9, 9), (color_space)0x0011},
    };
    for (const Case& c : cases) {
        BBitmap bitmap(c.bounds, c.space);
        // Which error comes back is left open. What counts is that a refused bitmap reports it and
        // has no pixels to write to.
        EXPECT_NE(bitmap.InitCheck(), B_OK) << c.what;
        EXPECT_FALSE(bitmap.IsValid()) << c.what;
        EXPECT_EQ(bitmap.Bits(), nullptr) << c.what;
    }
}

TEST(Bitmap, SetBitsConvertsPaletteRows)
{
    BBitmap bitmap(BRect(0, 0, 1, 1), B_RGB32);
    const color_map* map = system_colors();
    uint8 indexes[8] = {5, 200, 0, 0, 17, 0, 0, 0};  // two rows of two, padded to four bytes
    bitmap.SetBits(indexes, sizeof(indexes), 0, B_CMAP8);
    const uint8* bits = (const uint8*)bitmap.Bits();
    for (int32 pixel : {0, 1, 2, 3}) {
        // Goes through the source with its padded stride of 4: pixel 2, the first of the second
        // row, is byte 4 and holds index 17.
        uint8 index = indexes[(pixel / 2) * 4 + pixel % 2];
        rgb_color c = map->color_list[index];
        // The destination has its own stride, and B_RGB32 lies in memory as blue, green, red and
        // an unused byte, which is not checked.
        const uint8* p = bits + (pixel / 2) * bitmap.BytesPerRow() + (pixel % 2) * 4;
        EXPECT_EQ(p[0], c.blue) << pixel;
        EXPECT_EQ(p[1], c.green) << pixel;
        EXPECT_EQ(p[2], c.red) << pixel;
    }
}

TEST(Region, IncludeExcludeAndIntersectKeepDisjointPixels)
{
    BRegion region(BRect(0, 0, 9, 9));
    region.Exclude(BRect(3, 3, 5, 5));
    EXPECT_FALSE(region.Contains(4, 4));
    EXPECT_TRUE(region.Contains(2, 4));
    EXPECT_TRUE(region.Contains(6, 5));
    // The sum reaches 91 only if the rectangles neither overlap nor lose a pixel. Edges are
    // inclusive, hence the + 1 on each side.
    int32 area = 0;
    for (int32 i = 0; i < region.CountRects(); i++) {
        clipping_rect r = region.RectAtInt(i);
        area += (r.right - r.left + 1) * (r.bottom - r.top + 1);
    }
    EXPECT_EQ(area, 100 - 9);
    // This row fills part of the hole and also sticks out on the right, so the region grows to
    // column 12 while most of the hole stays.
    region.Include(BRect(4, 4, 12, 4));
    EXPECT_TRUE(region.Contains(4, 4));
    EXPECT_TRUE(region.Contains(12, 4));
    EXPECT_EQ(region.Frame(), BRect(0, 0, 12, 9));
    BRegion other(BRect(8, 0, 20, 20));
    region.IntersectWith(&other);
    // What is left is columns 8 and 9 in all ten rows, and columns 10 to 12 in row 4 only. The
    // frame is the box around both.
    EXPECT_EQ(region.Frame(), BRect(8, 0, 12, 9));
    EXPECT_FALSE(region.Intersects(BRect(0, 0, 7, 9)));
}

TEST(Screen, ReportsFrameColourSpaceAndPalette)
{
    BScreen screen;
    ASSERT_TRUE(screen.IsValid());
    EXPECT_TRUE(screen.Frame().IsValid());
    EXPECT_EQ(screen.Frame().LeftTop(), BPoint(0, 0));
    EXPECT_TRUE(screen.ColorSpace() == B_RGB32 || screen.ColorSpace() == B_CMAP8);
    EXPECT_EQ(screen.ColorMap(), system_colors());
    EXPECT_EQ(screen.ColorForIndex(screen.IndexForColor(make_color(255, 0, 0))), make_color(255, 0, 0));
    // Alpha 0 decides here: the colour itself would have a near match in the palette.
    EXPECT_EQ(screen.IndexForColor(make_color(9, 9, 9, 0)), B_TRANSPARENT_8_BIT);
}

TEST(Fonts, MeasureTheKitsFontsAndShortenText)
{
    font_family family;
    font_style style;
    be_plain_font->GetFamilyAndStyle(&family, &style);
    EXPECT_STREQ(family, "DejaVu Sans");
    font_height height;
    be_plain_font->GetHeight(&height);
    // The limits are loose shares of the font size, so they catch wrong units or swapped values
    // without tying the test to exact metrics.
    EXPECT_GT(height.ascent, be_plain_font->Size() * 0.6f);
    EXPECT_GT(height.descent, 1);
    EXPECT_LT(height.ascent + height.descent, be_plain_font->Size() * 1.6f);

    // Widths add up glyph by glyph: no kerning is applied between the two letters.
    EXPECT_FLOAT_EQ(be_plain_font->StringWidth("ab"),
                    be_plain_font->StringWidth("a") + be_plain_font->StringWidth("b"));
    EXPECT_GT(be_bold_font->StringWidth("Picture Information"), be_plain_font->StringWidth("Picture Information"));
    EXPECT_FLOAT_EQ(be_fixed_font->StringWidth("iiii"), be_fixed_font->StringWidth("MMMM"));
    EXPECT_GT(be_plain_font->StringWidth("\xE2\x80\xA6"), 0) << "the ellipsis has a glyph";

    BFont font(be_plain_font);
    EXPECT_EQ(font.SetFamilyAndStyle("No Such Family At All", "Book"), B_NAME_NOT_FOUND);
    // A failed lookup must leave the font as it was, not half changed.
    EXPECT_EQ(font, *be_plain_font);
    font.SetSize(24);
    // Twice the width is right when the plain font's size is 12; the slack of 3 allows for
    // rounding in each glyph.
    EXPECT_NEAR(font.StringWidth("Vistrel"), 2 * be_plain_font->StringWidth("Vistrel"), 3);

    const char* name = "a-rather-long-picture-name.png";
    char shortened[64];
    float limit = be_plain_font->StringWidth(name) / 2;
    be_plain_font->TruncateString(name, B_TRUNCATE_END, limit, shortened);
    // The limit covers the ellipsis too: the shortened text with it must fit in half the name's
    // width.
    EXPECT_LE(be_plain_font->StringWidth(shortened), limit);
    EXPECT_EQ(strncmp(shortened, "a-rather", 8), 0);
    // The ellipsis takes three bytes in UTF-8, so the last three bytes are compared.
    EXPECT_STREQ(shortened + strlen(shortened) - 3, "\xE2\x80\xA6");
    be_plain_font->TruncateString(name, B_TRUNCATE_END, 1000, shortened);
    EXPECT_STREQ(shortened, name);
}
