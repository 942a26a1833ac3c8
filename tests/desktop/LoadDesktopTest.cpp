// Closing a window while its picture is still loading: the load stops, the window
// stays open with the part that came, and a second close closes it. The picture
// comes through a test translator that delivers a row every 50 ms.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DesktopScenario.h"
#include "OS.h"

using namespace desktop;

namespace {

const int32 kWidth = 200;
const int32 kHeight = 100;

// "SLOW" and the picture as a bitmap stream: the test translator's file format.
bool WriteSlowPicture(const BBitmap* picture, const std::string& path)
{
    BBitmap* copy = new BBitmap(picture->Bounds(), B_RGB32);
    memcpy(copy->Bits(), picture->Bits(), picture->BitsLength());
    BBitmapStream stream(copy);
    off_t size = stream.Seek(0, SEEK_END);
    std::vector<char> bytes(static_cast<size_t>(size));
    bool read = stream.ReadAt(0, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    BBitmap* detached = nullptr;
    stream.DetachBitmap(&detached);
    delete detached;
    std::ofstream out(path, std::ios::binary);
    out.write("SLOW", 4);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return read && bool(out);
}

// Rows from the top that the screen shows exactly as the picture has them.
int32 RowsShown(const BBitmap* screen, const BBitmap* picture, BPoint where)
{
    int32 rows = 0;
    while (rows < kHeight && CountDifferentPixels(screen, picture, where, BRect(0, rows, kWidth - 1, rows)) == 0)
        rows++;
    return rows;
}

}  // namespace

TEST(LoadDesktopTest, WindowClosedDuringASlowLoadStaysOpenWithThePartLoaded)
{
    std::string missing;
    if (!ToolsPresent(&missing))
        GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
    DesktopSession session;
    ASSERT_TRUE(session.StartServer(1024, 768)) << "Xvfb did not start";
    std::unique_ptr<BBitmap> picture(test::MakeGradient(kWidth, kHeight, 30));
    std::string path = session.Folder() + "/slow.pic";
    ASSERT_TRUE(WriteSlowPicture(picture.get(), path));
    std::string translators =
        std::string(VISTREL_BUILD_DIR) + "/tests/slow-translator:" VISTREL_BUILD_DIR "/translators";
    setenv("TRANSLATORS", translators.c_str(), 1);
    ASSERT_TRUE(session.StartProgram({path}));

    XWindow window;
    ASSERT_TRUE(WaitForUtf8Window(session, "Loading…", &window)) << "the window did not show while loading";
    snooze(1000000);
    KeyTo(session, window, "Escape");
    ASSERT_TRUE(session.WaitForWindow("slow.pic", &window, 5)) << "the load did not end when the window was closed";
    // The retitled window may still be drawing what came: look until it shows.
    std::unique_ptr<BBitmap> stopped;
    int32 rows = 0;
    for (bigtime_t end = system_time() + 3000000; rows < 5 && system_time() < end; snooze(100000)) {
        stopped = KeepScreenshot(session, "slow-load-closed");
        ASSERT_NE(nullptr, stopped);
        rows = RowsShown(stopped.get(), picture.get(), window.frame.LeftTop());
    }
    EXPECT_GE(rows, 5) << "the part that was loaded is not shown";
    EXPECT_LT(rows, kHeight - 20) << "the load went on after the window was asked to close";

    // Nothing more comes, and the window is still there with what it had.
    snooze(1000000);
    std::unique_ptr<BBitmap> later(session.Screenshot());
    ASSERT_NE(nullptr, later);
    EXPECT_EQ(rows, RowsShown(later.get(), picture.get(), window.frame.LeftTop()));
    EXPECT_TRUE(session.ProgramRunning());

    KeyTo(session, window, "Escape");
    EXPECT_EQ(0, session.WaitForProgramEnd()) << "the second close did not close the window";
}
