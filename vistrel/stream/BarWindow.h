// BarWindow: the small progress window of a stream that moves a picture, with a
// status bar and a Stop button.
//
// The stream makes it on its own thread when the first pixel bytes move; the
// constructor shows it at once. The stream then posts one 'updb' message per read or
// write ("delta": the pixel bytes moved) and asks StopPressed right after each post.
// The window has no close box: the stream posts it a quit request when it is
// destroyed, and the window frees itself. A window manager that draws a close button
// all the same gets Stop from it. It is a dialog of the window whose picture
// moves, and the window manager is given its title cut to what its narrow title bar
// can show, with a '…'.
//
// Threads: MessageReceived runs on the window's own thread; StopPressed may be asked
// from any thread.
#pragma once

#include <atomic>

#include "Window.h"

class BStatusBar;

class BarWindow : public BWindow {
public:
    // Shows a window at `frame` whose bar is full after `maxValue` bytes, as a dialog
    // of `owner` (none when nullptr).
    BarWindow(BRect frame, const char* title, float maxValue, BWindow* owner = nullptr);
    virtual ~BarWindow();

    virtual void MessageReceived(BMessage* message);
    virtual void DispatchMessage(BMessage* message, BHandler* target);

    bool StopPressed() const;

private:
    void AdvanceBar(BMessage* message);

    BStatusBar* statusBar;  // a child of the background view
    std::atomic<bool> stopped;
};
