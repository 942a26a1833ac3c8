/*
 * Drives a private X server and the clients a test runs on it. Server, window manager and program
 * are separate child processes that find each other through the display name StartServer stores,
 * so it must succeed before anything else is started. Queries and input go through command-line
 * tools run by a shell, and their printed text is parsed. Children are polled rather than waited
 * for blockingly, and once the program is reaped its exit status is kept for later calls. The free
 * functions at the end turn picture files into bitmaps and back, and compare a screenshot with a
 * picture.
 */
#include "DesktopSession.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "BuiltTranslators.h"
#include "File.h"
#include "OS.h"
#include "StorageDefs.h"
#include "TranslatorRoster.h"

namespace desktop {

namespace {

const bigtime_t kPoll = 20000;

// Waits for a child without blocking past the deadline; true once it ended.
bool Reap(pid_t pid, int* status, bigtime_t timeout)
{
    bigtime_t end = system_time() + timeout;
    do {
        int got;
        pid_t done = waitpid(pid, &got, WNOHANG);
        if (done == pid) {
            if (status != nullptr)
                *status = WIFEXITED(got) ? WEXITSTATUS(got) : 128 + WTERMSIG(got);
            return true;
        }
        // An error here means there is no such child to wait for any more; it counts as ended and
        // `status` keeps its old value.
        if (done < 0)
            return true;
        snooze(kPoll);
    } while (system_time() < end);
    return false;
}

void Stop(pid_t pid)
{
    // The ids start at -1, and kill() treats 0 and -1 as whole groups of processes, so neither may
    // reach it.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // SIGTERM gives the process three seconds to clean up before SIGKILL, which it cannot catch.
    // The last Reap collects it so that no zombie stays behind.
    if (!Reap(pid, nullptr, 3000000)) {
        kill(pid, SIGKILL);
        Reap(pid, nullptr, 3000000);
    }
}

}  // namespace

bool ToolsPresent(std::string* missing)
{
    // Stops at the first tool not found; `missing` is written only in that case.
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
        if (!xvfb::on_path(tool)) {
            *missing = tool;
            return false;
        }
    }
    return true;
}

const char* DesktopName(Desktop desktop)
{
    return desktop == Desktop::kOpenbox ? "openbox" : "bare";
}

::testing::AssertionResult StartDesktop(DesktopSession& session, Desktop desktop, int width, int height)
{
    // The window manager is a client of the server, so this order is fixed.
    if (!session.StartServer(width, height))
        return ::testing::AssertionFailure() << "Xvfb did not start";
    if (desktop == Desktop::kOpenbox && !session.StartWindowManager())
        return ::testing::AssertionFailure() << "openbox did not start (is it installed?)";
    return ::testing::AssertionSuccess();
}

DesktopSession::DesktopSession() : fWindowManager(-1), fProgram(-1), fProgramStatus(-1), fProgramEnded(false)
{
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/vistrel-desktop-XXXXXX";
    const char* made = mkdtemp(pattern);
    fFolder = made != nullptr ? made : "/tmp";
}

DesktopSession::~DesktopSession()
{
    // A reaped program's id may already belong to another process, so it must not be signalled
    // again. The clients go before the server they are connected to.
    if (!fProgramEnded)
        Stop(fProgram);
    Stop(fWindowManager);
    fServer.reset();
}

bool DesktopSession::StartServer(int width, int height)
{
    int number = xvfb::start_xvfb(&fServer, width, height);
    if (number < 0)
        return false;
    fDisplay = ":" + std::to_string(number);
    return true;
}

bool DesktopSession::StartWindowManager()
{
    // Checked before the fork, so a missing openbox fails at once.
    if (!xvfb::on_path("openbox"))
        return false;
    std::string config = fFolder + "/openbox-config";
    fWindowManager = fork();
    if (fWindowManager == 0) {
        setenv("DISPLAY", fDisplay.c_str(), 1);
        // A private configuration home keeps the user's own openbox settings out.
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execlp("openbox", "openbox", "--sm-disable", (char*)nullptr);
        // Reached only when exec failed. _exit skips the exit handlers and stdio buffers copied
        // from the test process, which exit would run and flush a second time.
        _exit(127);
    }
    if (fWindowManager < 0)
        return false;
    for (bigtime_t end = system_time() + 10000000; system_time() < end; snooze(kPoll)) {
        // Catches an openbox that died early, a failed exec included, without using up the ten
        // seconds. Resetting the id makes WindowManagerRunning answer false and keeps the
        // destructor from signalling a reaped process.
        if (Reap(fWindowManager, nullptr, 0)) {
            fWindowManager = -1;
            return false;
        }
        if (Run("xprop -root _NET_SUPPORTING_WM_CHECK", nullptr).find("window id") != std::string::npos)
            return true;
    }
    return false;
}

