/*
 * Runs programs as child processes and examines screenshots of what they draw. start_xvfb launches
 * the server through Child and learns its display number from a pipe; the caller then owns the
 * server, which lives as long as that Child. read_ppm fills a Screenshot, whose methods count or
 * compare its pixels, three bytes each, row by row.
 */
#include "Xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xvfb {

bool on_path(const char* program)
{
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

Child::Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, bool quiet)
{
    fPid = fork();
    if (fPid == 0) {
        if (quiet) {
            int nowhere = open("/dev/null", O_WRONLY);
            dup2(nowhere, STDOUT_FILENO);
            dup2(nowhere, STDERR_FILENO);
        }
        // putenv keeps the pointer it is given, so each setting needs a copy that outlives the
        // loop.
        for (const std::string& setting : environment)
            putenv(strdup(setting.c_str()));
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent; 127 is the shell's status for a command not found.
        _exit(127);
    }
}

Child::~Child()
{
    // After a failed fork fPid is -1, which kill would take as every process it may signal; a
    // child already reaped may have had its number reused.
    if (fPid <= 0 || fEnded)
        return;
    kill(fPid, SIGTERM);
    if (Wait(3000000) == -1) {
        kill(fPid, SIGKILL);
        waitpid(fPid, nullptr, 0);
    }
}

// The loop body runs before the deadline is checked, so a timeout of 0 looks once without
// sleeping, as Running needs. A child ended by a signal reports 128 plus its number: SIGKILL (9)
// gives 137.
int Child::Wait(bigtime_t timeout)
{
    bigtime_t deadline = system_time() + timeout;
    do {
        int status = 0;
        if (fPid > 0 && waitpid(fPid, &status, WNOHANG) == fPid) {
            fEnded = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (timeout > 0)
            snooze(20000);
    } while (system_time() < deadline);
    return -1;
}

int Screenshot::Count(unsigned char r, unsigned char g, unsigned char b) const
{
    return CountIf([&](const unsigned char* p) { return p[0] == r && p[1] == g && p[2] == b; });
}

int Screenshot::CountIf(const std::function<bool(const unsigned char*)>& test) const
{
    int count = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        count += test(&rgb[i]);
    return count;
}

// Both corners are included. The three channels are summed, so (99, 100, 100) with 299 counts and
// (100, 100, 100) does not.
int Screenshot::DarkPixels(int left, int top, int right, int bottom) const
{
    int count = 0;
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++) {
            const unsigned char* p = At(x, y);
            count += p[0] + p[1] + p[2] < 3 * 100;
        }
    return count;
}

bool Screenshot::Uniform(int left, int top, int right, int bottom) const
{
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++)
            if (memcmp(At(x, y), At(left, top), 3) != 0)
                return false;
    return true;
}

bool read_ppm(const std::string& path, Screenshot* shot)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    int maxval = 0;
    // fgetc takes the single whitespace byte after maxval; a space in the format would also
    // swallow pixel bytes that look like whitespace.
    bool ok = fscanf(file, "P6 %d %d %d", &shot->width, &shot->height, &maxval) == 3 && maxval == 255
              && fgetc(file) != EOF && shot->width > 0 && shot->height > 0;
    if (ok) {
        shot->rgb.resize((size_t)shot->width * shot->height * 3);
        ok = fread(shot->rgb.data(), 1, shot->rgb.size(), file) == shot->rgb.size();
    }
    fclose(file);
    return ok;
}

int start_xvfb(std::unique_ptr<Child>* server, int width, int height)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server->reset(new Child(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, {},
        true));
    // With the parent's copy of the write end closed, a server that exits early gives end of file
    // here, not a wait until the deadline.
    close(fds[1]);
    std::string number;
    bigtime_t deadline = system_time() + 10000000;
    while (system_time() < deadline) {
        struct pollfd ready = {fds[0], POLLIN, 0};
        // Waits at most 100 ms at a time, so the deadline is checked even when nothing arrives.
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char c;
        // The number comes as text ended by a newline: "12\n" gives 12.
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    return number.empty() ? -1 : atoi(number.c_str());
}

}  // namespace xvfb
