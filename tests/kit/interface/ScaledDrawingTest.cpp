// Bitmaps drawn at other sizes on small surfaces: reductions against a box-filter
// reference computed in double precision, enlargements as exact blocks, partial and
// scrolled redraws against whole ones, changed rows, transparency and the 8-bit
// screen (also through a view in a window on the headless screen).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "ColorConversion.h"
#include "Painter.h"
#include "ScaledDrawing.h"
#include "WindowTestSupport.h"

namespace {

// Opaque, and compared with its alpha byte included, because At() here gives the stored value
// unchanged.
constexpr uint32 kUntouched = 0xff123456u;

// A B_RGB32 surface whose painters draw with a given origin and clip.
class Canvas {
public:
    // The surface refers to this object's own vector, which keeps its size; copying a Canvas would
    // leave the copy drawing into the first one's pixels.
    Canvas(int32 width, int32 height) : fPixels((size_t)width * height, kUntouched)
    {
        fSurface.bits = (uint8*)fPixels.data();
        fSurface.width = width;
        fSurface.height = height;
        fSurface.bytesPerRow = width * 4;
        fClip.Set(BRect(0, 0, width - 1, height - 1));
    }

    // Every draw gets its own state and a dirty region that is dropped afterwards. Only the pixels
    // and the clip last from one call to the next, so a test that narrows the clip keeps it for
    // later draws.
    void Draw(const BBitmap* bitmap, BRect source, BRect destination, BPoint origin = BPoint(0, 0),
              drawing_mode mode = B_OP_COPY, bool paletteScreen = false)
    {
        kit::PaintState state;
        state.mode = mode;
        BRegion dirty;
        kit::Painter painter(fSurface, fClip, origin, state, &dirty);
        // Has to come before the draw: it is what makes a reduced palette picture come out
        // diffused.
        painter.SetPaletteScreen(paletteScreen);
        painter.DrawBitmap(bitmap, source, destination);
    }

    uint32 At(int32 x, int32 y) const { return fPixels[(size_t)y * fSurface.width + x]; }
    BRegion& Clip() { return fClip; }
    int32 Width() const { return fSurface.width; }
    int32 Height() const { return fSurface.height; }
    const std::vector<uint32>& Pixels() const { return fPixels; }

private:
    std::vector<uint32> fPixels;
    kit::Surface fSurface;
    BRegion fClip;
};

// A picture as 0xAARRGGBB values, and the bitmap holding it.
struct Picture {
    int32 width;
    int32 height;
    // Row after row without padding, unlike a bitmap, whose rows may be padded. Copying between
    // the two needs both strides.
    std::vector<uint32> pixels;

    uint32 At(int32 x, int32 y) const { return pixels[(size_t)y * width + x]; }

