// Picture Information of a photo whose EXIF names its camera and exposure, in the
// real program, bare and under openbox: the alert shows exactly the text the
// window's own lines and the photo's facts make, lines for the camera and the
// exposure among them. What the real alert shows is compared, pixel for pixel, with
// an alert of the expected text drawn here on the headless screen by the same kit.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include "Alert.h"
#include "Bitmap.h"
#include "BuiltTranslators.h"
#include "DataIO.h"
#include "DesktopScenario.h"
#include "File.h"
#include "HeadlessDisplay.h"
#include "OS.h"
#include "PictureFacts.h"
#include "PictureFiles.h"
#include "TranslatorRoster.h"

using namespace desktop;

namespace {

// The alert's area that holds its text: right of the icon's band, above the button.
const int32 kTextLeft = 60;
const int32 kButtonsHeight = 48;

std::string WritePhoto(const std::string& path)
{
    std::vector<uint8> jpeg = test::jpeg_file(test::detailed_picture(160, 120), test::JPEGFixture());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "FUJIFILM";
    exif["Exif.Image.Model"] = "X-T4";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(8, 1);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(160);
    image->setExifData(exif);
    image->writeMetadata();
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

std::string ExpectedText(const std::string& path)
{
    BFile file(path.c_str(), B_READ_ONLY);
    translator_info info;
    std::string format = test::roster()->Identify(&file, nullptr, &info) == B_OK ? info.name : "?";
    return "Picture Information\n\nName:\tphoto.jpg\nFormat:\t" + format + "\nSize:\t\t160 x 120\nDepth:\t32-bit"
           + PictureFacts::Lines(path.c_str());
}

// The content of an alert of that text as the kit draws it.
std::unique_ptr<BBitmap> DrawnAlert(const std::string& text)
{
    BAlert* alert = new BAlert("", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
    alert->Go(nullptr);
    BBitmap* pixels = nullptr;
    bigtime_t deadline = system_time() + 5000000;
    while (HeadlessDisplay::WaitForIdle(alert) != B_OK && system_time() < deadline)
        snooze(10000);
    HeadlessDisplay::ReadPixels(alert, &pixels);
    if (alert->Lock())
        alert->Quit();
    return std::unique_ptr<BBitmap>(pixels);
}

// The window's content as X places it (xwininfo's absolute corner, right also when
// a window manager has reparented the window into its frame).
BRect ContentFrame(DesktopSession& session, const XWindow& window)
{
    std::string command = "DISPLAY=" + session.Display() + " xwininfo -id " + window.id + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return window.frame;
    int left = -1, top = -1, width = 0, height = 0;
    char line[256];
    while (fgets(line, sizeof(line), pipe) != nullptr) {
        sscanf(line, " Absolute upper-left X: %d", &left);
        sscanf(line, " Absolute upper-left Y: %d", &top);
        sscanf(line, " Width: %d", &width);
        sscanf(line, " Height: %d", &height);
    }
    pclose(pipe);
    if (left < 0 || top < 0 || width <= 0 || height <= 0)
        return window.frame;
    return BRect(left, top, left + width - 1, top + height - 1);
}

class InfoDesktopTest : public EachDesktopTest {};

TEST_P(InfoDesktopTest, PhotoWithExifShowsItsCameraAndExposure)
{
    std::string path = WritePhoto(session.Folder() + "/photo.jpg");
    std::string expected = ExpectedText(path);
    ASSERT_NE(expected.find("\nCamera:\tFUJIFILM X-T4"), std::string::npos) << expected;
    ASSERT_NE(expected.find("\nExposure:\t1/125 s"), std::string::npos) << expected;
    ASSERT_NE(expected.find("\nF-number:\tf/8"), std::string::npos) << expected;
    std::unique_ptr<BBitmap> reference = DrawnAlert(expected);
    ASSERT_NE(reference, nullptr);

    ASSERT_TRUE(session.StartProgram({path}));
    XWindow image;
    ASSERT_TRUE(session.WaitForWindow("photo.jpg", &image));
    KeyTo(session, image, "ctrl+i");
    XWindow alert;
    ASSERT_TRUE(WaitForDialogWindow(session, &alert)) << "Picture Information did not show";
    snooze(500000);
    std::unique_ptr<BBitmap> screen =
        KeepScreenshot(session, std::string("picture-information-exif-") + DesktopName(GetParam()));
    ASSERT_NE(screen, nullptr);

    BRect content = ContentFrame(session, alert);
    BRect drawn = reference->Bounds();
    EXPECT_EQ(content.Width(), drawn.Width());
    ASSERT_EQ(content.Height(), drawn.Height()) << "the alert does not hold the expected lines";
    BRect text(kTextLeft, 0, drawn.right, drawn.bottom - kButtonsHeight);
    EXPECT_EQ(0, CountDifferentPixels(screen.get(), reference.get(), content.LeftTop(), text))
        << "the alert's text is not the expected one";

    KeyTo(session, alert, "Return");
    KeyTo(session, image, "Escape");
    EXPECT_EQ(0, session.WaitForProgramEnd());
}

INSTANTIATE_TEST_SUITE_P(Desktops, InfoDesktopTest, ::testing::Values(Desktop::kBare, Desktop::kOpenbox),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return DesktopName(info.param); });

}  // namespace
