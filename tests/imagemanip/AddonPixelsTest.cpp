// Every add-on on small pictures whose results are known pixel by pixel.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "AddonTestSupport.h"
#include "Message.h"

namespace {

// A 3 x 2 picture with a different colour everywhere:  A B C
//                                                        D E F
const uint32 A = 0xFF112233, B = 0xFF445566, C = 0xFF778899;
// Values are written 0xAARRGGBB, and picture lists run row by row from the top left, so index 3 of
// the six is D, the start of the second row.
const uint32 D = 0xFFAABBCC, E = 0xFFDDEEFF, F = 0xFF000000;
const std::vector<uint32> kSixColours = {A, B, C, D, E, F};
// The same picture half transparent; the alpha bytes must travel with their pixels.
const uint32 kHalf = 0x7FFFFFFF;
// The mask clears only the top bit, turning alpha 0xFF into 0x7F and leaving the colours as they
// are. Opaque and translucent pixels alternate, so an alpha byte left behind by its pixel shows
// up.
const std::vector<uint32> kSixTranslucent = {A & kHalf, B, C& kHalf, D, E& kHalf, F};

// Pure colours and their Rec. 601 brightness: red, green, blue, white, black, mid grey.
const std::vector<uint32> kPrimaries = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF808080};
// These fit weights of 77, 150 and 29 out of 256, rounded to nearest. Green is 150 * 255 / 256 =
// 149.4, thus 0x95, where 0.587 * 255 would round to 0x96. The weights add up to 256, so white and
// mid grey keep their value.
const std::vector<uint32> kPrimaryGreys = {0x4D, 0x95, 0x1D, 0xFF, 0x00, 0x80};

// Multiplying by 0x010101 copies the grey byte into red, green and blue: Grey32(0x4D, 0x20) is
// 0x204D4D4D. A grey above 0xFF would spill into the alpha byte.
uint32 Grey32(uint32 grey, uint32 alpha = 0xFF)
{
    return alpha << 24 | grey * 0x010101;
}

// One run of one add-on. Both pixel lists go row by row and hold width * height values, one byte's
// worth each for B_GRAY8 and B_CMAP8. The output has its own space and size because converters may
// change them; for a manipulator they repeat the input's.
struct PixelCase {
    const char* addon;
    color_space space;
    int32 width, height;
    std::vector<uint32> in;
    color_space outSpace;
    int32 outWidth, outHeight;
    std::vector<uint32> out;
};

// GoogleTest prints a failing case through this operator. The switch back to std::dec keeps the
// size from being printed in hexadecimal like the colour space.
std::ostream& operator<<(std::ostream& os, const PixelCase& c)
{
    return os << c.addon << " on space 0x" << std::hex << c.space << std::dec << " " << c.width << "x" << c.height;
}

class AddonPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(AddonPixels, GiveTheKnownPicture)
{
    const PixelCase& c = GetParam();
    status_t status = B_ERROR;
    auto result = ApplyAddon(c.addon, MakePicture(c.width, c.height, c.space, c.in), nullptr, &status);
    EXPECT_EQ(status, B_OK);
    // A converter that fails leaves no bitmap, so the test has to stop here before the result is
    // read.
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ColorSpace(), c.outSpace);
    // The bounds are inclusive, hence the - 1, and a result is expected to start at the origin.
    EXPECT_EQ(result->Bounds(), BRect(0, 0, c.outWidth - 1, c.outHeight - 1));
    EXPECT_EQ(PixelsOf(result.get()), c.out);
}

// A 3 x 3 grey picture with something else in the middle.
std::vector<uint32> Centred(uint32 centre, uint32 around)
{
    std::vector<uint32> pixels(9, around);
    // Index 4 is column 1 of row 1 (1 * 3 + 1), the one pixel with all its neighbours inside the
    // picture. The other eight show how an add-on deals with the edge.
    pixels[4] = centre;
    return pixels;
}