bool DesktopSession::StartProgram(const std::vector<std::string>& arguments)
{
    // Success means only that the fork worked; a program that cannot be executed shows up later as
    // exit status 127. ShowProgramOutput reads this same log path.
    fProgram = Launch(VISTREL_BUILD_DIR "/bin/vistrel", arguments, {}, fFolder + "/vistrel.log");
    return fProgram > 0;
}

pid_t DesktopSession::Launch(const std::string& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment, const std::string& log)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", fDisplay.c_str(), 1);
        // The desktop backend under test: SDL unless the run names another ("x11").
        const char* backend = getenv("VISTREL_DESKTOP_BACKEND");
        setenv("VISTREL_DISPLAY", backend != nullptr && *backend ? backend : "sdl", 1);
        setenv("XDG_CONFIG_HOME", fFolder.c_str(), 1);
        // Each session is a first run; the program starts in the home folder, as
        // programs the desktop launches do.
        setenv("XDG_STATE_HOME", (fFolder + "/state").c_str(), 1);
        if (const char* home = getenv("HOME"))
            (void)!chdir(home);
        // Keeps the program on the session's X display even when the tests are run from a Wayland
        // desktop.
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("VISTREL_SCREEN_DEPTH");
        // Applied after the defaults above, so the caller's settings override them. putenv keeps
        // the pointer it is given, hence the copy.
        for (const std::string& setting : environment)
            putenv(strdup(setting.c_str()));
        // Opened after the change of folder, so a relative log path would be taken from the home
        // folder. Truncating drops the output of an earlier launch with the same log.
        int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        // execvp finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

bool DesktopSession::ProgramRunning()
{
    if (fProgramEnded || fProgram <= 0)
        return false;
    // Polling also collects the child, and that works only once, so the status is stored for a
    // later WaitForProgramEnd.
    if (Reap(fProgram, &fProgramStatus, 0))
        fProgramEnded = true;
    return !fProgramEnded;
}

int DesktopSession::WaitForProgramEnd(int seconds)
{
    // Widened before multiplying: 3000 seconds are 3,000,000,000 microseconds, more than a 32-bit
    // int holds. Once the program has ended, further calls skip the wait and return the stored
    // status.
    if (!fProgramEnded && fProgram > 0 && Reap(fProgram, &fProgramStatus, bigtime_t(seconds) * 1000000)) {
        fProgramEnded = true;
        if (fProgramStatus != 0)
            ShowProgramOutput();
    }
    return fProgramEnded ? fProgramStatus : -1;
}

// A program that failed says why in its output (a sanitizer's report included).
void DesktopSession::ShowProgramOutput() const
{
    std::ifstream log(fFolder + "/vistrel.log");
    std::string line;
    fprintf(stderr, "--- the program's output ---\n");
    while (std::getline(log, line))
        fprintf(stderr, "%s\n", line.c_str());
}

std::string DesktopSession::Run(const std::string& command, int* status)
{
    // The shell parses the command, so arguments with spaces or special characters must come
    // quoted. Error messages are dropped, leaving the text to parse.
    std::string line = "DISPLAY=" + fDisplay + " " + command + " 2>/dev/null";
    FILE* output = popen(line.c_str(), "r");
    if (output == nullptr)
        return "";
    std::string text;
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), output)) > 0)
        text.append(buffer, got);
    // Everything is read before closing, since pclose waits for the command and one still writing
    // would hit a closed pipe. A command killed by a signal reports -1.
    int result = pclose(output);
    if (status != nullptr)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return text;
}

std::string DesktopSession::XDoTool(const std::string& arguments, int* status)
{
    return Run("xdotool " + arguments, status);
}

