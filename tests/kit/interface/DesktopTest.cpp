// The kit on a real X server: the demo opens its two windows through the SDL
// backend under Xvfb, a screenshot of the screen shows them as drawn, and a key
// typed through the X server (Ctrl+Q) ends it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "OS.h"
#include "Xvfb.h"

namespace {

using namespace xvfb;

int run(const std::string& command)
{
    // system() gives the shell's wait status, so 0 means that the command ran and exited with 0;
    // callers compare with 0 alone.
    return system(command.c_str());
}

// The demo's gradient, as it draws it.
void gradient_at(int x, int y, unsigned char rgb[3])
{
    // Integer division truncates, and a single level of difference fails the comparison. At (200,
    // 100) the result is (159, 128, 108).
    rgb[0] = (unsigned char)(x * 255 / 319);
    rgb[1] = (unsigned char)(y * 255 / 199);
    rgb[2] = (unsigned char)(255 - (x + y) * 255 / (320 + 200 - 2));
}

bool shows_gradient(const Screenshot& shot)
{
    // Two opposite corners are among the points, so a window that is cut off or shifted does not
    // pass.
    const int points[][2] = {{10, 10}, {200, 100}, {300, 180}, {0, 0}, {319, 199}, {150, 60}};
    for (const auto& point : points) {
        unsigned char expected[3];
        gradient_at(point[0], point[1], expected);
        // The gradient's top left corner is expected at (40, 40) on the screen, so each window
        // point is moved by 40 both ways.
        const unsigned char* seen = shot.At(40 + point[0], 40 + point[1]);
        if (memcmp(seen, expected, 3) != 0)
            return false;
    }
    return true;
}

}  // namespace

TEST(Desktop, TheDemoShowsItsWindowsUnderXvfbAndQuitsOnCtrlQ)
{
    // Without an X server the test is skipped, but a missing screenshot or typing tool fails it.
    if (!on_path("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed: no X server to open windows on (scripts/setup.sh installs it)";
    ASSERT_TRUE(on_path("import")) << "ImageMagick's import is needed for the screenshot (scripts/setup.sh)";
    ASSERT_TRUE(on_path("xdotool")) << "xdotool is needed to type into the demo (scripts/setup.sh)";
    std::unique_ptr<Child> server;
    int display = start_xvfb(&server);
    ASSERT_GE(display, 0) << "Xvfb did not start";
    std::string name = ":" + std::to_string(display);

    // Declared after the server and so destroyed before it: the demo never outlives its display on
    // the way out.
    Child demo({VISTREL_DEMO_PATH}, {"DISPLAY=" + name, "VISTREL_DISPLAY=sdl", "VISTREL_SCREEN_DEPTH=32"});
    char folder[] = "/tmp/vistrel-desktop-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string shotPath = std::string(folder) + "/screen.ppm";
    std::string grab = "DISPLAY=" + name + " import -window root -depth 8 " + shotPath + " 2>/dev/null";
    Screenshot shot;
    // Times are in microseconds: the demo has 20 seconds to draw, looked at about every 0.2
    // seconds.
    bigtime_t deadline = system_time() + 20000000;
    bool drawn = false;
    while (!drawn && system_time() < deadline && demo.Running()) {
        snooze(200000);
        // The order of the conditions matters: the file is read only after a successful grab, and
        // pixels are looked at only once the picture has the screen's width.
        drawn = run(grab) == 0 && read_ppm(shotPath, &shot) && shot.width == 1024 && shows_gradient(shot)
                && shot.DarkPixels(420, 40, 719, 239) > 300;
    }
    ASSERT_TRUE(drawn) << "the screenshot never showed the demo's gradient and text (last one in " << shotPath << ")";
    // The gradient takes rows 40 to 239, so its caption is looked for in the 40 rows below.
    EXPECT_GT(shot.DarkPixels(40, 240, 359, 279), 50) << "the gradient window's caption";
    // The bare gradient would be (215, 51, ...) here, so these values show that the sun was
    // painted over it.
    const unsigned char* sun = shot.At(40 + 270, 40 + 40);
    EXPECT_EQ(sun[0], 255);
    EXPECT_EQ(sun[1], 220);
    EXPECT_EQ(sun[2], 64);
    EXPECT_TRUE(shot.Uniform(0, 300, 1023, 767)) << "nothing drawn outside the windows";

    // The pointer is first moved into the gradient window, then left to rest before the keys go
    // out.
    std::string type = "DISPLAY=" + name + " xdotool mousemove 200 150 sleep 0.2 key ctrl+q";
    ASSERT_EQ(run(type), 0);
    EXPECT_EQ(demo.Wait(10000000), 0) << "Ctrl+Q did not end the demo";
    // Reached only when no ASSERT failed, so a failed run keeps the screenshot its message names.
    // The file goes first because rmdir takes only an empty folder.
    unlink(shotPath.c_str());
    rmdir(folder);
}
