// The image window as the X server sees it appear: made once, at its picture's size
// (the picture and its scroll bars), never made small and then resized, and mapped
// at that size. Watched through the root window's structure events from before the
// program starts.
#include <gtest/gtest.h>

#include <memory>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "OS.h"
#include "ScrollBar.h"

// Last: Xlib defines macros (None, Bool, Status) the headers above would trip on.
#include <X11/Xlib.h>

using namespace desktop;

namespace {

const int32 kBarRoom = int32(B_V_SCROLL_BAR_WIDTH) + 1;

struct Sighting {
    int width = 0, height = 0;
    bool seen = false;
};

// What the server reported of one window until it was first mapped.
struct WindowStory {
    Sighting created, mapped;
    int resizesBeforeMap = 0;
};

class RootWatch {
public:
    explicit RootWatch(const std::string& display) : fDisplay(XOpenDisplay(display.c_str()))
    {
        if (fDisplay == nullptr)
            return;
        XSelectInput(fDisplay, DefaultRootWindow(fDisplay), SubstructureNotifyMask);
        XSync(fDisplay, False);
    }
    ~RootWatch()
    {
        if (fDisplay != nullptr)
            XCloseDisplay(fDisplay);
    }
    bool Open() const { return fDisplay != nullptr; }

    WindowStory StoryOf(Window window)
    {
        WindowStory story;
        XSync(fDisplay, False);
        while (XPending(fDisplay) > 0 && !story.mapped.seen) {
            XEvent event;
            XNextEvent(fDisplay, &event);
            if (event.type == CreateNotify && event.xcreatewindow.window == window)
                story.created = {event.xcreatewindow.width, event.xcreatewindow.height, true};
            else if (event.type == ConfigureNotify && event.xconfigure.window == window && story.created.seen
                     && (event.xconfigure.width != story.created.width
                         || event.xconfigure.height != story.created.height))
                story.resizesBeforeMap++;
            else if (event.type == MapNotify && event.xmap.window == window) {
                XWindowAttributes attributes;
                XGetWindowAttributes(fDisplay, window, &attributes);
                story.mapped = {attributes.width, attributes.height, true};
            }
        }
        return story;
    }

private:
    ::Display* fDisplay;
};

}  // namespace

TEST(FirstFrameDesktopTest, TheWindowIsMadeAtItsPicturesSize)
{
    std::string missing;
    if (!ToolsPresent(&missing))
        GTEST_SKIP() << missing << " is not installed; the desktop test needs Xvfb, xdotool and ImageMagick";
    DesktopSession session;
    ASSERT_TRUE(session.StartServer(1024, 768)) << "Xvfb did not start";
    std::string path = session.Folder() + "/picture.png";
    ASSERT_NE(nullptr, WriteGradientPng(path, 300, 200, 5));
    RootWatch watch(session.Display());
    ASSERT_TRUE(watch.Open());
    ASSERT_TRUE(session.StartProgram({path}));

    XWindow window;
    ASSERT_TRUE(session.WaitForWindow("picture.png", &window));
    WindowStory story = watch.StoryOf((Window)strtoul(window.id.c_str(), nullptr, 0));
    ASSERT_TRUE(story.created.seen && story.mapped.seen);
    EXPECT_EQ(300 + kBarRoom, story.created.width);
    EXPECT_EQ(200 + kBarRoom, story.created.height);
    EXPECT_EQ(0, story.resizesBeforeMap);
    EXPECT_EQ(story.created.width, story.mapped.width);
    EXPECT_EQ(story.created.height, story.mapped.height);
}
