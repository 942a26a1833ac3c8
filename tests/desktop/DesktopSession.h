// A real X server (Xvfb) on a free display, with the real program running in it and
// real input from xdotool: what the desktop tests share. Every wait has a deadline;
// the session ends the processes it started (by their ids) when it goes.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "Rect.h"
#include "Xvfb.h"

class BBitmap;

namespace desktop {

// Whether Xvfb, xdotool and ImageMagick's import are installed.
bool ToolsPresent(std::string* missing);

// The two desktops every scenario that a window manager changes runs on: a bare X
// server, and the same server with openbox framing and placing the windows.
enum class Desktop { kBare, kOpenbox };
const char* DesktopName(Desktop desktop);

struct XWindow {
    std::string id;
    BRect frame;  // screen coordinates, inclusive
};

class DesktopSession {
public:
    DesktopSession();
    ~DesktopSession();

    // Starts Xvfb on a free display with a 24-bit screen of this size.
    bool StartServer(int width = 1024, int height = 768);
    // Starts openbox on the server and waits until it manages the screen (it
    // announces itself through _NET_SUPPORTING_WM_CHECK); false if it is missing
    // or does not come up.
    bool StartWindowManager();
    bool WindowManagerRunning() const { return fWindowManager > 0; }
    // Starts build/bin/vistrel with the arguments on the SDL backend (or the one
    // VISTREL_DESKTOP_BACKEND names, e.g. "x11").
    bool StartProgram(const std::vector<std::string>& arguments);
    // Starts `program` (looked up on PATH when it names no folder) in the session:
    // on its display and that backend, with the session's folder as its
    // configuration home and the settings given; its output goes to `log`. Its
    // process id (the caller waits for it), or -1.
    pid_t Launch(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& log);
    // Waits until the program has ended; its exit status, or -1 after the deadline.
    int WaitForProgramEnd(int seconds = 10);
    bool ProgramRunning();

    // The mapped window titled exactly `title`, once it is there.
    bool WaitForWindow(const std::string& title, XWindow* window, int seconds = 10);
    bool WaitForWindowGone(const std::string& title, int seconds = 10);
    // The window's place on the screen (its content, without a frame) and size.
    bool ReadGeometry(const std::string& id, XWindow* window);
    // xdotool with these arguments on the session's display; its output.
    std::string XDoTool(const std::string& arguments, int* status = nullptr);
    // The whole screen as a new B_RGB32 bitmap (the caller owns it), or nullptr.
    BBitmap* Screenshot();
    // Saves a screenshot as PNG where a person can look at it.
    bool SaveScreenshot(const std::string& path);

    const std::string& Display() const { return fDisplay; }
    const std::string& Folder() const { return fFolder; }

private:
    void ShowProgramOutput() const;
    std::string Run(const std::string& command, int* status);

    std::string fDisplay;
    std::string fFolder;
    std::unique_ptr<xvfb::Child> fServer;
    pid_t fWindowManager;
    pid_t fProgram;
    int fProgramStatus;
    bool fProgramEnded;
};

// Starts the server (and openbox for kOpenbox); a failure says what did not start.
::testing::AssertionResult StartDesktop(DesktopSession& session, Desktop desktop, int width = 1024, int height = 768);

// Decodes a picture file through the built translators into a B_RGB32 bitmap.
BBitmap* DecodePicture(const std::string& path);
// Writes a B_RGB32 picture as PNG or JPEG ('PNG ', 'JPEG') through the translators.
bool EncodePicture(const BBitmap* picture, uint32 type, const std::string& path);

// Whether `screen` shows `picture` one to one with its top-left at `where`, in the
// part of the picture given by `area` (picture coordinates).
::testing::AssertionResult ScreenShows(const BBitmap* screen, const BBitmap* picture, BPoint where, BRect area);

}  // namespace desktop
