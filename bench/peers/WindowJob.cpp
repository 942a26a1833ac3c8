// The open job: a real image window (MyWindow made for a file, as the program makes
// it) loading the picture through the real translators on the headless screen. A
// subclass sees the window's own messages: it notes when 'lnow' arrives and when each
// 'uprc' has been drawn (the view draws inside the handler; the window hands what was
// drawn to the screen as the handler returns).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <unistd.h>

#include "Entry.h"
#include "HeadlessDisplay.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MyApplication.h"
#include "MyWindow.h"
#include "OS.h"
#include "VistrelJobs.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

class TimedWindow : public MyWindow {
public:
    explicit TimedWindow(const entry_ref* ref) : MyWindow(ref) {}

    void MessageReceived(BMessage* message) override
    {
        if (message->what == MSG_LOAD_NOW)
            loadNow = Clock::now();
        MyWindow::MessageReceived(message);
        if (message->what == MSG_LOAD_NOW)
            loadStarted = true;
        if (message->what == MSG_BITMAP_CREATED)
            created = Clock::now();
        if (message->what == MSG_UPDATE_RECT && View() != nullptr) {
            Clock::time_point now = Clock::now();
            if (updatesDrawn++ == 0)
                firstDrawn = now;
            lastDrawn = now;
        }
    }

    Clock::time_point loadNow, created, firstDrawn, lastDrawn;
    std::atomic<int> updatesDrawn{0};
    std::atomic<bool> loadStarted{false};
};

bool WaitForLoad(TimedWindow* window, bigtime_t timeout)
{
    bigtime_t deadline = system_time() + timeout;
    snooze(1000);
    while (system_time() < deadline) {
        if (window->loadStarted && window->Lock()) {
            bool loading = window->IsLoading();
            window->Unlock();
            if (!loading)
                return HeadlessDisplay::WaitForIdle(window, deadline - system_time()) == B_OK;
        }
        snooze(1000);
    }
    return false;
}

}  // namespace

int OpenJob(const std::string& path)
{
    Roster();
    // Not running: the window needs the application object, not its loop.
    new MyApplication;
    entry_ref ref;
    if (get_ref_for_path(path.c_str(), &ref) != B_OK)
        return 1;
    TimedWindow* window = new TimedWindow(&ref);
    bool ok = WaitForLoad(window, 120000000) && window->updatesDrawn > 0;
    if (ok) {
        printf("%.6f %.6f %.6f\n", Seconds(window->firstDrawn - window->loadNow),
               Seconds(window->lastDrawn - window->loadNow), Seconds(window->created - window->loadNow));
    }
    fflush(stdout);
    // The process ends here; the window and the application go with it.
    _exit(ok ? 0 : 1);
    return 0;
}
