// The progress window on the headless screen: queued progress folded into one
// step, the Stop button, a window the user cannot close or resize, and the saving
// stream that shows it, stops on Stop and closes it.
#include <atomic>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "BarWindow.h"
#include "Bitmap.h"
#include "Button.h"
#include "Handler.h"
#include "HeadlessDisplay.h"
#include "MessageCodes.h"
#include "MessageQueue.h"
#include "OS.h"
#include "ProgressiveBitmapStream.h"
#include "StatusBar.h"
#include "StreamTestSupport.h"
#include "View.h"

namespace {

// Looks only at the direct children of parent and gives the first whose dynamic type is T, or
// nullptr. Callers hold the window's lock or run on its thread.
template <class T>
T* FindChild(BView* parent)
{
    for (int32 i = 0; i < parent->CountChildren(); i++) {
        if (T* found = dynamic_cast<T*>(parent->ChildAt(i)))
            return found;
    }
    return nullptr;
}

// The bar sits two levels down, as a child of the window's first view; a window without views
// gives nullptr instead of a lookup of child 0.
BStatusBar* StatusBarOf(BWindow* window)
{
    return window->CountChildren() > 0 ? FindChild<BStatusBar>(window->ChildAt(0)) : nullptr;
}

BButton* StopButtonOf(BWindow* window)
{
    return window->CountChildren() > 0 ? FindChild<BButton>(window->ChildAt(0)) : nullptr;
}

// Takes the window's lock for the read, because the window's own thread moves the bar. The tests
// call Settle() first, as an update still in the queue would not show in the value.
float CurrentValue(BWindow* window)
{
    EXPECT_TRUE(window->Lock());
    float value = StatusBarOf(window)->CurrentValue();
    window->Unlock();
    return value;
}

// Notes the bar's value when its message is handled, on the window's thread.
class ValueProbe : public BHandler {
public:
    explicit ValueProbe(BWindow* window) : BHandler("value probe"), fWindow(window) {}
    void MessageReceived(BMessage*) override { seen = StatusBarOf(fWindow)->CurrentValue(); }
    // Atomic, since the window's thread writes it and the test's thread reads it. It stays -1
    // until the probe's message is handled, so a probe that never ran cannot pass for a bar at 0.
    std::atomic<float> seen{-1};

private:
    BWindow* fWindow;
};

// Compares addresses only and never follows window, which may be deleted by then. It looks every
// 10 ms, 500 times, and so gives up with false after about five seconds.
bool WaitUntilGone(BWindow* window)
{
    for (int i = 0; i < 500; i++) {
        bool present = false;
        for (BWindow* shown : HeadlessDisplay::Windows())
            present = present || shown == window;
        if (!present)
            return true;
        snooze(10000);
    }
    return false;
}

// Posts the quit message itself: the close box would only set the Stop flag and leave the window
// open. The pointer must not be followed after this call.
void CloseWindow(BWindow* window)
{
    window->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitUntilGone(window)) << "the window did not close";
}

// A failed ASSERT leaves only this helper; the calling test goes on without the update.
void PostUpdate(BWindow* window, float delta)
{
    BMessage update(MSG_UPDATE_BAR);
    update.AddFloat("delta", delta);
    ASSERT_EQ(window->PostMessage(&update), B_OK);
}

class BarWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HeadlessDisplay::IsActive()) << "the tests run on the headless display";
        ASSERT_EQ(HeadlessDisplay::SetScreen(1024, 768, B_RGB32), B_OK);
    }

    // Waits until the window has worked through its messages, so that the checks after it see
    // their effect. The caller must have released the window's lock, or the window's thread could
    // not get on.
    static void Settle(BWindow* window)
    {
        ASSERT_EQ(HeadlessDisplay::WaitForIdle(window), B_OK) << "the window did not settle";
    }
};

TEST_F(BarWindowTest, QueuedUpdatesAreFoldedIntoTheOneHandled)
{
    BarWindow* window = new BarWindow(BRect(40, 50, 290, 132), "Saving as 'x'…", 10000);
    Settle(window);
    ValueProbe* probe = new ValueProbe(window);
    ASSERT_TRUE(window->Lock());
    window->AddHandler(probe);
    // Queued while the window is busy: the first update takes in all three, even
    // the one behind the probe.
    PostUpdate(window, 100);
    PostUpdate(window, 200);
    window->PostMessage('prob', probe);
    PostUpdate(window, 300);
    window->Unlock();
    Settle(window);

    // The queue held 100, 200, the probe and 300. Handled one by one, the probe would have seen
    // 300; it sees 600 because the first update also took the 300 from behind it.
    EXPECT_EQ(probe->seen, 600);
    EXPECT_EQ(CurrentValue(window), 600);
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(window->MessageQueue()->FindMessage(uint32(MSG_UPDATE_BAR), 0), nullptr);
    // Removed before it is deleted, under the lock, so that the window keeps no pointer to a dead
    // handler.
    window->RemoveHandler(probe);
    delete probe;
    window->Unlock();

    // A later update adds to what the bar holds: 600 + 4096 = 4696.
    PostUpdate(window, 4096);
    Settle(window);
    EXPECT_EQ(CurrentValue(window), 4696);
    CloseWindow(window);
}