    // Converts to the given space, so narrow ones such as B_RGB16 or B_CMAP8 lose detail. A test
    // that needs the exact stored values has to read them back.
    std::unique_ptr<BBitmap> Bitmap(color_space space = B_RGB32) const
    {
        std::unique_ptr<BBitmap> bitmap(new BBitmap(BRect(0, 0, width - 1, height - 1), space));
        for (int32 y = 0; y < height; y++)
            kit::write_pixels(space, (uint8*)bitmap->Bits() + (size_t)y * bitmap->BytesPerRow(), 0, width,
                              pixels.data() + (size_t)y * width);
        return bitmap;
    }
};

// Calls value row by row, from left to right. A function that keeps state, as in noise(), depends
// on this order to give the same picture again.
Picture make_picture(int32 width, int32 height, const std::function<uint32(int32, int32)>& value)
{
    Picture picture = {width, height, std::vector<uint32>((size_t)width * height)};
    for (int32 y = 0; y < height; y++)
        for (int32 x = 0; x < width; x++)
            picture.pixels[(size_t)y * width + x] = value(x, y);
    return picture;
}

uint32 grey(uint32 v)
{
    return kit::pack_argb(255, (uint8)v, (uint8)v, (uint8)v);
}

// Neighbours differ by the full range, so a reduction that skips or misweights a pixel is far from
// the mean.
Picture checker(int32 width, int32 height)
{
    return make_picture(width, height, [](int32 x, int32 y) { return grey(((x + y) & 1) ? 255 : 0); });
}

// The odd columns have a different value in each channel, so channels that are swapped or mixed up
// show as errors.
Picture stripes(int32 width, int32 height)
{
    return make_picture(width, height,
                        [](int32 x, int32) { return x & 1 ? kit::pack_argb(255, 250, 10, 130) : grey(5); });
}

Picture noise(int32 width, int32 height, uint32 seed = 7)
{
    // The same seed gives the same picture, and another seed another one; the multiplication is
    // meant to wrap at 32 bits. The shift drops the low bits, which repeat soonest in such a
    // generator, and leaves the top byte free for full alpha.
    uint32 state = seed;
    return make_picture(width, height, [&](int32, int32) {
        state = state * 1664525u + 1013904223u;
        return 0xff000000u | (state >> 8);
    });
}

// Counts channels from the lowest byte of 0xAARRGGBB: 0 is blue, 1 green, 2 red and 3 alpha.
double channel(uint32 p, int c)
{
    return (double)((p >> (8 * c)) & 0xff);
}

// Part of [from, to) inside pixel i.
double overlap(double from, double to, int32 i)
{
    // The weight of one pixel in a footprint: for [2.5, 5), pixel 2 counts 0.5, pixels 3 and 4
    // count 1, and pixel 5 gives 0 because negative lengths are cut off.
    return std::max(0.0, std::min(to, i + 1.0) - std::max(from, (double)i));
}

// What a screen pixel at (x, y) of a picture drawn at (scaleX, scaleY) with its
// corner at the surface's (0, 0) must show: channel c of the coverage-weighted mean
// of the premultiplied values under its footprint, blended over the checkerboard.
double reference(const Picture& picture, double scaleX, double scaleY, int32 x, int32 y, int c)
{
    // The footprint is the screen pixel's square taken back to the picture: at scale 0.4, x = 1
    // covers [2.5, 5).
    double x0 = x / scaleX, x1 = (x + 1) / scaleX, y0 = y / scaleY, y1 = (y + 1) / scaleY;
    double sum = 0, alpha = 0, area = 0;
    // Covers every pixel the footprint touches, but stays inside the picture. Truncation works as
    // floor here because the coordinates are not negative.
    for (int32 j = std::max(0, (int32)y0); j < std::min(picture.height, (int32)std::ceil(y1)); j++)
        for (int32 i = std::max(0, (int32)x0); i < std::min(picture.width, (int32)std::ceil(x1)); i++) {
            double w = overlap(x0, x1, i) * overlap(y0, y1, j);
            uint32 p = picture.At(i, j);
            double a = channel(p, 3) / 255;
            // Colours are weighted by their alpha, so a clear pixel's hidden colour does not leak
            // into the mean.
            sum += w * a * channel(p, c);
            alpha += w * a;
            area += w;
        }
    // Divides by the area found inside the picture, not by the whole footprint. With 61 columns at
    // 0.37, the last pixel reaches from 59.46 to 62.16, and only 1.54 of that counts; otherwise
    // edges would fade.
    sum /= area;
    alpha /= area;
    // The sum already carries alpha, so only the checkerboard is multiplied, by the part left
    // uncovered. For opaque pictures this term is zero.
    return sum + (1 - alpha) * channel(kit::checkerboard_at(x, y), c);
}

// The largest difference, over every drawn pixel and channel, from the reference.
double worst_error(const Canvas& canvas, const Picture& picture, double scaleX, double scaleY)
{
    // A screen pixel is drawn when its centre lies inside: a width of 24.4 gives 24 pixels and
    // 22.57 gives 23. The canvas must be at least this large, since At() checks no range.
    int32 width = (int32)std::ceil(picture.width * scaleX - 0.5),
          height = (int32)std::ceil(picture.height * scaleY - 0.5);
    double worst = 0;
    for (int32 y = 0; y < height; y++)
        for (int32 x = 0; x < width; x++)
            for (int c = 0; c < 3; c++)
                worst = std::max(worst,
                                 std::fabs(channel(canvas.At(x, y), c) - reference(picture, scaleX, scaleY, x, y, c)));
    return worst;
}

// A BRect names its last pixel, so the size is reduced by 1. The fraction is kept, as 61 columns
// at 0.4 end at 23.4, because rounding it would change the scale.
BRect zoomed(const Picture& picture, double scaleX, double scaleY)
{
    return BRect(0, 0, (float)(picture.width * scaleX - 1), (float)(picture.height * scaleY - 1));
}

}  // namespace