// xwininfo, not xdotool: under a window manager that reparents, xdotool's
// geometry adds the window's offset in its frame to the frame's position twice.
bool DesktopSession::ReadGeometry(const std::string& id, XWindow* window)
{
    std::string info = Run("xwininfo -id " + id, nullptr);
    const char* fields[] = {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"};
    int values[4];
    // All four values must be found before `window` is touched, so a failed call leaves it as it
    // was.
    for (int i = 0; i < 4; i++) {
        const char* found = strstr(info.c_str(), fields[i]);
        if (found == nullptr || sscanf(found + strlen(fields[i]), "%d", &values[i]) != 1)
            return false;
    }
    window->id = id;
    // BRect includes its right and bottom edges: a window at x 100 that is 300 wide spans 100 to
    // 399.
    window->frame = BRect(values[0], values[1], values[0] + values[2] - 1, values[1] + values[3] - 1);
    return true;
}

bool DesktopSession::WaitForWindow(const std::string& title, XWindow* window, int seconds)
{
    for (bigtime_t end = system_time() + bigtime_t(seconds) * 1000000; system_time() < end; snooze(50000)) {
        // xdotool reads the name as a regular expression. The anchors demand the whole title, but
        // a '.' in it matches any character, and a single quote would end the shell's quoting.
        std::string ids = XDoTool("search --onlyvisible --name '^" + title + "$'");
        if (ids.empty())
            continue;
        // With several matches the first id is taken. The window can vanish between the two
        // commands, so a failed reading is tried again until the deadline.
        if (!ReadGeometry(ids.substr(0, ids.find('\n')), window))
            continue;
        return true;
    }
    return false;
}

bool DesktopSession::WaitForWindowGone(const std::string& title, int seconds)
{
    for (bigtime_t end = system_time() + bigtime_t(seconds) * 1000000; system_time() < end; snooze(50000)) {
        // Because of --onlyvisible, a window that is merely unmapped counts as gone too.
        if (XDoTool("search --onlyvisible --name '^" + title + "$'").empty())
            return true;
    }
    return false;
}

bool DesktopSession::SaveScreenshot(const std::string& path)
{
    // Run leaves the status alone when the pipe cannot be opened, so it has to start as a failure.
    // The "png:" prefix sets the format whatever the path's extension.
    int status = -1;
    Run("import -window root png:" + path, &status);
    return status == 0;
}

BBitmap* DesktopSession::Screenshot()
{
    // A plain pixel map: a PNG from import carries a gamma that a decoder may apply.
    std::string path = fFolder + "/screen.ppm";
    int status = -1;
    Run("import -window root ppm:" + path, &status);
    // Each call overwrites the same file, but the returned bitmap is decoded into memory and stays
    // valid.
    return status == 0 ? DecodePicture(path) : nullptr;
}

BBitmap* DecodePicture(const std::string& path)
{
    BFile file(path.c_str(), B_READ_ONLY);
    BBitmapStream stream;
    if (test::roster()->Translate(&file, nullptr, nullptr, &stream, B_TRANSLATOR_BITMAP) != B_OK)
        return nullptr;
    BBitmap* bitmap = nullptr;
    // Detaching takes the bitmap from the stream, which would otherwise delete it on leaving this
    // function.
    if (stream.DetachBitmap(&bitmap) != B_OK)
        return nullptr;
    if (bitmap->ColorSpace() == B_RGB32)
        return bitmap;
    // ScreenShows steps four bytes per pixel, so other colour spaces are converted here and the
    // decoded original is freed.
    BBitmap* converted = new BBitmap(bitmap->Bounds(), B_RGB32);
    converted->SetBits(bitmap->Bits(), bitmap->BitsLength(), 0, bitmap->ColorSpace());
    delete bitmap;
    return converted;
}

bool EncodePicture(const BBitmap* picture, uint32 type, const std::string& path)
{
    // The stream takes ownership of its bitmap, so it gets a copy and the caller's picture stays
    // untouched. Equal bounds and colour space give equal row lengths, which allows the plain
    // memcpy.
    BBitmap* copy = new BBitmap(picture->Bounds(), picture->ColorSpace());
    memcpy(copy->Bits(), picture->Bits(), picture->BitsLength());
    BBitmapStream stream(copy);
    BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    bool written = test::roster()->Translate(&stream, nullptr, nullptr, &file, type) == B_OK;
    BBitmap* detached = nullptr;
    // Detached first, so that the copy is deleted once, here, and not again by the stream.
    stream.DetachBitmap(&detached);
    delete detached;
    return written;
}

::testing::AssertionResult ScreenShows(const BBitmap* screen, const BBitmap* picture, BPoint where, BRect area)
{
    // Both bitmaps must be B_RGB32 and `area` must lie inside the picture; only the screen's
    // bounds are checked. An area whose right or bottom is less than its left or top compares
    // nothing and succeeds.
    BRect screenBounds = screen->Bounds();
    for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
        for (int32 x = int32(area.left); x <= int32(area.right); x++) {
            // With `where` at (420, 300), picture pixel (40, 10) is looked for at screen pixel
            // (460, 310).
            int32 sx = int32(where.x) + x;
            int32 sy = int32(where.y) + y;
            if (!screenBounds.Contains(BPoint(sx, sy)))
                return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies off the screen";
            const uint8* s = static_cast<const uint8*>(screen->Bits()) + size_t(sy) * screen->BytesPerRow() + 4 * sx;
            const uint8* p = static_cast<const uint8*>(picture->Bits()) + size_t(y) * picture->BytesPerRow() + 4 * x;
            // B_RGB32 stores blue, green, red and then a fourth byte, which is not compared. The
            // message prints the bytes in reverse to read as red, green, blue.
            if (s[0] != p[0] || s[1] != p[1] || s[2] != p[2]) {
                return ::testing::AssertionFailure()
                       << "picture pixel (" << x << ", " << y << ") shows as " << int(s[2]) << "," << int(s[1]) << ","
                       << int(s[0]) << " instead of " << int(p[2]) << "," << int(p[1]) << "," << int(p[0]);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace desktop
