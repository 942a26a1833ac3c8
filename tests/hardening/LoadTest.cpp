// Long use and many windows at once, through the real program on the headless
// screen: a thousand windows opened and closed, a slideshow of three hundred
// pictures, and twenty windows loading and running add-ons together. Memory and
// threads come back to where they started, and nothing waits forever.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "Bitmap.h"
#include "Entry.h"
#include "ImageManip.h"
#include "LoadOutcome.h"
#include "Message.h"
#include "Messenger.h"
#include "MessageCodes.h"
#include "MyApplication.h"
#include "MyWindow.h"
#include "WindowTestSupport.h"

using namespace hardening;
using namespace wintest;

namespace {

// What many windows may leave behind in the allocator's free lists; one 256 x 256
// picture left over by each of a thousand windows would be 256 MiB.
const uint64 kMostMemoryGrowth = 24ull << 20;
const bigtime_t kLongDeadline = 60000000;

int32 ThreadCount()
{
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        if (name == "Threads:") {
            int32 count = 0;
            status >> count;
            return count;
        }
        status.ignore(1 << 20, '\n');
    }
    return -1;
}

// Opens the file in a window and closes it with the close box once it shows.
::testing::AssertionResult OpenAndClose(const std::string& path)
{
    entry_ref ref;
    if (get_ref_for_path(path.c_str(), &ref) != B_OK)
        return ::testing::AssertionFailure() << "no ref for " << path;
    MyWindow* window = new MyWindow(&ref);
    if (!WaitForShown(window) || !WaitUntilIdle(window))
        return ::testing::AssertionFailure() << "the window did not show its picture";
    if (HeadlessDisplay::PressCloseBox(window) != B_OK || !WaitUntil([] { return ImageWindows().empty(); }))
        return ::testing::AssertionFailure() << "the window did not close";
    return ::testing::AssertionSuccess();
}

class LoadTest : public ImageWindowTest {};

}  // namespace

TEST_F(LoadTest, AThousandWindowsLeaveNothingBehind)
{
    std::string path = WritePNG("soak.png", MakePicture(256, 256).get());
    // The first windows set up what every window shares (the display, fonts, the
    // translators); what is there after them is the level to come back to.
    for (int i = 0; i < 20; i++)
        ASSERT_TRUE(OpenAndClose(path));
    const uint64 memory = CurrentMemory();
    const int32 threads = ThreadCount();

    for (int i = 0; i < 1000; i++)
        ASSERT_TRUE(OpenAndClose(path)) << "window " << i;
    EXPECT_EQ(0, MyWindow::WindowCount);
    // The last window may still be on its way out.
    EXPECT_TRUE(WaitUntil([] { return be_app->CountWindows() == 0; })) << be_app->CountWindows() << " windows";
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threads; })) << ThreadCount() << " threads, were " << threads;
    if (MemoryIsMeasurable()) {
        EXPECT_LE(CurrentMemory(), memory + kMostMemoryGrowth)
            << "memory grew by " << ((CurrentMemory() - memory) >> 20) << " MiB";
    }
}