TEST(ScaledDrawing, ReductionsAreTheBoxFilterOfTheStoredValues)
{
    struct Case {
        const char* name;
        Picture picture;
        double scaleX, scaleY;
    };
    // Mixes scales that are one over a whole number with others, and sizes that do not divide
    // evenly, so footprints end inside pixels and at the picture's edge. One case reduces across
    // and enlarges down.
    const Case cases[] = {
        {"checker at 0.4", checker(61, 43), 0.4, 0.4},
        {"checker at 0.37", checker(61, 43), 0.37, 0.37},
        {"checker at 0.7 by 0.55", checker(61, 43), 0.7, 0.55},
        {"stripes at 0.4", stripes(61, 43), 0.4, 0.4},
        {"stripes at 0.29", stripes(61, 43), 0.29, 0.29},
        {"stripes at 0.45 by 2", stripes(61, 20), 0.45, 2},
        {"stripes at 1/3", stripes(60, 42), 1.0 / 3, 1.0 / 3},
        {"noise at 1/2 (a reduction)", noise(64, 48), 0.5, 0.5},
        {"noise at 1/6 (a reduction)", noise(66, 50), 1.0 / 6, 1.0 / 6},
        {"noise at 1/16, odd size (a reduction)", noise(83, 71), 1.0 / 16, 1.0 / 16},
        {"checker at 1/32 (a reduction)", checker(200, 130), 1.0 / 32, 1.0 / 32},
        {"noise at 0.23", noise(61, 43), 0.23, 0.23},
    };
    for (const Case& c : cases) {
        Canvas canvas(80, 60);
        auto bitmap = c.picture.Bitmap();
        canvas.Draw(bitmap.get(), bitmap->Bounds(), zoomed(c.picture, c.scaleX, c.scaleY));
        // Two levels of 255 leave room for rounding in integer steps, but not for a wrong weight:
        // a missed checker pixel costs far more.
        EXPECT_LE(worst_error(canvas, c.picture, c.scaleX, c.scaleY), 2.0) << c.name;
    }
}

TEST(ScaledDrawing, EveryColourSpaceReducesByItsOwnValues)
{
    Picture picture = noise(40, 30);
    for (color_space space : {B_RGB24, B_RGB16, B_GRAY8, B_CMAP8, B_RGBA32}) {
        // The reference is the picture as the space stores it.
        auto bitmap = picture.Bitmap(space);
        // Reads the converted bitmap back, so what the colour space lost does not count as an
        // error of the scaling.
        Picture stored = {picture.width, picture.height, std::vector<uint32>(picture.pixels.size())};
        for (int32 y = 0; y < picture.height; y++)
            kit::read_pixels(space, (const uint8*)bitmap->Bits() + (size_t)y * bitmap->BytesPerRow(), 0, picture.width,
                             stored.pixels.data() + (size_t)y * picture.width);
        for (double scale : {0.5, 0.3}) {
            Canvas canvas(40, 30);
            canvas.Draw(bitmap.get(), bitmap->Bounds(), zoomed(picture, scale, scale));
            EXPECT_LE(worst_error(canvas, stored, scale, scale), 2.0) << space << " at " << scale;
        }
    }
}

// Bounds that do not start at zero move the source and the reported rows with them.
TEST(ScaledDrawing, BitmapCoordinatesFollowTheBounds)
{
    Picture picture = noise(64, 48);
    auto atZero = picture.Bitmap();
    // 73 - 10 + 1 = 64 by 67 - 20 + 1 = 48 pixels: the same size and space as the other bitmap, so
    // both have the same stride and the bytes can be copied whole.
    BBitmap offset(BRect(10, 20, 73, 67), B_RGB32);
    memcpy(offset.Bits(), atZero->Bits(), (size_t)atZero->BitsLength());
    Canvas expected(16, 12), seen(16, 12);
    expected.Draw(atZero.get(), BRect(0, 0, 63, 47), BRect(0, 0, 15, 11));
    seen.Draw(&offset, BRect(10, 20, 73, 67), BRect(0, 0, 15, 11));
    EXPECT_EQ(seen.Pixels(), expected.Pixels());

    // Another seed, so the four rows surely change. Without new pixels, stale results would pass
    // unnoticed.
    Picture fresh = noise(64, 48, 9);
    memcpy((uint8*)offset.Bits() + 28 * offset.BytesPerRow(), &fresh.pixels[28 * 64], 4 * 64 * 4);
    memcpy((uint8*)atZero->Bits() + 28 * offset.BytesPerRow(), &fresh.pixels[28 * 64], 4 * 64 * 4);
    // Rows 28 to 31 in memory are 48 to 51 in a bitmap whose top is 20. At a quarter of the size
    // they make up the destination's row 7.
    kit::NoteBitmapRowsChanged(&offset, 48, 51);
    kit::NoteBitmapRowsChanged(atZero.get(), 28, 31);
    expected.Draw(atZero.get(), BRect(0, 0, 63, 47), BRect(0, 0, 15, 11));
    seen.Draw(&offset, BRect(10, 20, 73, 67), BRect(0, 0, 15, 11));
    EXPECT_EQ(seen.Pixels(), expected.Pixels()) << "rows reported in the bitmap's own coordinates";
}

