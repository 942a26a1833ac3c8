/*
 * Times a viewer from launch until its picture is visible on the X screen. MeasureStartup forks
 * the viewer, then alternates between checking the time limit, checking that the child still runs
 * and reading back the root window. Once the colour is found it waits a second, reads the child's
 * resident memory from /proc and ends it.
 */
#include "StartupJob.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Pictures.h"

namespace {

using Clock = std::chrono::steady_clock;

// Shifts each channel down by its mask: pixel 0xC828A0 with red mask 0xFF0000 gives 200. The
// comparison expects eight-bit channels, and the margin of 8 allows for the JPEG's rounding, so
// red passes from 192 to 208.
bool NearMarker(unsigned long pixel, const XImage* image)
{
    auto channel = [&](unsigned long mask) {
        int shift = __builtin_ctzl(mask);
        return (int)((pixel & mask) >> shift);
    };
    int red = channel(image->red_mask), green = channel(image->green_mask), blue = channel(image->blue_mask);
    return abs(red - kMarkerColor[0]) <= 8 && abs(green - kMarkerColor[1]) <= 8 && abs(blue - kMarkerColor[2]) <= 8;
}

// Whether the picture's colour covers nine tenths of its area, counted on every
// second pixel of every second row.
bool PictureShown(Display* display)
{
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    long covered = 0;
    for (int y = 0; y < attributes.height; y += 2) {
        for (int x = 0; x < attributes.width; x += 2)
            covered += NearMarker(XGetPixel(image, x, y), image) ? 1 : 0;
    }
    XDestroyImage(image);
    // One pixel in four is sampled, hence the factor 4: of 307,200 pixels nine tenths are 276,480,
    // so 69,120 samples must match.
    return covered * 4 >= (long)kMarkerWidth * kMarkerHeight * 9 / 10;
}

double ResidentBytes(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof(path), "/proc/%d/status", (int)pid);
    FILE* status = fopen(path, "r");
    if (status == nullptr)
        return 0;
    char line[256];
    double bytes = 0;
    while (fgets(line, sizeof(line), status) != nullptr) {
        long kib;
        // Only the VmRSS line yields a number; the space in the pattern also matches the tab
        // there. 2048 kB becomes 2,097,152 bytes.
        if (sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            bytes = (double)kib * 1024;
    }
    fclose(status);
    return bytes;
}

// Only the parent returns from here, with the child's id or -1 when fork fails; the child becomes
// the viewer or exits with 127.
pid_t Launch(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv)
{
    pid_t child = fork();
    if (child != 0)
        return child;
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    for (const std::string& entry : extraEnv)
        putenv(strdup(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

void End(pid_t child)
{
    kill(child, SIGTERM);
    // Allows about two seconds, 200 waits of 10 ms, for an orderly exit before the kill that
    // cannot be ignored.
    for (int i = 0; i < 200; i++) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

}  // namespace

bool XDisplayAvailable()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}

StartupResult MeasureStartup(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                             double timeoutSeconds)
{
    StartupResult result;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return result;
    // Started before the fork, so process creation counts as start-up.
    auto start = Clock::now();
    pid_t child = Launch(argv, extraEnv);
    while (child > 0) {
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (elapsed > timeoutSeconds || waitpid(child, nullptr, WNOHANG) == child)
            break;
        if (PictureShown(display)) {
            result.ok = true;
            // Taken before the screen was read, so the cost of the successful read-back is not
            // charged to the viewer.
            result.seconds = elapsed;
            break;
        }
        usleep(500);
    }
    if (result.ok) {
        sleep(1);
        result.idleBytes = ResidentBytes(child);
    }
    if (child > 0)
        End(child);
    XCloseDisplay(display);
    // Let the server forget the window before the next launch.
    usleep(200000);
    return result;
}
