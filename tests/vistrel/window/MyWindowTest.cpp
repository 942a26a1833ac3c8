// Image windows on the headless screen: loading through the real translators,
// placement, the bitmap pair on 8-bit screens, closing during a load, merged
// updates, sizing, Picture Information and clips.
#include <gtest/gtest.h>

#include <memory>

#include "Alert.h"
#include "Application.h"
#include "BitmapView.h"
#include "Dither.h"
#include "Entry.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MessageQueue.h"
#include "MyApplication.h"
#include "MyWindow.h"
#include "Screen.h"
#include "ScrollBar.h"
#include "TextCut.h"
#include "WindowTestSupport.h"

using namespace wintest;

namespace {

const char* const kEllipsis = "\xE2\x80\xA6";

// The width and height of a window (frame units) that shows a whole picture with
// its scroll bars.
BRect WindowFrameFor(int32 width, int32 height, BPoint leftTop)
{
    return BRect(leftTop.x, leftTop.y, leftTop.x + width - 1 + B_V_SCROLL_BAR_WIDTH + 1,
                 leftTop.y + height - 1 + B_H_SCROLL_BAR_HEIGHT + 1);
}

MyWindow* OpenFile(const std::string& path)
{
    entry_ref ref;
    EXPECT_EQ(B_OK, get_ref_for_path(path.c_str(), &ref));
    return new MyWindow(&ref);
}

class Locked {
public:
    explicit Locked(BWindow* window) : fWindow(window) { fWindow->Lock(); }
    ~Locked() { fWindow->Unlock(); }

private:
    BWindow* fWindow;
};

}  // namespace

class MyWindowTest : public ImageWindowTest {};

TEST_F(MyWindowTest, LoadsAFileIntoAWindowOfItsOwnSizedToThePicture)
{
    std::unique_ptr<BBitmap> picture(MakePicture(64, 48));
    std::string path = WritePNG("sixty-four.png", picture.get());

    MyWindow* window = OpenFile(path);
    ASSERT_TRUE(WaitForShown(window));
    ASSERT_TRUE(WaitUntilIdle(window));

    HeadlessWindowInfo info = InfoOf(window);
    EXPECT_EQ("sixty-four.png", info.title);
    EXPECT_EQ(WindowFrameFor(64, 48, BPoint(80, 26)), info.frame);
    EXPECT_TRUE(ShowsPicture(window, picture.get(), BRect(0, 0, 63, 47)));
    Locked lock(window);
    EXPECT_STREQ("sixty-four.png", window->PictureName());
    EXPECT_STREQ("PNG image", window->FormatName());
    EXPECT_TRUE(SamePixels(picture.get(), window->RealBitmap()));
    EXPECT_EQ(NULL, window->DitheredBitmap());
    EXPECT_EQ(1, MyWindow::WindowCount);
}
