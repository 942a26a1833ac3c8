// What a window manager changes for the viewer's windows, on a bare X server and under
// openbox: a picture larger than the screen gets a window whose frame stays inside the
// screen, and pictures opened together stack in the order they were named.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "OS.h"

using namespace desktop;

namespace {

const int kScreenWidth = 1280;
const int kScreenHeight = 1024;
// How far inside the screen a window that does not fit ends, frame included.
const int kMargin = 7;

struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

class WindowManagerDesktopTest : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override
    {
        std::string missing;
        if (!ToolsPresent(&missing))
            GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
        ASSERT_TRUE(StartDesktop(session, GetParam(), kScreenWidth, kScreenHeight));
        pictures = session.Folder() + "/pictures";
        mkdir(pictures.c_str(), 0755);
    }

    std::string Picture(const std::string& name, int32 width, int32 height, int32 seed)
    {
        std::string path = pictures + "/" + name;
        std::unique_ptr<BBitmap> picture(WriteGradientPng(path, width, height, seed));
        EXPECT_NE(nullptr, picture) << "cannot write " << path;
        return path;
    }

    // An X tool's output on the session's display.
    std::string Output(const std::string& command)
    {
        std::string line = "DISPLAY=" + session.Display() + " " + command + " 2>/dev/null";
        FILE* pipe = popen(line.c_str(), "r");
        if (pipe == nullptr)
            return "";
        std::string text;
        char buffer[512];
        size_t got;
        while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            text.append(buffer, got);
        pclose(pipe);
        return text;
    }

    // _NET_FRAME_EXTENTS as the window manager set it; zero on a bare server.
    Extents FrameExtents(const XWindow& window)
    {
        Extents extents;
        std::string text = Output("xprop -id " + window.id + " _NET_FRAME_EXTENTS");
        size_t equals = text.find('=');
        if (equals != std::string::npos)
            sscanf(text.c_str() + equals + 1, " %d, %d, %d, %d", &extents.left, &extents.right, &extents.top,
                   &extents.bottom);
        return extents;
    }

    // The window's content area on the screen as the X server has it (xdotool's
    // geometry of a window inside a window manager's frame is off by the frame).
    bool ContentFrame(const std::string& id, BRect* frame)
    {
        std::string text = Output("xwininfo -id " + id);
        const char* fields[] = {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"};
        int values[4];
        for (int i = 0; i < 4; i++) {
            size_t found = text.find(fields[i]);
            if (found == std::string::npos || sscanf(text.c_str() + found + strlen(fields[i]), "%d", &values[i]) != 1)
                return false;
        }
        *frame = BRect(values[0], values[1], values[0] + values[2] - 1, values[1] + values[3] - 1);
        return true;
    }

    // The window once its geometry has kept the same for a while: the window refits
    // after the window manager has placed it.
    XWindow SettledWindow(const std::string& title)
    {
        XWindow window;
        EXPECT_TRUE(session.WaitForWindow(title, &window)) << title << " did not open";
        BRect last(0, 0, -1, -1);
        for (bigtime_t end = system_time() + 5000000; system_time() < end; snooze(300000)) {
            if (!ContentFrame(window.id, &window.frame) || window.frame == last)
                break;
            last = window.frame;
        }
        return window;
    }

    // The names of the given windows, bottom first, as the X server stacks them.
    std::vector<std::string> StackedNames(const std::vector<std::string>& titles)
    {
        std::vector<std::string> ids;
        if (session.WindowManagerRunning()) {
            std::string text = Output("xprop -root _NET_CLIENT_LIST_STACKING");
            size_t hash = text.find('#');
            std::istringstream list(hash == std::string::npos ? "" : text.substr(hash + 1));
            std::string id;
            while (std::getline(list, id, ','))
                ids.push_back(id);
        } else {
            // The root's children, top first.
            std::istringstream lines(Output("xwininfo -root -children"));
            std::string line;
            while (std::getline(lines, line)) {
                std::istringstream words(line);
                std::string id;
                if (words >> id && id.compare(0, 2, "0x") == 0)
                    ids.insert(ids.begin(), id);
            }
        }
        std::vector<std::string> names;
        for (const std::string& id : ids) {
            std::string name = session.XDoTool("getwindowname " + id);
            while (!name.empty() && name.back() == '\n')
                name.pop_back();
            for (const std::string& title : titles)
                if (name == title)
                    names.push_back(name);
        }
        return names;
    }

    DesktopSession session;
    std::string pictures;
};

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

}  // namespace

