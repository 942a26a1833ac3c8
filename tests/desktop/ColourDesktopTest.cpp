// The colours a picture file stores are the colours on the screen: an sRGB PNG as
// ImageMagick writes it (gAMA 1/2.2 and cHRM with sRGB's primaries, no sRGB chunk)
// is shown with its stored values exactly, dark tones included, as feh and eog show
// it, plain and interlaced; on a bare X server and under openbox.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "DesktopSession.h"

using namespace desktop;

namespace {

const int32 kWidth = 160;
const int32 kHeight = 120;

// Dark blues from 0 up, under dim greens and reds: where a 2.2 curve read as
// another colour space than sRGB moves values most (blue 7 would show as 1).
BBitmap* DarkPicture()
{
    BBitmap* picture = new BBitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
    uint8* bits = static_cast<uint8*>(picture->Bits());
    for (int32 y = 0; y < kHeight; y++) {
        uint8* row = bits + size_t(y) * picture->BytesPerRow();
        for (int32 x = 0; x < kWidth; x++) {
            row[4 * x] = uint8(x % 40);
            row[4 * x + 1] = uint8(y % 30);
            row[4 * x + 2] = uint8((x + y) / 4);
            row[4 * x + 3] = 255;
        }
    }
    return picture;
}

bool WritePpm(const BBitmap* picture, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    const uint8* bits = static_cast<const uint8*>(picture->Bits());
    for (int32 y = 0; y < kHeight; y++) {
        const uint8* row = bits + size_t(y) * picture->BytesPerRow();
        for (int32 x = 0; x < kWidth; x++) {
            const char rgb[3] = {char(row[4 * x + 2]), char(row[4 * x + 1]), char(row[4 * x])};
            out.write(rgb, 3);
        }
    }
    return bool(out);
}

bool HasChunk(const std::string& path, const char* type)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find(type) != std::string::npos;
}

}  // namespace

class ColourDesktopTest : public EachDesktopTest {};

TEST_P(ColourDesktopTest, AnSRGBPNGFromImageMagickShowsItsStoredValues)
{
    std::unique_ptr<BBitmap> picture(DarkPicture());
    std::string ppm = session.Folder() + "/dark.ppm";
    ASSERT_TRUE(WritePpm(picture.get(), ppm));
    struct Written {
        const char* name;
        const char* options;
        const char* screenshot;
    } files[] = {{"dark.png", "", "colour-srgb-"},
                 {"dark-interlaced.png", "-interlace PNG ", "colour-srgb-interlaced-"}};
    for (const Written& file : files) {
        SCOPED_TRACE(file.name);
        std::string png = session.Folder() + "/" + file.name;
        std::string command = std::string("convert '") + ppm + "' " + file.options + "'" + png + "'";
        ASSERT_EQ(0, system(command.c_str())) << "ImageMagick did not write the PNG";
        ASSERT_TRUE(HasChunk(png, "gAMA") && HasChunk(png, "cHRM")) << "ImageMagick wrote no gAMA and cHRM";

        ASSERT_TRUE(session.StartProgram({png}));
        XWindow window;
        ASSERT_TRUE(session.WaitForWindow(file.name, &window)) << "the picture did not open";
        EXPECT_TRUE(WaitUntilShown(session, picture.get(), window.frame.LeftTop()));
        KeepScreenshot(session, file.screenshot + std::string(DesktopName(GetParam())));

        KeyTo(session, window, "Escape");
        EXPECT_EQ(0, session.WaitForProgramEnd()) << "the program did not end with its window";
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ColourDesktopTest, ::testing::Values(Desktop::kBare, Desktop::kOpenbox),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return DesktopName(info.param); });
