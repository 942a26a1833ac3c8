// The painter on tiny surfaces: every colour space drawn one to one, scaling,
// clipping, shapes, drawing modes and glyph masks, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "ColorConversion.h"
#include "Painter.h"

namespace {

// Marks pixels that nothing has drawn. A test must not draw this very colour, because Changed()
// would count such a pixel as untouched.
constexpr uint32 kSentinel = 0xff123456u;

// A small B_RGB32 surface filled with a sentinel colour.
class TinySurface {
public:
    // The surface points into fPixels, which is never resized, so the pointer holds for the
    // object's life. A copy of the object would still point at the first one's pixels.
    TinySurface(int32 width, int32 height) : fPixels((size_t)width * height, kSentinel)
    {
        fSurface.bits = (uint8*)fPixels.data();
        fSurface.width = width;
        fSurface.height = height;
        fSurface.bytesPerRow = width * 4;
        fClip.Set(BRect(0, 0, width - 1, height - 1));
    }

    // Each call makes a new painter on the same pixels, clip and dirty region, so this object must
    // outlive the painter, and dirty areas of several painters add up.
    kit::Painter Painter(const kit::PaintState& state = kit::PaintState())
    {
        return kit::Painter(fSurface, fClip, BPoint(0, 0), state, &fDirty);
    }
    // The top byte of B_RGB32 carries no colour, so it is forced to 255 and results compare equal
    // to rgb() whatever a draw left there.
    uint32 At(int32 x, int32 y) const { return fPixels[(size_t)y * fSurface.width + x] | 0xff000000u; }
    // Resets the pixels only; the clip and the collected dirty region stay as they were.
    void Fill(uint32 value) { std::fill(fPixels.begin(), fPixels.end(), value); }
    BRegion& Clip() { return fClip; }
    BRegion& Dirty() { return fDirty; }
    int32 Width() const { return fSurface.width; }
    int32 Height() const { return fSurface.height; }

    // The set of pixels that are not the sentinel, as a picture ('#' changed, '.' not).
    std::string Changed() const
    {
        // One line per row, each ended by a newline, so that an expected picture can be written as
        // a string and a failure prints both shapes.
        std::string picture;
        for (int32 y = 0; y < fSurface.height; y++) {
            for (int32 x = 0; x < fSurface.width; x++)
                picture += At(x, y) == kSentinel ? '.' : '#';
            picture += '\n';
        }
        return picture;
    }

private:
    std::vector<uint32> fPixels;
    kit::Surface fSurface;
    BRegion fClip;
    BRegion fDirty;
};

uint32 rgb(uint8 r, uint8 g, uint8 b)
{
    return kit::pack_argb(255, r, g, b);
}

kit::PaintState state_with(rgb_color high, drawing_mode mode = B_OP_COPY, rgb_color low = make_color(255, 255, 255))
{
    kit::PaintState state;
    state.high = high;
    state.low = low;
    state.mode = mode;
    return state;
}

// The rows come one after another, each padded as bytes_per_row_for() says; only the last may lack
// its padding. Fewer bytes than the rows before the last one need would make the unsigned
// subtraction wrap.
std::unique_ptr<BBitmap> bitmap_of(color_space space, int32 width, int32 height, const std::vector<uint8>& rows)
{
    std::unique_ptr<BBitmap> bitmap(new BBitmap(BRect(0, 0, width - 1, height - 1), space));
    size_t row = bytes_per_row_for(space, width);
    for (int32 y = 0; y < height; y++)
        memcpy((uint8*)bitmap->Bits() + (size_t)y * bitmap->BytesPerRow(), rows.data() + (size_t)y * row,
               std::min(row, rows.size() - (size_t)y * row));
    return bitmap;
}

}  // namespace