// Rectangles from a program's arithmetic may be absurd: nothing is drawn outside
// the surface, nothing crashes.
TEST(ScaledDrawing, AbsurdRectanglesDrawNothingAmiss)
{
    Picture picture = noise(20, 10);
    auto bitmap = picture.Bitmap();
    const float huge = 1e30f, nan = std::nanf("");
    // Among these are a NaN edge, inverted corners, a nearly empty rectangle and edges beyond the
    // int32 range, where converting a float without checking it first is undefined in C++.
    const BRect rects[] = {
        BRect(0, 0, huge, huge), BRect(-huge, -huge, huge, huge), BRect(nan, 0, 9, 9),  BRect(0, 0, 1e-7f, 1e-7f),
        BRect(5, 5, 2, 2),       BRect(-1e9f, 0, -1e9f + 30, 9),  BRect(0, 0, 2e9f, 5), BRect(3.3f, 2.7f, 12.1f, 8.6f)};
    for (const BRect& destination : rects)
        for (const BRect& source : {bitmap->Bounds(), BRect(-5, -5, 40, 40), BRect(2.5f, 1.5f, 7.25f, 3.75f)}) {
            Canvas canvas(8, 6);
            canvas.Draw(bitmap.get(), source, destination);
            // The same rectangles again with blending and for the palette screen, as these ask for
            // other ways of drawing. Both calls only have to return.
            canvas.Draw(bitmap.get(), source, destination, BPoint(0, 0), B_OP_ALPHA, true);
        }
    // A fractional rectangle covers the pixels whose centres it holds: [2, 6.9) x [2, 4.9).
    Canvas canvas(8, 6);
    // The right edge is 3.9 + 1 + 2 = 6.9: column 6 has its centre at 6.5 and is drawn, column 7
    // at 7.5 is not. Downwards, 4.9 lets in row 4 and leaves out row 5.
    canvas.Draw(bitmap.get(), bitmap->Bounds(), BRect(0, 0, 3.9f, 1.9f), BPoint(2, 2));
    for (int32 y = 0; y < 6; y++)
        for (int32 x = 0; x < 8; x++)
            EXPECT_EQ(canvas.At(x, y) == kUntouched, x < 2 || x > 6 || y < 2 || y > 4) << x << "," << y;
}

TEST(ScaledDrawing, EnlargementsAreSharpSquares)
{
    Picture picture = noise(7, 5);
    auto bitmap = picture.Bitmap();
    // At the fractional scales the blocks differ in width: at 1.5, column 1 shows source pixel 1
    // and so does column 2, as 2.5 / 1.5 is 1.67, while column 0 alone shows pixel 0.
    for (double scale : {2.0, 3.0, 2.5, 1.5, 1.25}) {
        Canvas canvas(24, 16);
        canvas.Draw(bitmap.get(), bitmap->Bounds(), zoomed(picture, scale, scale));
        // Counts the drawn pixels by their centres, as worst_error() does, and takes each one's
        // value from the source pixel under its centre. No blending between neighbours is allowed.
        for (int32 y = 0; y < (int32)std::ceil(picture.height * scale - 0.5) && y < 16; y++)
            for (int32 x = 0; x < (int32)std::ceil(picture.width * scale - 0.5) && x < 24; x++)
                ASSERT_EQ(canvas.At(x, y), picture.At((int32)((x + 0.5) / scale), (int32)((y + 0.5) / scale)))
                    << scale << ": " << x << "," << y;
    }
}

