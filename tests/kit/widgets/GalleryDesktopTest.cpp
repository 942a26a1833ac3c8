// The widgets on a real X server: the gallery shows every widget, a context menu
// with a submenu opened from the keyboard, the four alerts, and the open and save
// panels through the SDL backend under Xvfb. Each scene is saved as a PNG in the
// build folder's screenshots/ for a person to look at, and checked for the colours
// that only those widgets draw.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "OS.h"
#include "Xvfb.h"

namespace {

using namespace xvfb;

class GalleryOnXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!on_path("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed: no X server to open windows on (scripts/setup.sh installs it)";
        ASSERT_TRUE(on_path("import") && on_path("convert")) << "ImageMagick is needed for screenshots";
        ASSERT_TRUE(on_path("xdotool")) << "xdotool is needed to work the menu";
        int display = start_xvfb(&fServer);
        ASSERT_GE(display, 0) << "Xvfb did not start";
        fDisplay = ":" + std::to_string(display);
        fShots = std::string(VISTREL_BUILD_DIR) + "/screenshots";
        mkdir(fShots.c_str(), 0755);
        char folder[] = "/tmp/vistrel-gallery-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        fFiles = folder;
        for (const char* name : {"Holiday", "Scans"})
            mkdir((fFiles + "/" + name).c_str(), 0755);
        for (const char* name : {"sunset.png", "beach.jpg", "portrait.tif", "notes.txt"}) {
            FILE* file = fopen((fFiles + "/" + name).c_str(), "wb");
            if (file) {
                fputs("picture", file);
                fclose(file);
            }
        }
    }

    void TearDown() override
    {
        fGallery.reset();
        fServer.reset();
        if (!fFiles.empty())
            system(("rm -rf '" + fFiles + "'").c_str());
    }

    void Start(const char* scene)
    {
        fGallery.reset(new Child({VISTREL_GALLERY_PATH, scene, fFiles},
                                 {"DISPLAY=" + fDisplay, "VISTREL_DISPLAY=sdl", "VISTREL_SCREEN_DEPTH=32"}));
    }

    void X(const std::string& xdotool)
    {
        ASSERT_EQ(system(("DISPLAY=" + fDisplay + " xdotool " + xdotool).c_str()), 0) << xdotool;
    }

    // Takes screenshots until one shows what `ready` looks for (or the deadline
    // passes), and keeps the last as screenshots/<scene>.png.
    void Shoot(const char* scene, const std::function<bool(const Screenshot&)>& ready)
    {
        std::string ppm = fFiles + "/screen.ppm";
        std::string png = fShots + "/" + scene + ".png";
        std::string grab = "DISPLAY=" + fDisplay + " import -window root -depth 8 " + ppm + " 2>/dev/null";
        Screenshot shot;
        bigtime_t deadline = system_time() + 20000000;
        bool done = false;
        while (!done && system_time() < deadline && fGallery->Running()) {
            snooze(250000);
            done = system(grab.c_str()) == 0 && read_ppm(ppm, &shot) && ready(shot);
        }
        system(("convert " + ppm + " " + png + " 2>/dev/null").c_str());
        printf("screenshot: %s\n", png.c_str());
        EXPECT_TRUE(done) << scene << " never showed what it should; see " << png;
    }

    std::string fDisplay, fShots, fFiles;
    std::unique_ptr<Child> fServer, fGallery;
};

const unsigned char kPanel = 222;

bool is_bar_fill(const unsigned char* p)
{
    return p[0] == 80 && p[1] == 128 && p[2] == 200;
}

}  // namespace

TEST_F(GalleryOnXvfb, EveryWidgetInOneWindow)
{
    Start("widgets");
    // The status bar's fill, the list's selected row, the troughs, the panels' grey.
    Shoot("widgets", [](const Screenshot& s) {
        return s.CountIf(is_bar_fill) > 500 && s.Count(102, 152, 203) > 1000 && s.Count(200, 200, 200) > 500
               && s.Count(kPanel, kPanel, kPanel) > 100000;
    });
}

TEST_F(GalleryOnXvfb, AContextMenuWithASubmenuOpenedFromTheKeyboard)
{
    Start("menu");
    // The five separators of the open menu.
    Shoot("menu-open", [](const Screenshot& s) { return s.Count(168, 168, 168) > 5 * 200; });
    // With no window manager the keys go to the window under the pointer: the
    // menu's own window, which hands them to the menu.
    X("mousemove 440 300 sleep 0.2 key Down Down Down Down Down Right");
    // The highlighted "Manipulate Image" and "Invert" in the submenu beside it.
    Shoot("menu", [](const Screenshot& s) { return s.Count(170, 170, 170) > 2 * 100 * 15; });
}

TEST_F(GalleryOnXvfb, TheFourAlerts)
{
    Start("alerts");
    // The information, stop and warning icons' colours, and the panels' grey.
    Shoot("alerts", [](const Screenshot& s) {
        return s.Count(40, 96, 200) > 200 && s.Count(204, 0, 0) > 200 && s.Count(255, 204, 0) > 100
               && s.Count(kPanel, kPanel, kPanel) > 50000;
    });
}

TEST_F(GalleryOnXvfb, TheOpenAndSavePanels)
{
    for (const char* scene : {"open", "save"}) {
        Start(scene);
        // Folder icons in the white list.
        Shoot(scene,
              [](const Screenshot& s) { return s.Count(240, 200, 90) > 100 && s.Count(255, 255, 255) > 100000; });
        fGallery.reset();
    }
}
