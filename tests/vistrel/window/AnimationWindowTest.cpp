// Animations in the image window: a GIF plays once its first frame has loaded, with
// the load over; `a` pauses, `.` and `,` step while paused; Picture Information
// tells the frames; Escape closes the window while it plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Alert.h"
#include "Bitmap.h"
#include "Entry.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MyWindow.h"
#include "WindowTestSupport.h"

using namespace wintest;

namespace {

// Red, lime, blue: 300 ms each, for ever.
std::string MakeGif(const std::string& name)
{
    std::string path = TempFolder() + "/" + name;
    // The delay is in hundredths of a second, so three frames last 0.90 s, the figure the Picture
    // Information test looks for. The quotes keep a path with spaces in one piece for the shell.
    std::string command = "convert -delay 30 -size 40x30 xc:red xc:lime xc:blue -loop 0 '" + path + "'";
    // The empty path tells the tests that no picture could be made, and they skip themselves.
    if (system(command.c_str()) != 0)
        return "";
    return path;
}

// Reads the first pixel only, which is enough because each frame is a single colour. The bytes lie
// in the order blue, green, red and are put together as 0xRRGGBB. The lock keeps the window's
// thread from changing the picture during the read.
uint32 ShownColour(MyWindow* window)
{
    window->Lock();
    const uint8* pixel = static_cast<const uint8*>(window->RealBitmap()->Bits());
    uint32 colour = uint32(pixel[2]) << 16 | uint32(pixel[1]) << 8 | pixel[0];
    window->Unlock();
    return colour;
}

bool WaitForColour(MyWindow* window, uint32 colour)
{
    return WaitUntil([&] { return ShownColour(window) == colour; }, kDeadline);
}

// Keys go to the active window, so it is activated first. A failed assertion leaves only this
// helper; the calling test goes on.
void Type(MyWindow* window, const char* key)
{
    ASSERT_EQ(B_OK, HeadlessDisplay::Activate(window));
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey(key));
}

const uint32 kRed = 0xFF0000, kLime = 0x00FF00, kBlue = 0x0000FF;

}  // namespace

class AnimationWindowTest : public ImageWindowTest {};

TEST_F(AnimationWindowTest, AGifPlaysPausesAndStepsInItsWindow)
{
    std::string path = MakeGif("three.gif");
    if (path.empty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    entry_ref ref;
    ASSERT_EQ(B_OK, get_ref_for_path(path.c_str(), &ref));
    MyWindow* window = new MyWindow(&ref);
    ASSERT_TRUE(WaitForShown(window));
    // The load is over once the first frame is; the later ones come meanwhile.
    ASSERT_TRUE(WaitUntil([&] { return !window->IsLoading(); }, kDeadline));
    // The picture starts on red, so lime shows that it moves on by itself, and red after blue
    // shows that it starts over.
    EXPECT_TRUE(WaitForColour(window, kLime));
    EXPECT_TRUE(WaitForColour(window, kBlue));
    EXPECT_TRUE(WaitForColour(window, kRed));

    Type(window, "a");
    // The key must have been handled before the colour is read, or the picture could still move on
    // after the reading.
    ASSERT_TRUE(WaitUntilIdle(window));
    uint32 paused = ShownColour(window);
    snooze(900000);
    EXPECT_EQ(paused, ShownColour(window));

    const uint32 order[] = {kRed, kLime, kBlue};
    // Finds the place of the paused frame in the order. Paused on blue, shown is 2: a step forward
    // wraps to (2 + 1) % 3 = 0, red, and the step back returns to blue.
    int shown = paused == kRed ? 0 : paused == kLime ? 1 : 2;
    Type(window, ".");
    EXPECT_TRUE(WaitForColour(window, order[(shown + 1) % 3]));
    Type(window, ",");
    EXPECT_TRUE(WaitForColour(window, order[shown]));

    // Starts the animation again, so that Escape meets a playing window.
    Type(window, "a");
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1b"));
    EXPECT_TRUE(WaitUntil([] { return ImageWindows().empty(); }, kDeadline));
}

TEST_F(AnimationWindowTest, PictureInformationTellsTheFramesAndTheirDuration)
{
    std::string path = MakeGif("info.gif");
    if (path.empty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    entry_ref ref;
    ASSERT_EQ(B_OK, get_ref_for_path(path.c_str(), &ref));
    MyWindow* window = new MyWindow(&ref);
    ASSERT_TRUE(WaitForShown(window));
    // Lime is the second frame, so the information is asked for while the animation is running.
    ASSERT_TRUE(WaitForColour(window, kLime));
    window->PostMessage(MSG_PICTURE_INFO);
    BAlert* alert = WaitForAlert();
    ASSERT_NE(nullptr, alert);
    EXPECT_NE(std::string::npos, std::string(alert->Text()).find("Frames:\t3 (0.90 s)")) << alert->Text();
    alert->PostMessage(B_QUIT_REQUESTED);
}