// A redraw of any part, clipped or scrolled, gives the pixels a whole redraw gives.
TEST(ScaledDrawing, PartialAndScrolledRedrawsEqualAWholeRedraw)
{
    Picture picture = noise(150, 111);
    auto bitmap = picture.Bitmap();
    auto palette = picture.Bitmap(B_CMAP8);
    struct Case {
        const char* name;
        const BBitmap* bitmap;
        double scale;
        bool paletteScreen;
        // At 0.37 the left edge would be 30 / 0.37, which a float can only round, so a slightly
        // different scale could come out. At 2/3 it is 45 and at 2.5 it is 12, both exact.
        bool exactPart;  // the part on show has a source rectangle that floats hold exactly
    };
    const Case cases[] = {
        {"reduced to 0.37", bitmap.get(), 0.37, false, false},
        {"reduced to 1/4", bitmap.get(), 0.25, false, true},
        {"reduced to 2/3", bitmap.get(), 2.0 / 3, false, true},
        {"enlarged to 1.5", bitmap.get(), 1.5, false, true},
        {"enlarged to 2.5", bitmap.get(), 2.5, false, true},
        {"palette reduced to 0.37, diffused", palette.get(), 0.37, true, false},
    };
    // Moves the drawing up and to the left: point (30, 15) of the whole picture lands on the
    // canvas's corner.
    const BPoint scrolled(-30, -15);
    for (const Case& c : cases) {
        BRect whole(0, 0, (float)(picture.width * c.scale - 1), (float)(picture.height * c.scale - 1));
        Canvas expected(90, 75);
        expected.Draw(c.bitmap, c.bitmap->Bounds(), whole, scrolled, B_OP_COPY, c.paletteScreen);

        // Drawn in strips, as exposes come.
        Canvas pieces(90, 75);
        // The four strips tile the canvas without gap or overlap. Their edges fall at no round
        // place, so they cut through blocks, footprints and, in the last case, the diffusion
        // pattern.
        for (BRect strip : {BRect(0, 0, 89, 6), BRect(0, 7, 30, 74), BRect(31, 7, 89, 40), BRect(31, 41, 89, 74)}) {
            // Only the clip changes, while source and destination stay whole. What a pixel shows
            // must therefore not depend on where the drawing starts.
            pieces.Clip().Set(strip);
            pieces.Draw(c.bitmap, c.bitmap->Bounds(), whole, scrolled, B_OP_COPY, c.paletteScreen);
        }
        EXPECT_EQ(pieces.Pixels(), expected.Pixels()) << c.name;
        if (!c.exactPart)
            continue;

        // From a source rectangle that is only the part on show.
        Canvas part(90, 75);
        // The canvas in the picture's scrolled coordinates: 90 by 75 pixels from (30, 15).
        BRect visible(30, 15, 119, 89);
        // Takes the visible edges back to the picture. The + 1 and - 1 turn the last pixel into an
        // edge and back: at 2.5 the right side is 120 / 2.5 - 1 = 47. At 1/4 the rectangle runs
        // far past the picture, and only the existing part is to be drawn.
        BRect source((float)(visible.left / c.scale), (float)(visible.top / c.scale),
                     (float)((visible.right + 1) / c.scale - 1), (float)((visible.bottom + 1) / c.scale - 1));
        part.Draw(c.bitmap, source, visible, scrolled, B_OP_COPY, c.paletteScreen);
        EXPECT_EQ(part.Pixels(), expected.Pixels()) << c.name << ", drawn from the part on show";
    }
}

TEST(ScaledDrawing, ReductionsAreMadeAtTheFirstReducedDrawAndCostAThird)
{
    Picture picture = noise(640, 480);
    auto bitmap = picture.Bitmap();
    Canvas canvas(160, 120);
    // These three draws must come before the one at a quarter, as the memory is expected to be
    // taken by that one and kept.
    canvas.Draw(bitmap.get(), bitmap->Bounds(), bitmap->Bounds());
    canvas.Draw(bitmap.get(), BRect(0, 0, 9, 9), BRect(0, 0, 39, 39));
    canvas.Draw(bitmap.get(), bitmap->Bounds(), zoomed(picture, 0.3, 0.3));
    EXPECT_EQ(kit::ScaledDrawingMemory(bitmap.get()), 0u) << "one to one, enlarged, and read from the picture";
    canvas.Draw(bitmap.get(), bitmap->Bounds(), zoomed(picture, 0.25, 0.25));
    size_t bytes = kit::ScaledDrawingMemory(bitmap.get());
    EXPECT_GT(bytes, 0u);
    // Halving both sides again and again takes 1/4 + 1/16 + 1/64 and so on, which stays below a
    // third of the picture; 0.34 leaves a little for rounding and bookkeeping.
    EXPECT_LE(bytes, (size_t)(0.34 * bitmap->BitsLength()));
}

