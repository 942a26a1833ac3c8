// The kit on a real X server: the demo opens its two windows through the SDL
// backend under Xvfb, a screenshot of the screen shows them as drawn, and a key
// typed through the X server (Ctrl+Q) ends it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "OS.h"

namespace {

bool on_path(const char* program) {
    const char* path = getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// A child process, ended when the holder goes.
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
        if (fPid > 0 && !fEnded) {
            kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
        }
    }
    // Waits up to `timeout` microseconds; the exit status, or -1 if it still runs.
    int Wait(bigtime_t timeout) {
        bigtime_t deadline = system_time() + timeout;
        while (system_time() < deadline) {
            int status = 0;
            if (waitpid(fPid, &status, WNOHANG) == fPid) {
                fEnded = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            snooze(20000);
        }
        return -1;
    }
    bool Running() { return !fEnded && Wait(0) == -1; }

private:
    pid_t fPid = -1;
    bool fEnded = false;
};

int run(const std::string& command) { return system(command.c_str()); }

struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* At(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
    // Pixels darker than mid-grey in a rectangle of the screen.
    int DarkPixels(int left, int top, int right, int bottom) const {
        int count = 0;
        for (int y = top; y <= bottom; y++)
            for (int x = left; x <= right; x++) {
                const unsigned char* p = At(x, y);
                count += p[0] + p[1] + p[2] < 3 * 100;
            }
        return count;
    }
    // Whether a rectangle of the screen is all one colour.
    bool Uniform(int left, int top, int right, int bottom) const {
        for (int y = top; y <= bottom; y++)
            for (int x = left; x <= right; x++)
                if (memcmp(At(x, y), At(left, top), 3) != 0)
                    return false;
        return true;
    }
};

// Reads a binary PPM (P6, maxval 255) as ImageMagick writes it.
bool read_ppm(const std::string& path, Screenshot* shot) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    int maxval = 0;
    bool ok = fscanf(file, "P6 %d %d %d", &shot->width, &shot->height, &maxval) == 3 && maxval == 255
        && fgetc(file) != EOF && shot->width > 0 && shot->height > 0;
    if (ok) {
        shot->rgb.resize((size_t)shot->width * shot->height * 3);
        ok = fread(shot->rgb.data(), 1, shot->rgb.size(), file) == shot->rgb.size();
    }
    fclose(file);
    return ok;
}

// The demo's gradient, as it draws it.
void gradient_at(int x, int y, unsigned char rgb[3]) {
    rgb[0] = (unsigned char)(x * 255 / 319);
    rgb[1] = (unsigned char)(y * 255 / 199);
    rgb[2] = (unsigned char)(255 - (x + y) * 255 / (320 + 200 - 2));
}

bool shows_gradient(const Screenshot& shot) {
    const int points[][2] = {{10, 10}, {200, 100}, {300, 180}, {0, 0}, {319, 199}, {150, 60}};
    for (const auto& point : points) {
        unsigned char expected[3];
        gradient_at(point[0], point[1], expected);
        const unsigned char* seen = shot.At(40 + point[0], 40 + point[1]);
        if (memcmp(seen, expected, 3) != 0)
            return false;
    }
    return true;
}

// Whether an X server holds the display: its lock file names a process still alive.
// A server that was killed leaves its lock and socket behind; the next server on that
// number clears them.
bool display_in_use(int display) {
    std::ifstream lock("/tmp/.X" + std::to_string(display) + "-lock");
    if (!lock)
        return access(("/tmp/.X11-unix/X" + std::to_string(display)).c_str(), F_OK) == 0;
    pid_t owner = 0;
    lock >> owner;
    return owner > 0 && (kill(owner, 0) == 0 || errno == EPERM);
}

// A display number no X server uses; starting from the process id keeps tests that
// run side by side from picking the same one.
int free_display() {
    for (int i = 0; i < 60; i++) {
        int display = 57 + (getpid() + i) % 60;
        if (!display_in_use(display))
            return display;
    }
    return -1;
}

}  // namespace

TEST(Desktop, TheDemoShowsItsWindowsUnderXvfbAndQuitsOnCtrlQ) {
    if (!on_path("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed: no X server to open windows on (scripts/setup.sh installs it)";
    ASSERT_TRUE(on_path("import")) << "ImageMagick's import is needed for the screenshot (scripts/setup.sh)";
    ASSERT_TRUE(on_path("xdotool")) << "xdotool is needed to type into the demo (scripts/setup.sh)";
    int display = free_display();
    ASSERT_GT(display, 0) << "no free X display number";
    std::string name = ":" + std::to_string(display);
    Child server({"Xvfb", name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {});
    // A socket left by a killed server may be there already: wait until the server answers.
    std::string probe = "DISPLAY=" + name + " xdotool getdisplaygeometry >/dev/null 2>&1";
    bigtime_t deadline = system_time() + 10000000;
    bool answering = false;
    while (!(answering = run(probe) == 0) && system_time() < deadline)
        snooze(50000);
    ASSERT_TRUE(answering) << "Xvfb did not start on " << name;

    Child demo({VISTREL_DEMO_PATH}, {"DISPLAY=" + name, "VISTREL_DISPLAY=sdl", "VISTREL_SCREEN_DEPTH=32"});
    char folder[] = "/tmp/vistrel-desktop-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string shotPath = std::string(folder) + "/screen.ppm";
    std::string grab = "DISPLAY=" + name + " import -window root -depth 8 " + shotPath + " 2>/dev/null";
    Screenshot shot;
    deadline = system_time() + 20000000;
    bool drawn = false;
    while (!drawn && system_time() < deadline && demo.Running()) {
        snooze(200000);
        drawn = run(grab) == 0 && read_ppm(shotPath, &shot) && shot.width == 1024 && shows_gradient(shot)
            && shot.DarkPixels(420, 40, 719, 239) > 300;
    }
    ASSERT_TRUE(drawn) << "the screenshot never showed the demo's gradient and text (last one in " << shotPath << ")";
    EXPECT_GT(shot.DarkPixels(40, 240, 359, 279), 50) << "the gradient window's caption";
    const unsigned char* sun = shot.At(40 + 270, 40 + 40);
    EXPECT_EQ(sun[0], 255);
    EXPECT_EQ(sun[1], 220);
    EXPECT_EQ(sun[2], 64);
    EXPECT_TRUE(shot.Uniform(0, 300, 1023, 767)) << "nothing drawn outside the windows";

    std::string type = "DISPLAY=" + name + " xdotool mousemove 200 150 sleep 0.2 key ctrl+q";
    ASSERT_EQ(run(type), 0);
    EXPECT_EQ(demo.Wait(10000000), 0) << "Ctrl+Q did not end the demo";
    unlink(shotPath.c_str());
    rmdir(folder);
}
