// The widgets on a real X server: the gallery shows every widget, a context menu
// with a submenu opened from the keyboard, the four alerts, and the open and save
// panels through the SDL backend under Xvfb. Each scene is saved as a PNG in the
// build folder's screenshots/ for a person to look at, and checked for the colours
// that only those widgets draw.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "OS.h"

namespace {

bool on_path(const char* program) {
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

// A child process, killed when the holder goes.
class Child {
public:
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
        fPid = fork();
        if (fPid == 0) {
            for (const std::string& setting : environment)
                putenv(strdup(setting.c_str()));
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Child() {
        if (fPid > 0) {
            kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
        }
    }
    bool Running() const { return fPid > 0 && waitpid(fPid, nullptr, WNOHANG) == 0; }

private:
    pid_t fPid = -1;
};

struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // Pixels of exactly this colour.
    int Count(unsigned char r, unsigned char g, unsigned char b) const {
        int count = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            count += rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
        return count;
    }
    int CountIf(const std::function<bool(const unsigned char*)>& test) const {
        int count = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            count += test(&rgb[i]);
        return count;
    }
};

bool read_ppm(const std::string& path, Screenshot* shot) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    int maxval = 0;
    bool ok = fscanf(file, "P6 %d %d %d", &shot->width, &shot->height, &maxval) == 3 && maxval == 255 &&
              fgetc(file) != EOF && shot->width > 0 && shot->height > 0;
    if (ok) {
        shot->rgb.resize((size_t)shot->width * shot->height * 3);
        ok = fread(shot->rgb.data(), 1, shot->rgb.size(), file) == shot->rgb.size();
    }
    fclose(file);
    return ok;
}

// Starts Xvfb on a display number it picks itself (-displayfd), so that tests
// running side by side never share one; the number, or -1.
int start_xvfb(std::unique_ptr<Child>* server) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    server->reset(new Child({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"},
                            {}));
    close(fds[1]);
    std::string number;
    bigtime_t deadline = system_time() + 10000000;
    while (system_time() < deadline) {
        struct pollfd ready = {fds[0], POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    return number.empty() ? -1 : atoi(number.c_str());
}

class GalleryOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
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

    void TearDown() override {
        fGallery.reset();
        fServer.reset();
        if (!fFiles.empty())
            system(("rm -rf '" + fFiles + "'").c_str());
    }

    void Start(const char* scene) {
        fGallery.reset(new Child({VISTREL_GALLERY_PATH, scene, fFiles},
                                 {"DISPLAY=" + fDisplay, "VISTREL_DISPLAY=sdl", "VISTREL_SCREEN_DEPTH=32"}));
    }

    void X(const std::string& xdotool) {
        ASSERT_EQ(system(("DISPLAY=" + fDisplay + " xdotool " + xdotool).c_str()), 0) << xdotool;
    }

    // Takes screenshots until one shows what `ready` looks for (or the deadline
    // passes), and keeps the last as screenshots/<scene>.png.
    void Shoot(const char* scene, const std::function<bool(const Screenshot&)>& ready) {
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

bool is_bar_fill(const unsigned char* p) { return p[0] == 80 && p[1] == 128 && p[2] == 200; }

}  // namespace

TEST_F(GalleryOnXvfb, EveryWidgetInOneWindow) {
    Start("widgets");
    // The status bar's fill, the list's selected row, the troughs, the panels' grey.
    Shoot("widgets", [](const Screenshot& s) {
        return s.CountIf(is_bar_fill) > 500 && s.Count(102, 152, 203) > 1000 && s.Count(200, 200, 200) > 500 &&
               s.Count(kPanel, kPanel, kPanel) > 100000;
    });
}

TEST_F(GalleryOnXvfb, AContextMenuWithASubmenuOpenedFromTheKeyboard) {
    Start("menu");
    // The five separators of the open menu.
    Shoot("menu-open", [](const Screenshot& s) { return s.Count(168, 168, 168) > 5 * 200; });
    // With no window manager the keys go to the window under the pointer: the
    // menu's own window, which hands them to the menu.
    X("mousemove 440 300 sleep 0.2 key Down Down Down Down Down Right");
    // The highlighted "Manipulate Image" and "Invert" in the submenu beside it.
    Shoot("menu", [](const Screenshot& s) { return s.Count(170, 170, 170) > 2 * 100 * 15; });
}

TEST_F(GalleryOnXvfb, TheFourAlerts) {
    Start("alerts");
    // The information, stop and warning icons' colours, and the panels' grey.
    Shoot("alerts", [](const Screenshot& s) {
        return s.Count(40, 96, 200) > 200 && s.Count(204, 0, 0) > 200 && s.Count(255, 204, 0) > 100 &&
               s.Count(kPanel, kPanel, kPanel) > 50000;
    });
}

TEST_F(GalleryOnXvfb, TheOpenAndSavePanels) {
    for (const char* scene : {"open", "save"}) {
        Start(scene);
        // Folder icons in the white list.
        Shoot(scene, [](const Screenshot& s) { return s.Count(240, 200, 90) > 100 && s.Count(255, 255, 255) > 100000; });
        fGallery.reset();
    }
}