// Rows written after the reductions exist show at the next draw, however written.
TEST(ScaledDrawing, ChangedRowsShowAtTheNextDraw)
{
    const double scale = 0.25;
    Picture picture = noise(96, 64);
    auto bitmap = picture.Bitmap();
    Canvas canvas(24, 16);
    canvas.Draw(bitmap.get(), bitmap->Bounds(), zoomed(picture, scale, scale));
    // The rest means something only if reductions already exist that can go stale.
    ASSERT_GT(kit::ScaledDrawingMemory(bitmap.get()), 0u);

    // Changes only the expected picture; the bitmap gets the same rows afterwards, through the
    // case's store. Both have to be done before the draw, or the comparison fails.
    auto write_rows = [&](int32 first, int32 last, uint32 seed) {
        Picture fresh = noise(96, 64, seed);
        for (int32 y = first; y <= last; y++)
            for (int32 x = 0; x < picture.width; x++)
                picture.pixels[(size_t)y * picture.width + x] = fresh.At(x, y);
    };
    struct Case {
        const char* name;
        int32 first, last;
        std::function<void(int32, int32)> store;
    };
    // Fetched once, before the cases run, so the first case writes through a pointer it already
    // had and relies on its report to make the rows show.
    uint8* bits = (uint8*)bitmap->Bits();
    // Neither range starts and ends on a multiple of four, so some reduced rows mix old and new:
    // destination row 2 is made of rows 8 and 9, unchanged, and 10 and 11, rewritten.
    const Case cases[] = {
        {"written and reported", 10, 21,
         [&](int32 first, int32 last) {
             for (int32 y = first; y <= last; y++)
                 memcpy(bits + (size_t)y * bitmap->BytesPerRow(), &picture.pixels[(size_t)y * picture.width],
                        (size_t)picture.width * 4);
             kit::NoteBitmapRowsChanged(bitmap.get(), first, last);
         }},
        {"through SetBits", 33, 40,
         [&](int32 first, int32 last) {
             // Length and offset are in bytes: 8 rows of 384 bytes are written from byte 33 * 384
             // = 12672 on.
             bitmap->SetBits(&picture.pixels[(size_t)first * picture.width], (last - first + 1) * picture.width * 4,
                             first * bitmap->BytesPerRow(), B_RGB32);
         }},
    };
    // Every case gets new noise, so rows that were not refreshed differ from the expected ones.
    uint32 seed = 100;
    for (const Case& c : cases) {
        write_rows(c.first, c.last, seed++);
        c.store(c.first, c.last);
        canvas.Draw(bitmap.get(), bitmap->Bounds(), zoomed(picture, scale, scale));
        // Compares the whole picture, so rows outside the reported range must have kept their
        // values too.
        EXPECT_LE(worst_error(canvas, picture, scale, scale), 1.0) << c.name;
    }

    // A bitmap whose writers never report: a write after Bits() still shows.
    Picture other = noise(96, 64, 200);
    auto unreported = other.Bitmap();
    canvas.Draw(unreported.get(), unreported->Bounds(), zoomed(other, scale, scale));
    other = noise(96, 64, 201);
    // The order is the point: the draw above has made the reductions, and only then is Bits()
    // asked for and written through. The plain copy works because rows of 96 four-byte pixels have
    // no padding.
    memcpy(unreported->Bits(), other.pixels.data(), other.pixels.size() * 4);
    canvas.Draw(unreported.get(), unreported->Bounds(), zoomed(other, scale, scale));
    EXPECT_LE(worst_error(canvas, other, scale, scale), 1.0) << "written after Bits() and never reported";
}