// The blur results fit weights 1 2 1, 2 4 2, 1 2 1 over 16, rounded: a lone 255 leaves 64 in the
// middle, 32 beside it and 16 at the corners. Sharpen fits five times the pixel minus its four
// direct neighbours: 5 * 60 - 4 * 50 = 100. At the edge the edge pixel stands in for the neighbour
// that is not there, so beside the centre it is 5 * 50 - (60 + 3 * 50) = 40. Half Size rounds
// halves up: 8 and 9 average to 9.
const PixelCase kPixelCases[] = {
    {"Invert",
     B_RGB32,
     3,
     2,
     kSixColours,
     B_RGB32,
     3,
     2,
     {0xFFEEDDCC, 0xFFBBAA99, 0xFF887766, 0xFF554433, 0xFF221100, 0xFFFFFFFF}},
    {"Invert",
     B_RGBA32,
     3,
     2,
     kSixTranslucent,
     B_RGBA32,
     3,
     2,
     {0x7FEEDDCC, 0xFFBBAA99, 0x7F887766, 0xFF554433, 0x7F221100, 0xFFFFFFFF}},
    {"Invert", B_GRAY8, 3, 1, {0x00, 0x40, 0xFF}, B_GRAY8, 3, 1, {0xFF, 0xBF, 0x00}},

    {"Greyscale",
     B_RGB32,
     3,
     2,
     kPrimaries,
     B_RGB32,
     3,
     2,
     {Grey32(0x4D), Grey32(0x95), Grey32(0x1D), Grey32(0xFF), Grey32(0x00), Grey32(0x80)}},
    {"Greyscale", B_RGBA32, 2, 1, {0x20FF0000, 0x0000FF00}, B_RGBA32, 2, 1, {Grey32(0x4D, 0x20), Grey32(0x95, 0x00)}},

    {"Flip Horizontal", B_RGB32, 3, 2, kSixColours, B_RGB32, 3, 2, {C, B, A, F, E, D}},
    {"Flip Horizontal", B_GRAY8, 3, 2, {1, 2, 3, 4, 5, 6}, B_GRAY8, 3, 2, {3, 2, 1, 6, 5, 4}},
    {"Flip Vertical", B_RGBA32, 3, 2, kSixTranslucent, B_RGBA32, 3, 2, {D, E& kHalf, F, A& kHalf, B, C& kHalf}},
    {"Flip Vertical", B_GRAY8, 1, 3, {1, 2, 3}, B_GRAY8, 1, 3, {3, 2, 1}},
    {"Rotate 180°", B_RGB32, 3, 2, kSixColours, B_RGB32, 3, 2, {F, E, D, C, B, A}},
    {"Rotate 180°", B_GRAY8, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, B_GRAY8, 3, 3, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
    {"Rotate 180°", B_CMAP8, 2, 1, {7, 200}, B_CMAP8, 2, 1, {200, 7}},

    {"Blur", B_GRAY8, 3, 3, Centred(255, 0), B_GRAY8, 3, 3, {16, 32, 16, 32, 64, 32, 16, 32, 16}},
    // Colours are blurred but the unused byte of B_RGB32 is left alone.
    {"Blur",
     B_RGB32,
     3,
     3,
     Centred(0xFFFFFFFF, 0xFF000000),
     B_RGB32,
     3,
     3,
     {Grey32(16), Grey32(32), Grey32(16), Grey32(32), Grey32(64), Grey32(32), Grey32(16), Grey32(32), Grey32(16)}},
    // Alpha is blurred with the colours.
    {"Blur",
     B_RGBA32,
     3,
     3,
     Centred(0xFFFFFFFF, 0x00000000),
     B_RGBA32,
     3,
     3,
     {Grey32(16, 16), Grey32(32, 32), Grey32(16, 16), Grey32(32, 32), Grey32(64, 64), Grey32(32, 32), Grey32(16, 16),
      Grey32(32, 32), Grey32(16, 16)}},
    {"Blur", B_RGB32, 2, 2, std::vector<uint32>(4, 0xFF336699), B_RGB32, 2, 2, std::vector<uint32>(4, 0xFF336699)},
    {"Sharpen", B_GRAY8, 3, 3, Centred(60, 50), B_GRAY8, 3, 3, {50, 40, 50, 40, 100, 40, 50, 40, 50}},
    // Results are clamped; alpha stays.
    {"Sharpen",
     B_RGBA32,
     3,
     3,
     Centred(Grey32(200, 0x80), Grey32(50, 0x40)),
     B_RGBA32,
     3,
     3,
     {Grey32(50, 0x40), Grey32(0, 0x40), Grey32(50, 0x40), Grey32(0, 0x40), Grey32(255, 0x80), Grey32(0, 0x40),
      Grey32(50, 0x40), Grey32(0, 0x40), Grey32(50, 0x40)}},
    {"Sharpen", B_GRAY8, 1, 1, {77}, B_GRAY8, 1, 1, {77}},

    // Clockwise the bottom-left pixel comes to the top left; counter-clockwise the top right.
    {"Rotate 90° Clockwise", B_RGB32, 3, 2, kSixColours, B_RGB32, 2, 3, {D, A, E, B, F, C}},
    {"Rotate 90° Clockwise", B_RGBA32, 3, 2, kSixTranslucent, B_RGBA32, 2, 3, {D, A& kHalf, E& kHalf, B, F, C& kHalf}},
    {"Rotate 90° Clockwise", B_CMAP8, 3, 1, {1, 2, 3}, B_CMAP8, 1, 3, {1, 2, 3}},
    {"Rotate 90° Counter-clockwise", B_RGB32, 3, 2, kSixColours, B_RGB32, 2, 3, {C, F, B, E, A, D}},
    {"Rotate 90° Counter-clockwise", B_GRAY8, 3, 2, {1, 2, 3, 4, 5, 6}, B_GRAY8, 2, 3, {3, 6, 2, 5, 1, 4}},

    // The odd last column averages the two pixels it has.
    {"Half Size", B_RGB32, 3, 2, kSixColours, B_RGB32, 2, 1, {0xFF778899, 0xFF3C444D}},
    {"Half Size", B_GRAY8, 3, 3, {0, 4, 8, 4, 8, 9, 200, 100, 7}, B_GRAY8, 2, 2, {4, 9, 150, 7}},
    {"Half Size", B_GRAY8, 1, 1, {42}, B_GRAY8, 1, 1, {42}},
    {"Double Size",
     B_RGBA32,
     2,
     1,
     {A & kHalf, B},
     B_RGBA32,
     4,
     2,
     {A & kHalf, A& kHalf, B, B, A& kHalf, A& kHalf, B, B}},
    {"Double Size", B_GRAY8, 1, 2, {5, 6}, B_GRAY8, 2, 4, {5, 5, 5, 5, 6, 6, 6, 6}},

    {"8-bit Greyscale", B_RGB32, 3, 2, kPrimaries, B_GRAY8, 3, 2, kPrimaryGreys},
    {"8-bit Greyscale", B_RGBA32, 3, 2, kPrimaries, B_GRAY8, 3, 2, kPrimaryGreys},
};

// GoogleTest accepts only letters, digits and underscores here and wants each name once. The index
// tells apart cases that share add-on and space; the first case becomes Invert_RGB32_0.
std::string CaseName(const ::testing::TestParamInfo<PixelCase>& info)
{
    std::string name;
    for (const char* c = info.param.addon; *c != '\0'; c++) {
        // The cast matters for the degree sign: its UTF-8 bytes are negative where char is signed,
        // and isalnum is undefined for such values.
        if (isalnum((unsigned char)*c))
            name += *c;
    }
    // Whatever is not one of the three spaces tested for is called CMAP8, so a case in a further
    // space needs a branch of its own.
    const char* space = info.param.space == B_RGB32    ? "RGB32"
                        : info.param.space == B_RGBA32 ? "RGBA32"
                        : info.param.space == B_GRAY8  ? "GRAY8"
                                                       : "CMAP8";
    return name + "_" + space + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Table, AddonPixels, ::testing::ValuesIn(kPixelCases), CaseName);

uint8 PaletteIndexOf(uint8 red, uint8 green, uint8 blue)
{
    return index_for_color(red, green, blue);
}

rgb_color PaletteColour(uint32 index)
{
    return system_colors()->color_list[index];
}

TEST(AddonPalettePixels, InvertAndGreyMatchThePaletteAgain)
{
    const uint8 black = PaletteIndexOf(0, 0, 0), white = PaletteIndexOf(255, 255, 255);
    const uint8 red = PaletteIndexOf(255, 0, 0);
    // The inversion below can be exact only if the palette holds pure black and pure white, so
    // that is settled first.
    ASSERT_EQ(PaletteColour(black), make_color(0, 0, 0));
    ASSERT_EQ(PaletteColour(white), make_color(255, 255, 255));

    auto inverted = ApplyAddon("Invert", MakePicture(2, 1, B_CMAP8, {black, white}));
    EXPECT_EQ(PixelsOf(inverted.get()), (std::vector<uint32>{white, black}));

    auto greyed = ApplyAddon("Greyscale", MakePicture(1, 1, B_CMAP8, {red}));
    // The palette has only some greys, so the test asks for equal colour parts and a brightness
    // within 24 of 77 (0x4D), that is 53 to 101.
    const rgb_color grey = PaletteColour(PixelAt(greyed.get(), 0, 0));
    EXPECT_EQ(grey.red, grey.green);
    EXPECT_EQ(grey.green, grey.blue);
    EXPECT_NEAR(grey.red, 0x4D, 24) << "the palette's grey nearest to red's brightness";

    auto grey8 = ApplyAddon("8-bit Greyscale", MakePicture(2, 1, B_CMAP8, {white, black}));
    ASSERT_EQ(grey8->ColorSpace(), B_GRAY8);
    EXPECT_EQ(PixelsOf(grey8.get()), (std::vector<uint32>{255, 0}));
}

TEST(AddonPixelsBrightnessContrast, FollowsTheSettingsGiven)
{
    // A contrast of 1 changes nothing by itself, so each colour byte just grows by 10: 0x11
    // becomes 0x1B, while 0xFF in the fifth pixel stays at 0xFF instead of wrapping. Alpha keeps
    // its value.
    BMessage brighter;
    brighter.AddInt32("brightness", 10);
    brighter.AddFloat("contrast", 1.0f);
    auto result = ApplyAddon("Brightness & Contrast", MakePicture(3, 2, B_RGBA32, kSixTranslucent), &brighter);
    EXPECT_EQ(PixelsOf(result.get()),
              (std::vector<uint32>{0x7F1B2C3D, 0xFF4E5F70, 0x7F8192A3, 0xFFB4C5D6, 0x7FE7F8FF, 0xFF0A0A0A}));

    // With no contrast at all, every value falls onto the middle, 128, whatever it was.
    BMessage flat;
    flat.AddFloat("contrast", 0.0f);
    flat.AddInt32("brightness", 0);
    result = ApplyAddon("Brightness & Contrast", MakePicture(2, 1, B_GRAY8, {0, 255}), &flat);
    EXPECT_EQ(PixelsOf(result.get()), (std::vector<uint32>{128, 128}));

    // Out-of-range settings are held to their limits instead of wrapping around.
    BMessage extreme;
    // Cut down to one byte, 100000 would be 160, so 255 from a black pixel can be told from a
    // wrapped result.
    extreme.AddInt32("brightness", 100000);
    extreme.AddFloat("contrast", 1.0f);
    result = ApplyAddon("Brightness & Contrast", MakePicture(1, 1, B_GRAY8, {0}), &extreme);
    EXPECT_EQ(PixelAt(result.get(), 0, 0), 255u);
}

TEST(AddonPixelsBrightnessContrast, WithoutSettingsBrightensMidTonesAndKeepsTheEnds)
{
    auto result = ApplyAddon("Brightness & Contrast", MakePicture(3, 1, B_RGB32, {0xFF000000, 0xFF808080, 0xFFFFFFFF}));
    const std::vector<uint32> pixels = PixelsOf(result.get());
    EXPECT_EQ(pixels[0], 0xFF000000u);
    // Only the direction is checked, which leaves the default settings free to change. The next
    // check makes sure a grey stays grey and opaque.
    EXPECT_GT(pixels[1] & 0xFF, 0x80u);
    EXPECT_EQ(pixels[1], Grey32(pixels[1] & 0xFF));
    EXPECT_EQ(pixels[2], 0xFFFFFFFFu);
}

// A picture that is not at the origin keeps its pixels' meaning.
TEST(AddonPixelsBounds, PictureAwayFromTheOriginIsTurnedWhole)
{
    auto picture = std::make_unique<BBitmap>(BRect(10, 20, 12, 21), B_GRAY8);
    // The rows are copied one by one because a bitmap's rows may be padded beyond the three bytes
    // used.
    const uint8 values[] = {1, 2, 3, 4, 5, 6};
    for (int32 y = 0; y < 2; y++)
        memcpy(static_cast<uint8*>(picture->Bits()) + y * picture->BytesPerRow(), values + 3 * y, 3);
    auto result = ApplyAddon("Rotate 90° Clockwise", std::move(picture));
    ASSERT_NE(result, nullptr);
    // The turned picture starts at the origin again. Its pixel (x, y) comes from column y, row 1 -
    // x of the source, counted from the source's own corner: (0, 0) is the 4 that began the bottom
    // row.
    EXPECT_EQ(result->Bounds(), BRect(0, 0, 1, 2));
    EXPECT_EQ(PixelsOf(result.get()), (std::vector<uint32>{4, 1, 5, 2, 6, 3}));
}

}  // namespace
