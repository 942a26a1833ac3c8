// What the desktop tests need to run programs on a private Xvfb: a child process
// ended with its holder, a server started on a display number of its own
// choosing, and screenshots read back as plain pixel maps.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OS.h"

namespace xvfb {

bool on_path(const char* program);

// A child process, ended when the holder goes (asked first, then killed).
class Child {
public:
    // With `quiet`, the child's output goes nowhere.
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, bool quiet = false);
    ~Child();
    // Waits up to `timeout` microseconds; the exit status, or -1 if it still runs.
    int Wait(bigtime_t timeout);
    bool Running() { return !fEnded && Wait(0) == -1; }
    pid_t Pid() const { return fPid; }

private:
    pid_t fPid = -1;
    bool fEnded = false;
};

struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* At(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
    // Pixels of exactly this colour, or that pass the test.
    int Count(unsigned char r, unsigned char g, unsigned char b) const;
    int CountIf(const std::function<bool(const unsigned char*)>& test) const;
    // Pixels darker than mid-grey in a rectangle of the screen.
    int DarkPixels(int left, int top, int right, int bottom) const;
    // Whether a rectangle of the screen is all one colour.
    bool Uniform(int left, int top, int right, int bottom) const;
};

// Reads a binary PPM (P6, maxval 255) as ImageMagick writes it.
bool read_ppm(const std::string& path, Screenshot* shot);

// Starts Xvfb with a 24-bit screen on a display number it picks itself
// (-displayfd), so that tests running side by side never share one; the number
// once the server listens, or -1.
int start_xvfb(std::unique_ptr<Child>* server, int width = 1024, int height = 768);

}  // namespace xvfb