TEST(ScaledDrawing, TransparencyKeepsTheCheckerboardAtScreenScale)
{
    // Alpha runs through its range and jumps from 255 back to 0, so footprints mix clear and
    // opaque pixels. The colours stay within a byte: at most 63 * 4 = 252 and 47 * 5 = 235.
    Picture picture = make_picture(64, 48, [](int32 x, int32 y) {
        uint8 alpha = (uint8)((x * 4 + y * 5) % 256);
        return kit::pack_argb(alpha, (uint8)(x * 4), 200, (uint8)(y * 5));
    });
    auto bitmap = picture.Bitmap(B_RGBA32);
    for (double scale : {0.5, 0.4, 1.0 / 3}) {
        Canvas canvas(40, 30);
        canvas.Draw(bitmap.get(), bitmap->Bounds(), zoomed(picture, scale, scale));
        EXPECT_LE(worst_error(canvas, picture, scale, scale), 2.0) << scale;
    }
    // Enlarged, a clear pixel shows squares of 8 screen pixels, not of picture pixels.
    Picture clear = make_picture(4, 4, [](int32, int32) { return 0u; });
    auto clearBitmap = clear.Bitmap(B_RGBA32);
    Canvas canvas(40, 40);
    // Each picture pixel is 10 screen pixels wide here, and the squares are 8, so a checkerboard
    // scaled along with the picture could not match.
    canvas.Draw(clearBitmap.get(), clearBitmap->Bounds(), BRect(0, 0, 39, 39));
    for (int32 y = 0; y < 40; y++)
        for (int32 x = 0; x < 40; x++)
            ASSERT_EQ(canvas.At(x, y), kit::checkerboard_at(x, y)) << x << "," << y;
}

namespace {

// A flat colour error-diffused to the system palette, as a picture is for the
// 8-bit screen.
std::unique_ptr<BBitmap> dithered_field(int32 width, int32 height, const int32 colour[3])
{
    std::unique_ptr<BBitmap> bitmap(new BBitmap(BRect(0, 0, width - 1, height - 1), B_CMAP8));
    // Has a spare column on each side and a spare row below, so passing the error on from an edge
    // pixel needs no range check; what lands there is dropped.
    std::vector<double> error((size_t)(width + 2) * (height + 1) * 3, 0);
    // Returns a reference so that errors can be added in place. The + 1 makes x = -1 the spare
    // left column.
    auto at = [&](int32 x, int32 y, int c) -> double& { return error[((size_t)y * (width + 2) + x + 1) * 3 + c]; };
    const color_map* map = system_colors();
    for (int32 y = 0; y < height; y++)
        for (int32 x = 0; x < width; x++) {
            int32 want[3];
            // Clamped because index_for_color() takes bytes: a wanted value of 260 would wrap
            // round to 4.
            for (int c = 0; c < 3; c++)
                want[c] = std::clamp((int32)std::lround(colour[c] + at(x, y, c)), 0, 255);
            uint8 index = index_for_color((uint8)want[0], (uint8)want[1], (uint8)want[2]);
            ((uint8*)bitmap->Bits())[(size_t)y * bitmap->BytesPerRow() + x] = index;
            rgb_color got = map->color_list[index];
            int32 have[3] = {got.red, got.green, got.blue};
            for (int c = 0; c < 3; c++) {
                double e = want[c] - have[c];
                // The weights 7, 3, 5 and 1 make up 16 sixteenths, so the whole error goes to
                // pixels not visited yet and the average colour is kept. An error of 16 passes on
                // 7, 3, 5 and 1.
                at(x + 1, y, c) += e * 7 / 16;
                at(x - 1, y + 1, c) += e * 3 / 16;
                at(x, y + 1, c) += e * 5 / 16;
                at(x + 1, y + 1, c) += e / 16;
            }
        }
    return bitmap;
}

}  // namespace

// On the 8-bit screen a reduced palette picture is diffused again, so that it keeps
// its colour on average instead of taking the nearest palette colour.
TEST(ScaledDrawing, PalettePicturesStayDiffusedOnThe8BitScreen)
{
    const int32 colour[3] = {201, 93, 37};
    const color_map* map = system_colors();
    rgb_color nearest = map->color_list[index_for_color(201, 93, 37)];
    // If the palette had this colour, or one very near, the field would be almost flat, and taking
    // the nearest colour would pass as well.
    ASSERT_GE(std::abs(nearest.red - 201) + std::abs(nearest.green - 93) + std::abs(nearest.blue - 37), 12)
        << "the test needs a colour the palette does not have";
    auto bitmap = dithered_field(240, 180, colour);
    Canvas canvas(80, 60);
    // A third of the size: each screen pixel stands for nine dots, whose mean is then diffused to
    // palette colours.
    canvas.Draw(bitmap.get(), bitmap->Bounds(), BRect(0, 0, 79, 59), BPoint(0, 0), B_OP_COPY, true);

    // Holds the palette as opaque values, the form in which the canvas stores its pixels.
    std::set<uint32> palette;
    for (int32 i = 0; i < 256; i++)
        palette.insert(kit::pack_color(map->color_list[i]) | 0xff000000u);
    double sums[3] = {0, 0, 0};
    std::set<uint32> used;
    for (uint32 p : canvas.Pixels()) {
        ASSERT_TRUE(palette.count(p)) << std::hex << p << " is not a palette colour";
        used.insert(p);
        // The colour is listed red first while channel() counts from blue, so 2 - c matches them.
        for (int c = 0; c < 3; c++)
            sums[c] += channel(p, 2 - c);
    }
    EXPECT_GT(used.size(), 1u) << "posterised to one colour";
    // A single pixel may be far off; the mean over the 4800 pixels has to be within 3 levels of
    // the wanted colour.
    for (int c = 0; c < 3; c++)
        EXPECT_NEAR(sums[c] / canvas.Pixels().size(), colour[c], 3.0) << "channel " << c;

    // Off the 8-bit screen the same draw is the plain mean, a colour between the dots.
    Canvas plain(80, 60);
    plain.Draw(bitmap.get(), bitmap->Bounds(), BRect(0, 0, 79, 59));
    // Shows that the diffusion depends on the screen: without it, this pixel is the mean of its
    // dots and matches no palette entry.
    EXPECT_FALSE(palette.count(plain.At(40, 30)));
}

