/*
 * Opens a menu at a point and has a MenuTracker run it, either on the caller's thread, returning
 * the chosen item, or on a thread of its own, returning null at once. The Go variants all lead to
 * Start, which first clears away a finished asynchronous run and refuses a second opening while
 * one is still up. fAsync owns the tracker and the thread of such a run until FinishAsync or the
 * destructor ends it.
 */
#include "PopUpMenu.h"

#include <atomic>
#include <thread>

#include "MenuItem.h"
#include "MenuTracker.h"
#include "OS.h"

// An asynchronous opening: its tracker and the thread that runs it.
struct BPopUpMenu::AsyncRun {
    std::unique_ptr<kit::MenuTracker> tracker;
    std::thread thread;
    std::atomic<bool> done{false};
};

BPopUpMenu::BPopUpMenu(const char* title, bool radioMode, bool labelFromMarked, menu_layout layout)
    : BMenu(title, layout), fAutoDestruct(false), fDestroying(false)
{
    SetRadioMode(radioMode);
    SetLabelFromMarked(labelFromMarked);
}

BPopUpMenu::~BPopUpMenu()
{
    fDestroying = true;
    if (!fAsync)
        return;
    fAsync->tracker->Cancel();
    if (fAsync->thread.joinable()) {
        // With auto-destruct the menu is deleted at the end of its own run, so this destructor
        // executes on that very thread. A thread cannot join itself, and destroying a joinable
        // std::thread ends the program, so it is detached.
        if (fAsync->thread.get_id() == std::this_thread::get_id())
            fAsync->thread.detach();
        else
            fAsync->thread.join();
    }
}

void BPopUpMenu::SetAsyncAutoDestruct(bool on)
{
    fAutoDestruct = on;
}
bool BPopUpMenu::AsyncAutoDestruct() const
{
    return fAutoDestruct;
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, bool asynchronous)
{
    return Start(where, deliversMessage, openAnyway, nullptr, asynchronous);
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen, bool asynchronous)
{
    return Start(where, deliversMessage, openAnyway, &clickToOpen, asynchronous);
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, BRect* clickToOpen, bool asynchronous)
{
    return Start(where, deliversMessage, openAnyway, clickToOpen, asynchronous);
}

// An earlier asynchronous opening whose menu has closed leaves its thread to be
// joined; it has at most the chosen item's message left to send.
void BPopUpMenu::FinishAsync()
{
    if (fAsync && !IsOpen()) {
        if (fAsync->thread.joinable())
            fAsync->thread.join();
        fAsync.reset();
    }
}

BMenuItem* BPopUpMenu::Start(BPoint where, bool deliversMessage, bool openAnyway, const BRect* clickToOpen,
                             bool asynchronous)
{
    FinishAsync();
    if (IsOpen() || fAsync)
        return nullptr;
    kit::MenuTrackOptions options;
    options.where = where;
    options.deliversMessage = deliversMessage;
    options.openAnyway = openAnyway;
    if (clickToOpen) {
        options.hasClickToOpen = true;
        options.clickToOpen = *clickToOpen;
    }
    if (!asynchronous) {
        kit::MenuTracker tracker(this, options);
        if (!tracker.Open())
            return nullptr;
        BMenuItem* chosen = tracker.Run();
        tracker.Deliver(chosen);
        return chosen;
    }
    std::unique_ptr<AsyncRun> run(new AsyncRun());
    run->tracker.reset(new kit::MenuTracker(this, options));
    // Open runs on the caller's thread: if it fails, no thread has been started and fAsync stays
    // empty, so a later Go can try again.
    if (!run->tracker->Open())
        return nullptr;
    AsyncRun* running = run.get();
    // Stored before the thread starts, so the destructor can find the run and cancel it; the
    // lambda works through the plain pointer.
    fAsync = std::move(run);
    running->thread = std::thread([this, running] {
        rename_thread(find_thread(nullptr), "pop-up menu");
        BMenuItem* chosen = running->tracker->Run();
        running->tracker->Deliver(chosen);
        running->done = true;
        if (fAutoDestruct && !fDestroying)
            delete this;
    });
    return nullptr;
}