TEST_F(LoadTest, TwentyWindowsLoadAndRunAddOnsAtOnce)
{
    ASSERT_EQ(B_OK, Image_Init(nullptr)) << "libimagemanip.so is not built";
    image_addon_id invert = -1;
    image_addon_id rotate = -1;
    {
        std::unique_ptr<BBitmap> probe(MakePicture(4, 4));
        BitmapAccessor* accessor = Image_CreateBBitmapAccessor(probe.get(), nullptr);
        accessor->SetOwnsBitmap(false);
        image_addon_id* ids = nullptr;
        int32 count = 0;
        for (bool manipulators : {true, false}) {
            status_t status = manipulators ? Image_GetManipulators(accessor, nullptr, &ids, &count)
                                           : Image_GetConverters(accessor, nullptr, &ids, &count);
            for (int32 i = 0; status == B_OK && i < count; i++) {
                const char* name = nullptr;
                Image_GetAddonInfo(ids[i], &name, nullptr, nullptr, nullptr);
                if (manipulators && strcmp(name, "Invert") == 0)
                    invert = ids[i];
                if (!manipulators && rotate < 0)
                    rotate = ids[i];
            }
            delete[] ids;
        }
        delete accessor;
    }
    ASSERT_GE(invert, 0);
    ASSERT_GE(rotate, 0);

    std::unique_ptr<BBitmap> picture(MakePicture(512, 384));
    std::string path = WritePNG("together.png", picture.get());
    std::vector<MyWindow*> windows;
    for (int i = 0; i < 20; i++) {
        entry_ref ref;
        ASSERT_EQ(B_OK, get_ref_for_path(path.c_str(), &ref));
        windows.push_back(new MyWindow(&ref));
    }
    // Each window inverts its picture as soon as its own load is done, while the
    // others still load.
    std::vector<bool> inverted(windows.size(), false);
    ASSERT_TRUE(WaitUntil(
        [&] {
            bool all = true;
            for (size_t i = 0; i < windows.size(); i++) {
                // Shown once its picture came, and no longer loading: its load is done.
                if (!inverted[i] && InfoOf(windows[i]).visible && !windows[i]->IsLoading()) {
                    BMessage manipulate(MSG_MANIPULATE_IMAGE);
                    manipulate.AddInt32("addon_id", invert);
                    windows[i]->PostMessage(&manipulate);
                    inverted[i] = true;
                }
                all = all && inverted[i];
            }
            return all;
        },
        kLongDeadline))
        << "not every window loaded";
    for (MyWindow* window : windows)
        ASSERT_TRUE(WaitUntilIdle(window, kLongDeadline)) << "a window never came back from its add-on";

    // Then every window converts at once: twenty new windows made from workers.
    for (MyWindow* window : windows) {
        BMessage convert(MSG_CONVERT_IMAGE);
        convert.AddInt32("addon_id", rotate);
        window->PostMessage(&convert);
    }
    ASSERT_TRUE(WaitUntil([] { return ImageWindows().size() == 40; }, kLongDeadline))
        << ImageWindows().size() << " windows";
    for (MyWindow* window : ImageWindows())
        ASSERT_TRUE(WaitUntilIdle(window, kLongDeadline));

    uint8* bits = static_cast<uint8*>(picture->Bits());
    for (int32 i = 0; i < picture->BitsLength(); i++) {
        if (i % 4 != 3)
            bits[i] = 255 - bits[i];
    }
    for (MyWindow* window : windows) {
        window->Lock();
        EXPECT_TRUE(SamePixels(picture.get(), window->RealBitmap()));
        window->Unlock();
    }
    EndAllWindows();
    Image_Shutdown();
}

namespace {

// The application running its own loop, as the program does, on a slideshow.
class SlideshowTest : public RunningApplicationTest {};

}  // namespace

TEST_F(SlideshowTest, ThreeHundredPicturesPlayToTheEnd)
{
    std::vector<std::string> args = {"-s"};
    for (int i = 0; i < 300; i++) {
        std::unique_ptr<BBitmap> picture(MakePicture(40 + i % 50, 30 + i % 40));
        args.push_back(WritePNG("slide " + std::to_string(i) + ".png", picture.get()));
    }
    Start(args);
    uint64 memory = 0;
    for (int i = 0; i < 300; i++) {
        SCOPED_TRACE("slide " + std::to_string(i));
        // The first slides set up what every window shares.
        if (i == 50)
            memory = CurrentMemory();
        std::string title = "slide " + std::to_string(i) + ".png";
        MyWindow* window = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<MyWindow*> shown = ImageWindows();
            window = shown.size() == 1 ? shown[0] : nullptr;
            return window != nullptr && InfoOf(window).visible && InfoOf(window).title == title;
        }));
        ASSERT_TRUE(WaitUntilIdle(window));
        // Gone before the next is looked at, so that no pointer to it is used again;
        // the next window may well be made at the same address.
        BMessenger closing(window);
        ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(window));
        ASSERT_TRUE(WaitUntil([&] { return !closing.IsValid(); }));
    }
    EXPECT_TRUE(WaitUntil([this] { return ended.load(); })) << "the program did not end after the last picture";
    EXPECT_EQ(0, MyWindow::WindowCount);
    if (MemoryIsMeasurable()) {
        EXPECT_LE(CurrentMemory(), memory + kMostMemoryGrowth)
            << "memory grew by " << ((CurrentMemory() - memory) >> 20) << " MiB";
    }
}