TEST(Painter, DrawsEveryColourSpaceOneToOne)
{
    const color_map* map = system_colors();
    // Read from the map, so the CMAP8 case follows the palette and does not repeat the entry's
    // values.
    rgb_color navy = map->color_list[250];
    // The bytes stand in memory order. In RGB32, {30, 20, 10, 0} is blue, green, red and unused,
    // hence rgb(10, 20, 30); the BIG spaces reverse this. GRAY1 takes its leftmost pixel from the
    // top bit, and a set bit is black: 0x80 gives black, then white. The spaces with alpha have it
    // fully set here, since a plain copy would otherwise show the checkerboard.
    struct Case {
        const char* name;
        color_space space;
        std::vector<uint8> row;  // two pixels
        uint32 first, second;
    } cases[] = {
        {"RGB32", B_RGB32, {30, 20, 10, 0, 50, 100, 200, 0}, rgb(10, 20, 30), rgb(200, 100, 50)},
        {"RGBA32", B_RGBA32, {30, 20, 10, 255, 50, 100, 200, 255}, rgb(10, 20, 30), rgb(200, 100, 50)},
        {"RGB32_BIG", B_RGB32_BIG, {0, 10, 20, 30, 0, 200, 100, 50}, rgb(10, 20, 30), rgb(200, 100, 50)},
        {"RGBA32_BIG", B_RGBA32_BIG, {255, 10, 20, 30, 255, 200, 100, 50}, rgb(10, 20, 30), rgb(200, 100, 50)},
        {"RGB24", B_RGB24, {30, 20, 10, 50, 100, 200, 0, 0}, rgb(10, 20, 30), rgb(200, 100, 50)},
        {"RGB24_BIG", B_RGB24_BIG, {10, 20, 30, 200, 100, 50, 0, 0}, rgb(10, 20, 30), rgb(200, 100, 50)},
        // 5-6-5: 0x8408 is (16, 32, 8), widened to (132, 130, 66); 0xF800 is pure red.
        {"RGB16", B_RGB16, {0x08, 0x84, 0x00, 0xF8}, rgb(132, 130, 66), rgb(255, 0, 0)},
        {"RGB16_BIG", B_RGB16_BIG, {0x84, 0x08, 0xF8, 0x00}, rgb(132, 130, 66), rgb(255, 0, 0)},
        // x-5-5-5: 0x411F is (16, 8, 31), widened to (132, 66, 255); 0x03E0 is pure green.
        {"RGB15", B_RGB15, {0x1F, 0x41, 0xE0, 0x03}, rgb(132, 66, 255), rgb(0, 255, 0)},
        {"RGB15_BIG", B_RGB15_BIG, {0x41, 0x1F, 0x03, 0xE0}, rgb(132, 66, 255), rgb(0, 255, 0)},
        {"RGBA15", B_RGBA15, {0x1F, 0xC1, 0xE0, 0x83}, rgb(132, 66, 255), rgb(0, 255, 0)},
        {"RGBA15_BIG", B_RGBA15_BIG, {0xC1, 0x1F, 0x83, 0xE0}, rgb(132, 66, 255), rgb(0, 255, 0)},
        {"CMAP8", B_CMAP8, {215, 250, 0, 0}, rgb(255, 255, 255), rgb(navy.red, navy.green, navy.blue)},
        {"GRAY8", B_GRAY8, {0, 128, 0, 0}, rgb(0, 0, 0), rgb(128, 128, 128)},
        {"GRAY1", B_GRAY1, {0x80, 0, 0, 0}, rgb(0, 0, 0), rgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        // The surface leaves a border around the two pixels, so a draw that is one pixel too wide
        // or misplaced shows in the picture.
        TinySurface surface(4, 3);
        auto bitmap = bitmap_of(c.space, 2, 1, c.row);
        surface.Painter().DrawBitmap(bitmap.get(), BRect(0, 0, 1, 0), BRect(1, 1, 2, 1));
        EXPECT_EQ(surface.At(1, 1), c.first) << c.name;
        EXPECT_EQ(surface.At(2, 1), c.second) << c.name;
        EXPECT_EQ(surface.Changed(), "....\n.##.\n....\n") << c.name;
        // The dirty region must be exactly what was drawn, neither the whole surface nor empty.
        EXPECT_EQ(surface.Dirty().Frame(), BRect(1, 1, 2, 1)) << c.name;
    }
}

TEST(Painter, DrawsPartOfABitmapWhoseBoundsDoNotStartAtZero)
{
    TinySurface surface(3, 2);
    std::unique_ptr<BBitmap> bitmap(new BBitmap(BRect(10, 20, 13, 21), B_GRAY8));
    uint8* bits = (uint8*)bitmap->Bits();
    // Each pixel gets its own value: 0 to 30 in the first row, 100 to 130 in the second. A wrong
    // row or column can therefore be read from the result.
    for (int32 y = 0; y < 2; y++)
        for (int32 x = 0; x < 4; x++)
            bits[y * bitmap->BytesPerRow() + x] = (uint8)(y * 100 + x * 10);
    // The source is in the bitmap's coordinates: column 11 is the second one stored, so the first
    // pixel shows 10.
    surface.Painter().DrawBitmap(bitmap.get(), BRect(11, 20, 13, 21), BRect(0, 0, 2, 1));
    EXPECT_EQ(surface.At(0, 0), rgb(10, 10, 10));
    EXPECT_EQ(surface.At(2, 0), rgb(30, 30, 30));
    EXPECT_EQ(surface.At(0, 1), rgb(110, 110, 110));
    // A source reaching past the bitmap draws only what exists.
    surface.Fill(kSentinel);
    // Only columns 12 and 13 of row 21 exist. They keep their one to one places, and are not
    // stretched over the three by two destination.
    surface.Painter().DrawBitmap(bitmap.get(), BRect(12, 21, 14, 22), BRect(0, 0, 2, 1));
    EXPECT_EQ(surface.Changed(), "##.\n...\n");
    EXPECT_EQ(surface.At(1, 0), rgb(130, 130, 130));
}

TEST(Painter, ScalesToSharpSquaresUpAndToTheMeanDown)
{
    TinySurface surface(4, 4);
    auto up = bitmap_of(B_GRAY8, 2, 2, {10, 20, 0, 0, 30, 40, 0, 0});
    surface.Painter().DrawBitmap(up.get(), BRect(0, 0, 1, 1), BRect(0, 0, 3, 3));
    for (int32 y = 0; y < 4; y++)
        for (int32 x = 0; x < 4; x++) {
            // Each source pixel becomes a block of two by two: at (2, 3) the value is 10 + 10 + 20
            // = 40, the last pixel of the source.
            uint8 v = (uint8)(10 + 10 * (x / 2) + 20 * (y / 2));
            EXPECT_EQ(surface.At(x, y), rgb(v, v, v)) << x << "," << y;
        }
    TinySurface small(2, 1);
    auto down = bitmap_of(B_GRAY8, 4, 1, {0, 50, 100, 150});
    // Two source pixels fall under each destination pixel: (0 + 50) / 2 = 25 and (100 + 150) / 2 =
    // 125. Picking a single pixel would give neither.
    small.Painter().DrawBitmap(down.get(), BRect(0, 0, 3, 0), BRect(0, 0, 1, 0));
    EXPECT_EQ(small.At(0, 0), rgb(25, 25, 25));  // the mean of the pixels under each destination pixel
    EXPECT_EQ(small.At(1, 0), rgb(125, 125, 125));
}

TEST(Painter, ClipsEveryOperationToItsRegion)
{
    // Two squares that touch nowhere: clipping to the region's frame, or to its first rectangle
    // alone, would give another picture.
    TinySurface surface(6, 4);
    surface.Clip().Set(BRect(0, 0, 1, 1));
    surface.Clip().Include(BRect(4, 2, 5, 3));
    const char* expected = "##....\n##....\n....##\n....##\n";
    surface.Painter(state_with(make_color(255, 0, 0))).FillRect(BRect(0, 0, 5, 3), B_SOLID_HIGH);
    EXPECT_EQ(surface.Changed(), expected);
    EXPECT_EQ(surface.At(5, 3), rgb(255, 0, 0));

    surface.Fill(kSentinel);
    // Six pixels of a byte each are padded to 8, and four rows of 8 make the 32 bytes.
    auto bitmap = bitmap_of(B_CMAP8, 6, 4, std::vector<uint8>(32, 215));
    surface.Painter().DrawBitmap(bitmap.get(), BRect(0, 0, 5, 3), BRect(0, 0, 5, 3));
    EXPECT_EQ(surface.Changed(), expected);

    surface.Fill(kSentinel);
    // The line by itself would leave parts of the squares unpainted. The full mask that follows
    // fills them, so one comparison checks that neither went outside the clip.
    surface.Painter().StrokeLine(BPoint(0, 0), BPoint(5, 3), B_SOLID_HIGH);
    uint8 mask[24];
    memset(mask, 255, sizeof(mask));
    // After the mask come its bytes per row, its width and height, and the position of its top
    // left corner.
    surface.Painter().BlendMask(mask, 6, 6, 4, 0, 0);
    EXPECT_EQ(surface.Changed(), expected);
}

TEST(Painter, ShapesCoverExactlyTheirPixels)
{
    // The pictures fix which edge pixels belong to a shape: right and bottom edges are included,
    // so FillRect(1, 1, 3, 2) is three pixels wide and two high.
    struct Case {
        const char* name;
        std::function<void(kit::Painter&)> draw;
        const char* picture;
    } cases[] = {
        {"FillRect", [](kit::Painter& p) { p.FillRect(BRect(1, 1, 3, 2), B_SOLID_HIGH); },
         "......\n.###..\n.###..\n......\n......\n......\n"},
        {"StrokeRect", [](kit::Painter& p) { p.StrokeRect(BRect(0, 0, 4, 3), B_SOLID_HIGH); },
         "#####.\n#...#.\n#...#.\n#####.\n......\n......\n"},
        {"StrokeLine", [](kit::Painter& p) { p.StrokeLine(BPoint(0, 0), BPoint(5, 5), B_SOLID_HIGH); },
         "#.....\n.#....\n..#...\n...#..\n....#.\n.....#\n"},
        {"FillEllipse", [](kit::Painter& p) { p.FillEllipse(BRect(0, 0, 5, 5), B_SOLID_HIGH); },
         ".####.\n######\n######\n######\n######\n.####.\n"},
        {"StrokeEllipse", [](kit::Painter& p) { p.StrokeEllipse(BRect(0, 0, 5, 5), B_SOLID_HIGH); },
         ".####.\n##..##\n#....#\n#....#\n##..##\n.####.\n"},
        {"FillTriangle",
         [](kit::Painter& p) {
             // The corners are pixels of the shape: the top row has all 6, and each row below has
             // one fewer.
             BPoint corners[3] = {BPoint(0, 0), BPoint(5, 0), BPoint(0, 5)};
             p.FillPolygon(corners, 3, B_SOLID_HIGH);
         },
         "######\n#####.\n####..\n###...\n##....\n#.....\n"},
        {"StrokeTriangle",
         [](kit::Painter& p) {
             BPoint corners[3] = {BPoint(0, 0), BPoint(5, 0), BPoint(0, 5)};
             // The true closes the outline: without the edge from the last corner back to the
             // first, the left column would be missing.
             p.StrokePolygon(corners, 3, true, B_SOLID_HIGH);
         },
         "######\n#...#.\n#..#..\n#.#...\n##....\n#.....\n"},
        {"FillRoundRect", [](kit::Painter& p) { p.FillRoundRect(BRect(0, 0, 5, 3), 2, 2, B_SOLID_HIGH); },
         ".####.\n######\n######\n.####.\n......\n......\n"},
    };
    for (const Case& c : cases) {
        // A fresh surface for each case keeps one shape's pixels out of the next picture.
        TinySurface surface(6, 6);
        kit::Painter painter = surface.Painter(state_with(make_color(0, 0, 0)));
        c.draw(painter);
        EXPECT_EQ(surface.Changed(), c.picture) << c.name;
    }
}

TEST(Painter, DrawingModesTreatTransparencyAsTheirNamesSay)
{
    // In memory order the first pixel has alpha 0 and the second is opaque red. The 9s would show
    // up if the clear pixel were drawn after all.
    auto transparentAndRed = bitmap_of(B_RGBA32, 2, 1, {9, 9, 9, 0, 0, 0, 255, 255});
    TinySurface over(2, 1);
    over.Painter(state_with(make_color(0, 0, 0), B_OP_OVER))
        .DrawBitmap(transparentAndRed.get(), BRect(0, 0, 1, 0), BRect(0, 0, 1, 0));
    EXPECT_EQ(over.At(0, 0), kSentinel);
    EXPECT_EQ(over.At(1, 0), rgb(255, 0, 0));

    // B_RGB32 has no alpha, so a pixel is clear by having this colour. Both pixels have 0 in the
    // fourth byte and yet green is drawn, so that byte must not be taken for alpha.
    rgb_color key = B_TRANSPARENT_32_BIT;
    auto keyed = bitmap_of(B_RGB32, 2, 1, {key.blue, key.green, key.red, 0, 0, 255, 0, 0});
    TinySurface keyedOver(2, 1);
    keyedOver.Painter(state_with(make_color(0, 0, 0), B_OP_OVER))
        .DrawBitmap(keyed.get(), BRect(0, 0, 1, 0), BRect(0, 0, 1, 0));
    EXPECT_EQ(keyedOver.At(0, 0), kSentinel);
    EXPECT_EQ(keyedOver.At(1, 0), rgb(0, 255, 0));

    // Alpha 128 of 255 over white leaves 255 * 127 / 255 = 127 of green and blue, while red is 255
    // on both sides.
    auto halfRed = bitmap_of(B_RGBA32, 1, 1, {0, 0, 255, 128});
    TinySurface alpha(1, 1);
    alpha.Fill(rgb(255, 255, 255));
    alpha.Painter(state_with(make_color(0, 0, 0), B_OP_ALPHA))
        .DrawBitmap(halfRed.get(), BRect(0, 0, 0, 0), BRect(0, 0, 0, 0));
    EXPECT_EQ(alpha.At(0, 0), rgb(255, 127, 127));

    // B_OP_COPY shows transparency over a checkerboard of 8-pixel squares.
    std::vector<uint8> clearRow(9 * 4, 0);
    clearRow[3] = 128;  // the first pixel half-covers its square with black
    auto clear = bitmap_of(B_RGBA32, 9, 1, clearRow);
    TinySurface copy(9, 1);
    copy.Painter().DrawBitmap(clear.get(), BRect(0, 0, 8, 0), BRect(0, 0, 8, 0));
    // Black at alpha 128 over the white square leaves 127, so the blending is done with the
    // checkerboard and not with the white or sentinel pixels on the surface.
    EXPECT_EQ(copy.At(0, 0), rgb(127, 127, 127));
    EXPECT_EQ(copy.At(7, 0), rgb(255, 255, 255));
    EXPECT_EQ(copy.At(8, 0), rgb(204, 204, 204));

    TinySurface invert(2, 1);
    invert.Fill(rgb(10, 20, 30));
    // Inverting takes each channel from 255, so 10, 20, 30 becomes 245, 235, 225; the black high
    // colour plays no part in it.
    invert.Painter(state_with(make_color(0, 0, 0), B_OP_INVERT)).FillRect(BRect(0, 0, 0, 0), B_SOLID_HIGH);
    EXPECT_EQ(invert.At(0, 0), rgb(245, 235, 225));
    EXPECT_EQ(invert.At(1, 0), rgb(10, 20, 30));
}

TEST(Painter, PatternsMixHighAndLow)
{
    TinySurface surface(4, 2);
    surface.Painter(state_with(make_color(255, 0, 0), B_OP_COPY, make_color(0, 0, 255)))
        .FillRect(BRect(0, 0, 3, 1), B_MIXED_COLORS);
    // The high colour falls where x + y is even, the low one on the rest, counted from the
    // surface's corner.
    for (int32 y = 0; y < 2; y++)
        for (int32 x = 0; x < 4; x++)
            EXPECT_EQ(surface.At(x, y), (x + y) % 2 == 0 ? rgb(255, 0, 0) : rgb(0, 0, 255)) << x << "," << y;
    // B_OP_OVER leaves the low half alone.
    surface.Fill(kSentinel);
    surface.Painter(state_with(make_color(255, 0, 0), B_OP_OVER)).FillRect(BRect(0, 0, 3, 1), B_MIXED_COLORS);
    EXPECT_EQ(surface.Changed(), "#.#.\n.#.#\n");
}

TEST(Painter, GlyphMasksBlendTheHighColour)
{
    TinySurface surface(3, 1);
    surface.Fill(rgb(255, 255, 255));
    // Each byte is a coverage: 255 paints the high colour, 0 leaves the pixel, and 128 leaves 255
    // * 127 / 255 = 127 of the white below.
    const uint8 mask[3] = {255, 128, 0};
    surface.Painter(state_with(make_color(0, 0, 0))).BlendMask(mask, 3, 3, 1, 0, 0);
    EXPECT_EQ(surface.At(0, 0), rgb(0, 0, 0));
    EXPECT_EQ(surface.At(1, 0), rgb(127, 127, 127));
    EXPECT_EQ(surface.At(2, 0), rgb(255, 255, 255));
}
