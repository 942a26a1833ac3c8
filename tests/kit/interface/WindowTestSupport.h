// Helpers for tests of windows on the headless screen: windows that quit when the
// test ends, recorded hook calls, and the pixels a window shows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HeadlessDisplay.h"
#include "LooperHolder.h"
#include "OS.h"
#include "View.h"
#include "Window.h"

using test::LooperHolder;

// A thread-safe list of what hooks saw, read by the test after WaitForIdle.
class Journal {
public:
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(fLock);
        fEntries.push_back(entry);
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> lock(fLock);
        return fEntries;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(fLock);
        fEntries.clear();
    }

private:
    std::mutex fLock;
    std::vector<std::string> fEntries;
};

inline std::string point_text(BPoint p)
{
    return std::to_string((int)p.x) + "," + std::to_string((int)p.y);
}

inline void expect_pixel(BWindow* window, BPoint where, rgb_color expected, const char* what = "")
{
    rgb_color seen = HeadlessDisplay::PixelAt(window, where);
    EXPECT_TRUE(seen.red == expected.red && seen.green == expected.green && seen.blue == expected.blue)
        << what << " at " << point_text(where) << ": saw (" << (int)seen.red << "," << (int)seen.green << ","
        << (int)seen.blue << ") expected (" << (int)expected.red << "," << (int)expected.green << ","
        << (int)expected.blue << ")";
}

// Every window test starts on a plain 32-bit 1024 x 768 headless screen.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HeadlessDisplay::IsActive()) << "the tests run on the headless display";
        ASSERT_EQ(HeadlessDisplay::SetScreen(1024, 768, B_RGB32), B_OK);
    }

    // Shows the window and waits until it has drawn and presented.
    template <class W>
    W* ShowAndWait(W* window)
    {
        window->Show();
        EXPECT_EQ(HeadlessDisplay::WaitForIdle(window), B_OK) << "the window did not settle";
        return window;
    }

    static void Settle(BWindow* window)
    {
        ASSERT_EQ(HeadlessDisplay::WaitForIdle(window), B_OK) << "the window did not settle";
    }
};