TEST_F(BarWindowTest, StopButtonSetsTheFlagOnce)
{
    BarWindow* window = new BarWindow(BRect(40, 50, 290, 132), "Progress", 100);
    Settle(window);
    EXPECT_FALSE(window->StopPressed());
    HeadlessWindowInfo info;
    ASSERT_EQ(HeadlessDisplay::GetInfo(window, &info), B_OK);
    EXPECT_EQ(info.title, "Progress");

    ASSERT_TRUE(window->Lock());
    BButton* stop = StopButtonOf(window);
    ASSERT_NE(stop, nullptr);
    EXPECT_STREQ(stop->Label(), "Stop");
    // Click() is given a screen point, so the button's middle is converted while the lock is held.
    // The lock is released before the click, which the window's thread has to handle.
    BRect frame = stop->Bounds();
    BPoint center = stop->ConvertToScreen(BPoint(frame.Width() / 2, frame.Height() / 2));
    window->Unlock();

    // The second press must leave the flag set, not switch it back.
    for (int press = 0; press < 2; press++) {
        ASSERT_EQ(HeadlessDisplay::Click(center), B_OK);
        Settle(window);
        EXPECT_TRUE(window->StopPressed()) << "after press " << press + 1;
    }
    CloseWindow(window);
}

TEST_F(BarWindowTest, TheUserCannotCloseOrResizeIt)
{
    BarWindow* window = new BarWindow(BRect(40, 50, 290, 132), "Progress", 100);
    Settle(window);
    ASSERT_EQ(HeadlessDisplay::PressCloseBox(window), B_OK);
    ASSERT_EQ(HeadlessDisplay::DragResize(window, 400, 300), B_OK);
    Settle(window);
    HeadlessWindowInfo info;
    ASSERT_EQ(HeadlessDisplay::GetInfo(window, &info), B_OK);
    EXPECT_TRUE(info.visible);
    // Still the size it was made with, 290 - 40 = 250 by 132 - 50 = 82, and not that of the drag.
    EXPECT_EQ(info.frame.Width(), 250);
    EXPECT_EQ(info.frame.Height(), 82);
    CloseWindow(window);
}

TEST_F(BarWindowTest, AWindowManagersCloseButtonActsAsStop)
{
    BarWindow* window = new BarWindow(BRect(40, 50, 290, 132), "Progress", 100);
    Settle(window);
    ASSERT_FALSE(window->StopPressed());
    ASSERT_EQ(HeadlessDisplay::PressCloseBox(window), B_OK);
    Settle(window);
    EXPECT_TRUE(window->StopPressed());
    HeadlessWindowInfo info;
    ASSERT_EQ(HeadlessDisplay::GetInfo(window, &info), B_OK);
    EXPECT_TRUE(info.visible) << "the window stays until its stream ends";
    CloseWindow(window);
}

TEST_F(BarWindowTest, SavingStreamShowsProgressAndStopsOnStop)
{
    BBitmap bitmap(BRect(0, 0, 99, 9), B_RGB32);  // 4000 pixel bytes
    // Declared outside the block so that its address can still be compared once the stream has
    // gone.
    BarWindow* window = nullptr;
    {
        ProgressiveBitmapStream stream(&bitmap);
        // 79 bytes and an ellipsis of three: cut before the ellipsis, not inside it.
        std::string title = std::string(79, 'x') + "…";
        stream.DisplayProgressBar(BPoint(100, 120), title.c_str());
        uint8 buffer[1000];
        ASSERT_EQ(stream.Read(buffer, 32), 32);
        EXPECT_EQ(HeadlessDisplay::FindWindow(std::string(79, 'x').c_str()), nullptr)
            << "header bytes show no progress";
        // The first pixel bytes bring up the window, and the bar then stands at 1000, not at 1032
        // with the header.
        ASSERT_EQ(stream.Read(buffer, 1000), 1000);

        window = dynamic_cast<BarWindow*>(HeadlessDisplay::FindWindow(std::string(79, 'x').c_str()));
        ASSERT_NE(window, nullptr);
        Settle(window);
        EXPECT_EQ(window->Frame(), BRect(100, 120, 350, 202));
        EXPECT_EQ(CurrentValue(window), 1000);
        ASSERT_TRUE(window->Lock());
        EXPECT_EQ(StatusBarOf(window)->MaxValue(), 4000);
        window->Unlock();

        window->PostMessage(MSG_STOP);
        Settle(window);
        // The press is seen after the next post: that read fails, its bytes served.
        EXPECT_EQ(stream.Read(buffer, 1000), B_ERROR);
        EXPECT_TRUE(stream.ErrorsForced());
        Settle(window);
        EXPECT_EQ(CurrentValue(window), 2000);
    }
    EXPECT_TRUE(WaitUntilGone(window)) << "the stream closes its progress window";
}

TEST_F(BarWindowTest, LoadingStreamCountsPixelBytesOnly)
{
    BarWindow* window = nullptr;
    {
        ProgressiveBitmapStream stream(nullptr, nullptr, false, false);
        stream.DisplayProgressBar(BPoint(10, 10), "Loading");
        TestPicture picture(10, 10, B_RGB32);
        // The header and one row in one write: only the row's 40 bytes count.
        std::vector<uint8> first(picture.header);
        first.insert(first.end(), picture.Row(0), picture.Row(1));
        ASSERT_EQ(stream.Write(first.data(), first.size()), ssize_t(first.size()));
        ASSERT_EQ(stream.Write(picture.Row(1), 120), 120);

        window = dynamic_cast<BarWindow*>(HeadlessDisplay::FindWindow("Loading"));
        ASSERT_NE(window, nullptr);
        Settle(window);
        // The 40 bytes of the first write and the 120 of the second, three more rows, make 160 of
        // the 10 x 10 x 4 = 400 the bar runs to.
        EXPECT_EQ(CurrentValue(window), 160);
        ASSERT_TRUE(window->Lock());
        EXPECT_EQ(StatusBarOf(window)->MaxValue(), 400);
        window->Unlock();
    }
    EXPECT_TRUE(WaitUntilGone(window)) << "the stream closes its progress window";
}

}  // namespace
