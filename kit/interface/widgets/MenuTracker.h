// MenuTracker: runs one opening of a menu, from Go (or a menu field's click) until
// the user chooses an item or closes the menu. It opens a MenuWindow for the menu
// and one for each submenu the user opens, takes their pointer and key messages in
// one queue and decides on one thread for all levels: which item is highlighted,
// which submenus are open, whether a release chooses, leaves the menu open or
// closes it. Run returns with every window closed.
//
// The first release of a menu opened with a button held chooses the item under the
// pointer; on no item it closes the menu, unless it lies in the click-to-open
// rectangle. Once the menu stays open, a click chooses and a press outside every
// level closes it. A menu opened with no button held starts that way, and so does
// one opened while a press on an earlier menu is held: that press's release is not
// this menu's.
//
// The pointer highlights only when it moves: a menu that opens under a resting
// pointer is told of the pointer there, and that must not undo a choice made with
// the keys. An open submenu stays open while the pointer travels from its item
// into it: over borders, separators and disabled items, and over other items as
// long as it heads for the submenu (inside the triangle from where it was to the
// submenu's near edge) and does not rest there for kSubmenuGrace.
//
// Threads: Open and Run on the thread that tracks (the caller of a synchronous Go,
// or the thread of an asynchronous one); Post from the menu windows' threads;
// Cancel from any other thread, waiting until the menu has closed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "Messenger.h"
#include "OS.h"
#include "Rect.h"

class BMenu;
class BMenuItem;
class BMessage;

namespace kit {

class MenuWindow;

struct MenuTrackOptions {
    BPoint where;  // screen: the menu's top-left corner
    bool deliversMessage = false;
    bool openAnyway = false;
    bool hasClickToOpen = false;
    BRect clickToOpen;  // screen
};

class MenuTracker {
public:
    enum { kWindowGone = '_mwg', kCancel = '_mcn' };

    MenuTracker(BMenu* root, const MenuTrackOptions& options);
    ~MenuTracker();

    // false when the menu does not open (disabled, open already, or no button held
    // without openAnyway).
    bool Open();
    // Tracks until the menu closes; the chosen item, or nullptr.
    BMenuItem* Run();
    // Marks the chosen item in a radio-mode menu and sends its message when the
    // options ask for it; on the thread that owns the menu when there is one.
    void Deliver(BMenuItem* item);
    void Cancel();
    void Post(BMessage* message);

    MenuTracker(const MenuTracker&) = delete;
    MenuTracker& operator=(const MenuTracker&) = delete;

private:
    struct Level {
        BMenu* menu;
        MenuWindow* window;
        BMessenger messenger;
        BRect frame;  // screen
    };
    struct Hit {
        int32 level = -1;
        int32 index = -1;
    };

    void OpenLevel(BMenu* menu, BPoint where, const BRect* besides);
    void OpenSubmenu(int32 level, int32 index);
    void CloseLevelsFrom(int32 level);
    Hit HitTest(BPoint screen) const;
    void Highlight(int32 level, int32 index);
    void Handle(BMessage* message);
    void Moved(BPoint screen);
    void Track(BPoint screen, BPoint from, bool patient);
    bool HeadsForSubmenu(int32 level, BPoint from, BPoint to) const;
    void ExpireSubmenuGrace();
    void CatchLostRelease();
    void Press(BPoint screen);
    void Release(BPoint screen);
    void Key(const char* bytes, uint32 modifiers);
    void EnterSubmenu();
    void Choose(BMenuItem* item);
    std::unique_ptr<BMessage> NextMessage(bigtime_t timeout);
    void Finish();

    BMenu* fRoot;
    MenuTrackOptions fOptions;
    std::vector<Level> fLevels;

    std::mutex fQueueLock;
    std::condition_variable fQueued;
    std::deque<std::unique_ptr<BMessage>> fQueue;

    std::mutex fStateLock;
    std::condition_variable fFinishedSignal;
    bool fRunning = false;
    bool fFinished = false;
    std::atomic<bool> fCancelled{false};
    thread_id fTrackingThread = -1;

    bool fDone = false;
    bool fOpenedWithButton = false;
    bool fFirstRelease = false;
    bool fEarlierPress = false;  // the buttons held belong to a press on an earlier menu
    bigtime_t fLastEvent = 0;
    BPoint fPointer;          // screen: where the tracker last knew the pointer
    bigtime_t fGraceEnd = 0;  // while the pointer crosses another item toward a submenu
    BMenuItem* fChosen = nullptr;
};

}  // namespace kit