namespace {

// A view that draws its bitmap reduced to its whole bounds.
class ReducedView : public BView {
public:
    // Keeps the bare pointer and does not own the bitmap, which must live as long as the view can
    // still draw.
    ReducedView(BRect frame, const BBitmap* bitmap)
        : BView(frame, "reduced", B_FOLLOW_NONE, B_WILL_DRAW), fBitmap(bitmap)
    {
        // Keeps the window from filling the view with a background first, so the pixels read later
        // come from Draw() alone.
        SetViewColor(B_TRANSPARENT_32_BIT);
    }
    // Draws the whole picture whatever part is asked for, and leaves the cutting to the clip.
    void Draw(BRect) override { DrawBitmap(fBitmap, fBitmap->Bounds(), Bounds()); }

private:
    const BBitmap* fBitmap;
};

}  // namespace

class ScaledDrawingInAWindow : public HeadlessTest {};

// The view learns which screen it draws for: after a switch to the 8-bit screen the
// same draw comes out diffused.
TEST_F(ScaledDrawingInAWindow, ViewsDiffuseReducedPalettePicturesOnThe8BitScreen)
{
    const int32 colour[3] = {201, 93, 37};
    // Declared before the window and so destroyed after it, because the view inside goes on using
    // it.
    auto bitmap = dithered_field(96, 96, colour);
    LooperHolder<BWindow> window(new BWindow(BRect(40, 40, 71, 71), "reduced", B_TITLED_WINDOW, 0));
    // 96 pixels shown in 32: a third, as in the test above, and in the painter's draw below.
    window->AddChild(new ReducedView(BRect(0, 0, 31, 31), bitmap.get()));
    ShowAndWait(window.get());
    // What a painter gives for the same draw, for either screen.
    auto painted = [&](bool paletteScreen) {
        Canvas canvas(32, 32);
        canvas.Draw(bitmap.get(), bitmap->Bounds(), BRect(0, 0, 31, 31), BPoint(0, 0), B_OP_COPY, paletteScreen);
        return canvas.Pixels();
    };
    // Reads the window pixel by pixel and sets the alpha byte, so that the result compares
    // directly with the canvas's pixels.
    auto shown = [&] {
        std::vector<uint32> pixels;
        for (int32 y = 0; y < 32; y++)
            for (int32 x = 0; x < 32; x++)
                pixels.push_back(kit::pack_color(HeadlessDisplay::PixelAt(window.get(), BPoint(x, y))) | 0xff000000u);
        return pixels;
    };
    // If both screens gave the same picture, the comparisons below could not tell whether the view
    // noticed the switch.
    ASSERT_NE(painted(false), painted(true));
    EXPECT_EQ(shown(), painted(false));

    ASSERT_EQ(HeadlessDisplay::SetScreen(1024, 768, B_CMAP8), B_OK);
    // The view belongs to the window's own thread, so this thread has to hold the lock while it
    // touches it.
    ASSERT_TRUE(window->Lock());
    window->ChildAt(0)->Invalidate();
    window->Unlock();
    // Invalidate() only asks for a redraw, which the window does in its own thread; the pixels may
    // be read only after that.
    Settle(window.get());
    EXPECT_EQ(shown(), painted(true)) << "diffused for the 8-bit screen";
}
