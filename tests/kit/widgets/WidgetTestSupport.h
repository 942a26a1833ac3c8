// Helpers for tests of the widgets on the headless screen: windows that quit when
// the test ends, a looper that keeps every message it is sent, and pixel checks.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HeadlessDisplay.h"
#include "LooperHolder.h"
#include "Looper.h"
#include "Message.h"
#include "OS.h"
#include "View.h"
#include "Waiting.h"
#include "Window.h"

using test::LooperHolder;

const bigtime_t kDeadline = 5000000;
// How often the menu waits look at the screen.
const bigtime_t kMenuPoll = 5000;

// A looper that keeps a copy of every message it gets, for the test to wait on.
class MessageCatcher : public BLooper {
public:
    MessageCatcher() : BLooper("catcher") { Run(); }

    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> lock(fLock);
        fMessages.push_back(*message);
        fArrived.notify_all();
    }

    // Waits until `count` messages of that code have come; false at the deadline.
    bool WaitFor(uint32 what, size_t count = 1, bigtime_t timeout = kDeadline)
    {
        std::unique_lock<std::mutex> lock(fLock);
        return fArrived.wait_for(lock, std::chrono::microseconds(timeout), [&] { return CountLocked(what) >= count; });
    }

    std::vector<BMessage> Messages(uint32 what)
    {
        std::lock_guard<std::mutex> lock(fLock);
        std::vector<BMessage> found;
        for (const BMessage& message : fMessages)
            if (message.what == what)
                found.push_back(message);
        return found;
    }

    size_t Count(uint32 what)
    {
        std::lock_guard<std::mutex> lock(fLock);
        return CountLocked(what);
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(fLock);
        fMessages.clear();
    }

private:
    size_t CountLocked(uint32 what) const
    {
        size_t count = 0;
        for (const BMessage& message : fMessages)
            count += message.what == what;
        return count;
    }

    std::mutex fLock;
    std::condition_variable fArrived;
    std::vector<BMessage> fMessages;
};

// Every int32 "index" a list's message carries.
inline std::vector<int32> indexes_of(const BMessage& message)
{
    std::vector<int32> found;
    int32 index;
    for (int32 i = 0; message.FindInt32("index", i, &index) == B_OK; i++)
        found.push_back(index);
    return found;
}

inline std::string color_text(rgb_color c)
{
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
}

inline bool same_color(rgb_color a, rgb_color b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Runs `action` on a window's view tree with the window locked.
inline void with_lock(BWindow* window, const std::function<void()>& action)
{
    ASSERT_TRUE(window->Lock());
    action();
    window->Unlock();
}

// The window an open menu lives in, found by the menu's name (its title), or nullptr.
inline BWindow* menu_window(const char* name)
{
    return HeadlessDisplay::FindWindow(name);
}

// Waits until the menu of that name is open on the screen and drawn; its frame on
// the screen, or an invalid rectangle (and a failure) at the deadline.
inline BRect wait_for_menu(const char* name)
{
    BWindow* window = nullptr;
    HeadlessWindowInfo info;
    bool shown = test::WaitUntil(
        [&] {
            window = menu_window(name);
            return window != nullptr && HeadlessDisplay::GetInfo(window, &info) == B_OK && info.visible;
        },
        kDeadline, kMenuPoll);
    if (!shown) {
        ADD_FAILURE() << "the menu " << name << " did not open";
        return BRect();
    }
    HeadlessDisplay::WaitForIdle(window);
    return info.frame;
}

// Waits until no window of that menu is left; false at the deadline.
inline bool wait_for_menu_closed(const char* name)
{
    return test::WaitUntil([&] { return menu_window(name) == nullptr; }, kDeadline, kMenuPoll);
}

// Every widget test starts on a plain 32-bit 1024 x 768 headless screen.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HeadlessDisplay::IsActive()) << "the tests run on the headless display";
        ASSERT_EQ(HeadlessDisplay::SetScreen(1024, 768, B_RGB32), B_OK);
        HeadlessDisplay::MoveMouse(BPoint(1000, 750));
    }

    // A window at (100, 100) of the given size in frame units, shown and settled.
    LooperHolder<BWindow> MakeWindow(float width, float height, const char* title = "widgets")
    {
        return LooperHolder<BWindow>(
            new BWindow(BRect(100, 100, 100 + width, 100 + height), title, B_TITLED_WINDOW, 0));
    }

    static void ShowAndSettle(BWindow* window)
    {
        window->Show();
        Settle(window);
    }

    static void Settle(BWindow* window)
    {
        ASSERT_EQ(HeadlessDisplay::WaitForIdle(window, kDeadline), B_OK) << "the window did not settle";
    }

    // A point of a view in screen coordinates.
    static BPoint OnScreen(BView* view, BPoint where)
    {
        BPoint screen;
        with_lock(view->Window(), [&] { screen = view->ConvertToScreen(where); });
        return screen;
    }

    static rgb_color PixelOf(BView* view, BPoint where)
    {
        BPoint inWindow;
        with_lock(view->Window(), [&] { inWindow = view->ConvertToScreen(where) - view->Window()->Frame().LeftTop(); });
        return HeadlessDisplay::PixelAt(view->Window(), inWindow);
    }

    static void ExpectPixel(BView* view, BPoint where, rgb_color expected, const std::string& what)
    {
        rgb_color seen = PixelOf(view, where);
        EXPECT_TRUE(same_color(seen, expected)) << what << " at (" << where.x << "," << where.y << "): saw "
                                                << color_text(seen) << ", expected " << color_text(expected);
    }

    static void ClickOn(BView* view, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON, int32 clicks = 1)
    {
        BPoint screen = OnScreen(view, where);
        HeadlessDisplay::MoveMouse(screen);
        HeadlessDisplay::PressMouse(screen, buttons, clicks);
        HeadlessDisplay::ReleaseMouse(screen, buttons);
        Settle(view->Window());
    }
};