TEST_P(WindowManagerDesktopTest, LargePictureWindowKeepsItsFrameInsideTheScreen)
{
    std::unique_ptr<BBitmap> picture(test::MakeGradient(1600, 1200, 30));
    ASSERT_TRUE(EncodePicture(picture.get(), 'PNG ', pictures + "/large.png"));
    ASSERT_TRUE(session.StartProgram({pictures + "/large.png"}));

    XWindow window = SettledWindow("large.png");
    Extents frame = FrameExtents(window);
    if (GetParam() == Desktop::kOpenbox) {
        EXPECT_GT(frame.top, 0) << "openbox gave the window no title bar";
    }
    // The picture runs past both edges. Its window was cut to end 7 pixels inside the
    // screen's right edge; a frame's left border then moves it right by that much,
    // still on the screen. The bottom edge, cut again once the frame is known, ends 7
    // pixels inside the screen with the frame (on a bare server, the window itself).
    int32 frameRight = int32(window.frame.right) + frame.right;
    EXPECT_LE(frameRight, kScreenWidth - 1 - kMargin + frame.left + frame.right)
        << "content " << window.frame.left << "," << window.frame.top << " to " << window.frame.right << ","
        << window.frame.bottom << ", frame extents " << frame.left << " " << frame.right << " " << frame.top << " "
        << frame.bottom;
    EXPECT_GE(frameRight, kScreenWidth - 1 - kMargin);
    EXPECT_EQ(kScreenHeight - 1 - kMargin, window.frame.bottom + frame.bottom)
        << "the window's frame ends at " << window.frame.bottom + frame.bottom;
    EXPECT_GE(window.frame.top - frame.top, 0);
    EXPECT_TRUE(WaitUntilBarsShown(session, window)) << "the scroll bars are not all on the screen";
    EXPECT_TRUE(WaitUntilPartShown(session, picture.get(), window.frame.LeftTop(), BRect(0, 0, 199, 199)));
    KeepScreenshot(session, std::string("fit-large-picture-") + DesktopName(GetParam()));

    if (GetParam() == Desktop::kOpenbox) {
        // The frame's bottom-right corner is on the screen: the user can grab it.
        int cornerX = int(window.frame.right) + frame.right - 1;
        int cornerY = int(window.frame.bottom) + frame.bottom - 1;
        session.XDoTool("mousemove " + std::to_string(cornerX) + " " + std::to_string(cornerY));
        snooze(200000);
        session.XDoTool("mousedown 1");
        snooze(200000);
        for (int step = 1; step <= 10; step++) {
            session.XDoTool("mousemove " + std::to_string(cornerX - 20 * step) + " "
                            + std::to_string(cornerY - 15 * step));
            snooze(50000);
        }
        snooze(200000);
        session.XDoTool("mouseup 1");
        XWindow resized = SettledWindow("large.png");
        EXPECT_NEAR(window.frame.Width() - 200, resized.frame.Width(), 2) << "the corner did not resize the window";
        EXPECT_NEAR(window.frame.Height() - 150, resized.frame.Height(), 2);
        EXPECT_TRUE(WaitUntilBarsShown(session, resized));
    }
}

// Each picture loads on its own thread, so their windows come up in any order; they
// must stack as they were named, the last on top with the keyboard. Several runs, to
// catch the race.
TEST_P(WindowManagerDesktopTest, PicturesOpenedTogetherStackInTheOrderNamed)
{
    std::vector<std::string> titles = {"a.png", "b.png", "c.png", "d.png"};
    std::vector<std::string> paths;
    for (size_t i = 0; i < titles.size(); i++)
        paths.push_back(Picture(titles[i], 320 - 40 * int32(i), 240 - 20 * int32(i), 50 * int32(i)));

    for (int run = 1; run <= 4; run++) {
        for (const std::string& title : titles)
            ASSERT_TRUE(session.WaitForWindowGone(title)) << "the last run's " << title << " stayed";
        LaunchedProgram program;
        ASSERT_TRUE(program.Start(session, VISTREL_BUILD_DIR "/bin/vistrel", paths, {},
                                  session.Folder() + "/run" + std::to_string(run) + ".log"));
        std::vector<XWindow> windows(titles.size());
        for (size_t i = 0; i < titles.size(); i++)
            ASSERT_TRUE(session.WaitForWindow(titles[i], &windows[i])) << titles[i] << " did not open in run " << run;
        snooze(500000);
        EXPECT_EQ(Joined(titles), Joined(StackedNames(titles))) << "stacking, bottom first, in run " << run;
        std::string focus = session.XDoTool("getwindowfocus getwindowname");
        EXPECT_EQ("d.png\n", focus) << "the keyboard is not with the top window in run " << run;
        if (run == 1)
            KeepScreenshot(session, std::string("stack-opened-together-") + DesktopName(GetParam()));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowManagerDesktopTest, ::testing::Values(Desktop::kBare, Desktop::kOpenbox),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return DesktopName(info.param); });
