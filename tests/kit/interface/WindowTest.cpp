// Windows on the headless screen as a user meets them: the pointer and keys reach
// the right view, shortcuts come first, GetMouse follows a drag through the queue
// while the display draws the rubber band, the close box asks QuitRequested, the
// size limits hold, the 8-bit switch calls ScreenChanged and reduces colours,
// dropped files, moves, resizes and workspace changes reach their hooks, and a
// window that goes raises nothing over a window shown after it.
#include <cstdio>
#include <future>
#include <thread>
#include <unistd.h>

#include "Bitmap.h"
#include "Entry.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "Screen.h"
#include "WindowTestSupport.h"

namespace {

// Records the pointer and key hooks it gets.
class InputView : public BView {
public:
    // The journal is borrowed and must outlive the window, so the tests declare it before the
    // window's holder. Several views may write to one journal, which then also shows the order of
    // events between them.
    InputView(BRect frame, const char* name, Journal* journal)
        : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fJournal(journal)
    {
    }

    void MouseDown(BPoint where) override
    {
        // MouseDown is given only the position; the buttons come from the message being
        // dispatched, so this works only while the window is handling one.
        fJournal->Add(std::string(Name()) + " down " + point_text(where) + " buttons "
                      + std::to_string(Window()->CurrentMessage()->FindInt32("buttons")));
    }
    void MouseUp(BPoint where) override { fJournal->Add(std::string(Name()) + " up " + point_text(where)); }
    void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
    {
        // Indexed by the transit code, so the order has to follow B_ENTERED_VIEW, B_INSIDE_VIEW,
        // B_EXITED_VIEW and B_OUTSIDE_VIEW. Moves inside the view are left out, because how many
        // arrive says nothing about where the pointer went.
        static const char* const kTransits[] = {" entered ", " inside ", " exited ", " outside "};
        if (transit != B_INSIDE_VIEW)
            fJournal->Add(std::string(Name()) + kTransits[transit] + point_text(where));
    }
    void KeyDown(const char* bytes, int32 length) override
    {
        // The length is passed on because the bytes of a key are counted rather than taken up to a
        // terminator.
        fJournal->Add(std::string(Name()) + " key " + std::string(bytes, (size_t)length));
    }

private:
    Journal* fJournal;
};

// Records the window hooks and the messages it is sent.
class HookWindow : public BWindow {
public:
    explicit HookWindow(BRect frame, uint32 flags = 0) : BWindow(frame, "hooks", B_DOCUMENT_WINDOW, flags) {}

    Journal journal;
    // Read by QuitRequested in the window's own thread, so a test that changes it once the window
    // runs must hold the window's lock.
    bool allowQuit = true;

    bool QuitRequested() override
    {
        journal.Add(allowQuit ? "quit agreed" : "quit refused");
        return allowQuit;
    }
    void MessageReceived(BMessage* message) override
    {
        // Unpacks the four-character code from the highest byte down, so 'svim' is recorded as
        // "message svim".
        char code[5] = {(char)(message->what >> 24), (char)(message->what >> 16), (char)(message->what >> 8),
                        (char)message->what, 0};
        std::string entry = std::string("message ") + code;
        entry_ref ref;
        // Adds the name of each file reference until the index runs out. A message without any is
        // recorded by its code alone. Nothing is passed on to BWindow, so the journal is where
        // these messages end.
        for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
            entry += std::string(" ") + ref.name;
        journal.Add(entry);
    }
    void ScreenChanged(BRect frame, color_space mode) override
    {
        // Any mode other than B_CMAP8 is recorded as 32-bit.
        journal.Add("screen " + point_text(frame.RightBottom()) + (mode == B_CMAP8 ? " 8-bit" : " 32-bit"));
    }
    void FrameMoved(BPoint where) override { journal.Add("moved " + point_text(where)); }
    void FrameResized(float width, float height) override
    {
        journal.Add("resized " + point_text(BPoint(width, height)));
    }
    void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces) override
    {
        journal.Add("workspaces " + std::to_string(oldWorkspaces) + " to " + std::to_string(newWorkspaces));
    }
};

// Matches a whole entry, not part of one. It serves the tests where other entries, such as pointer
// transits, may stand between those that matter.
bool contains(const std::vector<std::string>& entries, const std::string& entry)
{
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

}  // namespace

class Windows : public HeadlessTest {};

// A hidden window's drawing stays off the screen; a shown one's is sent there.
TEST_F(Windows, OnlyAShownWindowsDrawingIsSentToTheScreen)
{
    LooperHolder<BWindow> window(new BWindow(BRect(50, 50, 89, 79), "once", B_TITLED_WINDOW, 0));
    BView* view = new BView(BRect(0, 0, 39, 29), "view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    view->SetViewColor(255, 0, 0);
    window->AddChild(view);
    // Run starts the message loop without showing the window, so it can be locked and settled like
    // a shown one while it stays hidden.
    window->Run();
    ASSERT_TRUE(window->Lock());
    view->Invalidate();
    // Draws the invalidated area now instead of leaving it to the message loop, so the hidden
    // window really has drawn before the count of 0 is checked.
    window->UpdateIfNeeded();
    window->Unlock();
    Settle(window.get());
    EXPECT_EQ(0, HeadlessDisplay::UpdatesSent(window.get()));

    ShowAndWait(window.get());
    ASSERT_TRUE(window->Lock());
    view->Invalidate();
    window->UpdateIfNeeded();
    window->Unlock();
    EXPECT_EQ(1, HeadlessDisplay::UpdatesSent(window.get()));
    expect_pixel(window.get(), BPoint(5, 5), rgb_color{255, 0, 0, 255}, "the view");
}

TEST_F(Windows, TheMouseGoesToTheViewUnderThePointerAndStaysWithThePress)
{
    Journal journal;
    LooperHolder<BWindow> window(new BWindow(BRect(100, 100, 179, 139), "mouse", B_TITLED_WINDOW, 0));
    // The two views meet between window columns 39 and 40 and together fill the window, so a
    // pointer that leaves one without leaving the window enters the other.
    window->AddChild(new InputView(BRect(0, 0, 39, 39), "left", &journal));
    window->AddChild(new InputView(BRect(40, 0, 79, 39), "right", &journal));
    ShowAndWait(window.get());

    HeadlessDisplay::MoveMouse(BPoint(105, 105));
    HeadlessDisplay::Click(BPoint(105, 105), B_PRIMARY_MOUSE_BUTTON);
    HeadlessDisplay::Click(BPoint(150, 110), B_SECONDARY_MOUSE_BUTTON);
    // The press at window point (10, 20) is over the left view and the release at (70, 20) is over
    // the right one, with no separate move between them.
    HeadlessDisplay::PressMouse(BPoint(110, 120), B_TERTIARY_MOUSE_BUTTON);
    HeadlessDisplay::ReleaseMouse(BPoint(170, 120), B_TERTIARY_MOUSE_BUTTON);
    Settle(window.get());

    // Positions are in the coordinates of the view that reports them. Screen (150, 110) is (50,
    // 10) to the left view as it is exited and (10, 10) to the right view, which starts at column
    // 40. In the same way, the right view sees window point (10, 20) as (-30, 20).
    std::vector<std::string> expected = {
        "left entered 5,5",    "left down 5,5 buttons 1",    "left up 5,5",    "left exited 50,10",
        "right entered 10,10", "right down 10,10 buttons 2", "right up 10,10", "right exited -30,20",
        "left entered 10,20",  "left down 10,20 buttons 4",
        "left outside 70,20",  // dragged over the other view: the press keeps the pointer
        "left up 70,20",
    };
    EXPECT_EQ(journal.Entries(), expected);
}

TEST_F(Windows, KeysGoToTheFocusViewAfterTheShortcuts)
{
    Journal journal;
    LooperHolder<HookWindow> window(new HookWindow(BRect(100, 100, 199, 199)));
    InputView* focus = new InputView(BRect(0, 0, 49, 49), "focus", &journal);
    window->AddChild(focus);
    window->AddChild(new InputView(BRect(50, 0, 99, 49), "other", &journal));
    // No target is given, so the message comes to the window itself and is found in its journal
    // rather than in the views' journal.
    window->AddShortcut('S', 0, new BMessage('svim'));
    window->AddShortcut('D', B_SHIFT_KEY, new BMessage('shfd'));
    ASSERT_TRUE(window->Lock());
    // Focus is set before the window is shown, so the first key typed already has a view to go to.
    focus->MakeFocus();
    EXPECT_TRUE(focus->IsFocus());
    window->Unlock();
    ShowAndWait(window.get());

    struct Case {
        const char* bytes;
        uint32 modifiers;
        const char* seen;  // by the focus view, or the window's message
    } cases[] = {
        {"a", 0, "focus key a"},
        {"\x1e", 0, "focus key \x1e"},
        {"s", B_COMMAND_KEY, "message svim"},
        {"S", B_COMMAND_KEY | B_SHIFT_KEY, "message svim"},  // Shift does not matter unless asked for
        {"s", B_COMMAND_KEY | B_OPTION_KEY, "focus key s"},  // another modifier is another key
        {"d", B_COMMAND_KEY, "focus key d"},
        {"D", B_COMMAND_KEY | B_SHIFT_KEY, "message shfd"},
    };
    for (const Case& c : cases) {
        // Both journals are emptied for each key, because a key may end in either of them.
        journal.Clear();
        window->journal.Clear();
        HeadlessDisplay::TypeKey(c.bytes, c.modifiers);
        Settle(window.get());
        // The two journals are joined before comparing, so a shortcut that also reached the view
        // gives two entries, and a lost key gives none. Both differ from the single entry
        // expected. A key sent to the other view shows up under that view's name.
        std::vector<std::string> seen = journal.Entries();
        for (const std::string& entry : window->journal.Entries())
            seen.push_back(entry);
        EXPECT_EQ(seen, std::vector<std::string>{c.seen}) << "key " << c.bytes << " modifiers " << c.modifiers;
    }
}

// A view that drags a selection the way the picture view does: a rubber band and a
// GetMouse poll that takes the queued mouse messages.
class DragView : public BView {
public:
    explicit DragView(BRect frame) : BView(frame, "drag", B_FOLLOW_NONE, B_WILL_DRAW) {}

    Journal journal;
    // Starts at zero and is released once tracking has begun, so the test can wait for the band
    // before it moves the pointer.
    sem_id tracking = create_sem(0, "tracking");

    // Runs in the window's thread and stays there until the button is up. Meanwhile the message
    // loop dispatches nothing, so mouse messages wait in the queue for GetMouse to take.
    void MouseDown(BPoint where) override
    {
        BeginRectTracking(BRect(where, where), B_TRACK_RECT_CORNER);
        release_sem(tracking);
        BPoint point;
        // Begins as pressed so that the loop is entered before the first poll.
        uint32 buttons = 1;
        int32 polls = 0;
        // Ends as soon as the buttons are anything but 1. The limit of 500 polls at 30 ms, about
        // 15 seconds, ends the test with a wrong entry instead of a hang if the release never
        // comes.
        while (buttons == 1 && polls++ < 500) {
            snooze(30000);
            // The last argument makes GetMouse look in the message queue and take mouse messages
            // from it, rather than only report the present state.
            GetMouse(&point, &buttons, true);
        }
        EndRectTracking();
        journal.Add("ended at " + point_text(point) + " buttons " + std::to_string(buttons));
    }
    void MouseUp(BPoint) override { journal.Add("mouse up delivered"); }
    void MouseMoved(BPoint, uint32, const BMessage*) override
    {
        // The journal is empty until the drag has ended, so moves before the press or during it
        // leave no trace. One delivered afterwards adds an entry and breaks the comparison with a
        // single entry.
        if (!journal.Entries().empty())
            journal.Add("mouse moved delivered");
    }
};

TEST_F(Windows, GetMouseTakesQueuedMouseMessagesWhileTheDisplayDrawsTheBand)
{
    LooperHolder<BWindow> window(new BWindow(BRect(200, 200, 299, 299), "drag", B_TITLED_WINDOW, 0));
    DragView* view = new DragView(window->Bounds());
    window->AddChild(view);
    ShowAndWait(window.get());

    HeadlessDisplay::PressMouse(BPoint(210, 210), B_PRIMARY_MOUSE_BUTTON);
    // The moves below must not be sent before tracking has begun; the wait gives up after 5
    // seconds.
    ASSERT_EQ(acquire_sem_etc(view->tracking, 1, B_RELATIVE_TIMEOUT, 5000000), B_OK) << "no MouseDown";
    HeadlessDisplay::MoveMouse(BPoint(230, 225));
    HeadlessDisplay::MoveMouse(BPoint(250, 240));
    // The band runs from the press to the pointer, inverted over the white view.
    expect_pixel(window.get(), BPoint(10, 10), make_color(0, 0, 0), "band corner kept");
    // Screen (250, 240) less the window's origin of (200, 200) is (50, 40), so the band spans
    // 10,10 to 50,40. MouseDown is still polling here, so the display has to draw the band without
    // the window's thread.
    expect_pixel(window.get(), BPoint(50, 40), make_color(0, 0, 0), "band corner at the pointer");
    expect_pixel(window.get(), BPoint(30, 25), make_color(255, 255, 255), "inside the band");
    expect_pixel(window.get(), BPoint(30, 10), make_color(0, 0, 0), "top edge of the band");
    HeadlessDisplay::ReleaseMouse(BPoint(260, 250), B_PRIMARY_MOUSE_BUTTON);
    Settle(window.get());

    // The release at screen (260, 250) is (60, 50) in the view. A "mouse up delivered" entry would
    // mean that the message was left in the queue and dispatched after the loop.
    EXPECT_EQ(view->journal.Entries(), std::vector<std::string>{"ended at 60,50 buttons 0"})
        << "the release was taken from the queue, not delivered";
    expect_pixel(window.get(), BPoint(10, 10), make_color(255, 255, 255), "band gone");
    expect_pixel(window.get(), BPoint(50, 40), make_color(255, 255, 255), "band gone");
    delete_sem(view->tracking);
}

TEST_F(Windows, TheCloseBoxAsksQuitRequested)
{
    // Held by a plain pointer because the window deletes itself once it agrees to quit; a holder
    // would then quit it a second time.
    HookWindow* window = new HookWindow(BRect(100, 100, 199, 199));
    window->allowQuit = false;
    ShowAndWait(window);
    HeadlessDisplay::PressCloseBox(window);
    Settle(window);
    EXPECT_EQ(window->journal.Entries(), std::vector<std::string>{"quit refused"});
    EXPECT_FALSE(window->IsHidden());

    // The window is running and reads allowQuit in its own thread, so the change is made under its
    // lock.
    ASSERT_TRUE(window->Lock());
    window->allowQuit = true;
    window->Unlock();
    HeadlessDisplay::PressCloseBox(window);
    bigtime_t deadline = system_time() + 5000000;
    std::vector<BWindow*> shown;
    // Once it has agreed, the window may be gone at any moment, so it cannot be locked or settled.
    // Its address is only compared with the entries of the display's list, for at most 5 seconds.
    do {
        snooze(10000);
        shown = HeadlessDisplay::Windows();
    } while (std::find(shown.begin(), shown.end(), window) != shown.end() && system_time() < deadline);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), window), shown.end()) << "the window did not close";

    // allowQuit is true here, so if the close box worked the journal would hold "quit agreed". An
    // empty journal shows that QuitRequested was not called.
    LooperHolder<HookWindow> fixed(new HookWindow(BRect(100, 100, 199, 199), B_NOT_CLOSABLE));
    ShowAndWait(fixed.get());
    HeadlessDisplay::PressCloseBox(fixed.get());
    Settle(fixed.get());
    EXPECT_TRUE(fixed->journal.Entries().empty()) << "a window without a close box ignores it";
}

namespace {

// A window whose construction stops, after BWindow's part, until the test lets it go on.
class GatedWindow : public BWindow {
public:
    GatedWindow(std::promise<void>* halfBuilt, std::shared_future<void> goOn)
        : BWindow(BRect(300, 100, 399, 199), "gated", B_TITLED_WINDOW, 0)
    {
        // At this point BWindow's constructor has finished but its loop has not started. The test
        // is told so, and the object waits in this state until goOn is set; Show then starts the
        // loop.
        halfBuilt->set_value();
        goOn.wait();
        Show();
    }
};

}  // namespace

TEST_F(Windows, TheDisplayListsAWindowOnlyWhileItsLoopRuns)
{
    auto listed = [](BWindow* window) {
        std::vector<BWindow*> shown = HeadlessDisplay::Windows();
        return std::find(shown.begin(), shown.end(), window) != shown.end();
    };
    std::promise<void> halfBuilt, goOn;
    BWindow* gated = nullptr;
    // The constructor blocks, so it needs a thread of its own. The pointer it stores is read only
    // after join, which makes the write visible here.
    std::thread builder([&] { gated = new GatedWindow(&halfBuilt, goOn.get_future().share()); });
    halfBuilt.get_future().wait();
    // This check must not leave the test early: the builder would stay blocked, and destroying a
    // thread that can still be joined terminates the program.
    EXPECT_EQ(HeadlessDisplay::FindWindow("gated"), nullptr) << "a window still being built is listed";
    goOn.set_value();
    builder.join();
    Settle(gated);
    EXPECT_EQ(HeadlessDisplay::FindWindow("gated"), gated);

    // Never shown: not listed, yet it can be looked at; nothing answers a sync.
    HookWindow* window = new HookWindow(BRect(100, 100, 199, 199));
    HeadlessWindowInfo info;
    EXPECT_FALSE(listed(window));
    EXPECT_EQ(HeadlessDisplay::GetInfo(window, &info), B_OK);
    EXPECT_FALSE(info.visible);
    // Without a running loop nothing could answer, so the wait has to return an error at once
    // instead of blocking.
    EXPECT_EQ(HeadlessDisplay::WaitForIdle(window), B_NO_INIT);
    ShowAndWait(window);
    EXPECT_TRUE(listed(window));

    // Quit from here returns once the window was deleted: off the list, and what
    // takes a window fails on it without reading it.
    ASSERT_TRUE(window->Lock());
    // Quit is called with the lock held and deletes the window, so no Unlock follows. From here on
    // the pointer is only a value to look up and must not be followed.
    window->Quit();
    EXPECT_FALSE(listed(window));
    EXPECT_EQ(HeadlessDisplay::GetInfo(window, &info), B_BAD_VALUE);
    EXPECT_EQ(HeadlessDisplay::WaitForIdle(window), B_BAD_VALUE);
    // The gated window has no holder, so the holders' deleter is called on it directly.
    test::QuitLooper()(gated);
}

TEST_F(Windows, SizeLimitsAreHeldByTheRealWindow)
{
    LooperHolder<HookWindow> window(new HookWindow(BRect(100, 100, 299, 199)));
    ShowAndWait(window.get());
    ASSERT_TRUE(window->Lock());
    // The order is least and greatest width, then least and greatest height.
    window->SetSizeLimits(100, 300, 50, 150);
    window->Unlock();
    Settle(window.get());
    HeadlessWindowInfo info;
    ASSERT_EQ(HeadlessDisplay::GetInfo(window.get(), &info), B_OK);
    EXPECT_EQ(info.minWidth, 100);
    EXPECT_EQ(info.maxWidth, 300);
    EXPECT_EQ(info.minHeight, 50);
    EXPECT_EQ(info.maxHeight, 150);

    // 500 is over the greatest width of 300 and 20 is under the least height of 50, so the frame
    // ends at 100 + 300 = 400 and 100 + 50 = 150.
    HeadlessDisplay::DragResize(window.get(), 500, 20);
    Settle(window.get());
    ASSERT_EQ(HeadlessDisplay::GetInfo(window.get(), &info), B_OK);
    EXPECT_EQ(info.frame, BRect(100, 100, 400, 150));
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(window->Frame(), BRect(100, 100, 400, 150));
    // Limits bind the program's own calls as well: 10 becomes 100 and 1000 becomes 150, which
    // gives 200 and 250. Frame has to show this at once, before the display has reported anything.
    window->ResizeTo(10, 1000);
    EXPECT_EQ(window->Frame(), BRect(100, 100, 200, 250));
    // The present size of 100 by 150 is over both new limits of 60, so the window shrinks to 160,
    // 160 without a resize being asked for.
    window->SetSizeLimits(20, 60, 20, 60);
    EXPECT_EQ(window->Frame(), BRect(100, 100, 160, 160)) << "a window outside new limits is brought into them";
    window->Unlock();
    Settle(window.get());
    // Asks the display as well, since the window's own Frame could be right while the real window
    // kept another size.
    ASSERT_EQ(HeadlessDisplay::GetInfo(window.get(), &info), B_OK);
    EXPECT_EQ(info.frame, BRect(100, 100, 160, 160));
}

// The real window is brought into new limits at once and reports that size; the
// report may come after the window asked for its next size, as when a window
// opens small and grows to fit its contents.
TEST_F(Windows, AWindowGrownRightAfterItsLimitsKeepsTheGrownSize)
{
    LooperHolder<HookWindow> window(new HookWindow(BRect(0, 0, 0, 0)));
    // One lock covers both calls, so the window's thread cannot handle a report between them. The
    // limits first raise the size from 0 by 0 to 100 by 65, and that report, if it comes late,
    // must not undo the 300 by 200 asked for next.
    ASSERT_TRUE(window->Lock());
    window->SetSizeLimits(100, 300, 65, 200);
    window->ResizeTo(300, 200);
    window->Unlock();
    ShowAndWait(window.get());
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(window->Frame(), BRect(0, 0, 300, 200)) << "the report of the size within the limits came back";
    window->Unlock();
    HeadlessWindowInfo info;
    ASSERT_EQ(HeadlessDisplay::GetInfo(window.get(), &info), B_OK);
    EXPECT_EQ(info.frame, BRect(0, 0, 300, 200));
}

TEST_F(Windows, QuickMovesAndResizesEndWhereTheLastOneSaid)
{
    LooperHolder<HookWindow> window(new HookWindow(BRect(100, 100, 199, 199)));
    ShowAndWait(window.get());
    // Entries from showing the window are dropped, since the comparison below is exact.
    window->journal.Clear();
    // While the lock is held the window's thread cannot run its hooks, so all four changes are
    // made before the first of them is reported.
    ASSERT_TRUE(window->Lock());
    window->ResizeTo(300, 200);
    window->MoveTo(10, 10);
    window->ResizeTo(120, 80);
    window->MoveTo(40, 30);
    window->Unlock();
    Settle(window.get());
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(window->Frame(), BRect(40, 30, 160, 110));
    window->Unlock();
    HeadlessWindowInfo info;
    ASSERT_EQ(HeadlessDisplay::GetInfo(window.get(), &info), B_OK);
    EXPECT_EQ(info.frame, BRect(40, 30, 160, 110));
    // Each request has its report, but the hooks are given the frame of that moment and not the
    // one the report was sent for. The sizes and places in between, 300,200 and 10,10, therefore
    // never appear and the last values come twice.
    std::vector<std::string> expected = {"resized 120,80", "moved 40,30", "resized 120,80", "moved 40,30"};
    EXPECT_EQ(window->journal.Entries(), expected) << "the hooks see the frame as it is";
}

TEST_F(Windows, TheEightBitSwitchCallsScreenChangedAndReducesColours)
{
    class Painted : public BView {
    public:
        // The bitmap is borrowed; the test declares it before the window, so it is still there for
        // the last Draw.
        Painted(BRect frame, BBitmap* palette) : BView(frame, "painted", B_FOLLOW_NONE, B_WILL_DRAW), fPalette(palette)
        {
        }
        void Draw(BRect) override
        {
            SetHighColor(100, 150, 200);
            FillRect(BRect(0, 0, 9, 9));
            DrawBitmap(fPalette, BPoint(10, 0));
        }

    private:
        BBitmap* fPalette;
    };
    BBitmap palette(BRect(0, 0, 9, 9), B_CMAP8);
    // Every pixel gets palette index 250, so its expected colour can be looked up in the system
    // palette without any matching.
    memset(palette.Bits(), 250, palette.BitsLength());
    const color_map* map = system_colors();
    LooperHolder<HookWindow> window(new HookWindow(BRect(100, 100, 119, 109)));
    window->AddChild(new Painted(window->Bounds(), &palette));
    ShowAndWait(window.get());
    expect_pixel(window.get(), BPoint(5, 5), make_color(100, 150, 200), "full colour");

    ASSERT_EQ(HeadlessDisplay::SetScreen(1024, 768, B_CMAP8), B_OK);
    Settle(window.get());
    EXPECT_EQ(BScreen().ColorSpace(), B_CMAP8);
    // The entry shows the right bottom of the screen's frame, one less than its size: 1024 by 768
    // gives 1023,767.
    EXPECT_TRUE(contains(window->journal.Entries(), "screen 1023,767 8-bit"));
    rgb_color nearest = map->color_list[index_for_color(100, 150, 200)];
    // Guards the test itself: if the palette held this very colour, the reduced pixel would look
    // the same as the full one and the next check would prove nothing.
    EXPECT_NE(nearest, make_color(100, 150, 200));
    expect_pixel(window.get(), BPoint(5, 5), nearest, "reduced to the palette");
    expect_pixel(window.get(), BPoint(15, 5), map->color_list[250], "palette pictures stay exact");

    window->journal.Clear();
    // The chord switches the depth back, which also leaves the screen in 32-bit mode at the end of
    // this test. The journal was emptied just before, so exactly one ScreenChanged call is
    // expected.
    ASSERT_EQ(HeadlessDisplay::PressScreenDepthChord(), B_OK);
    Settle(window.get());
    EXPECT_EQ(BScreen().ColorSpace(), B_RGB32);
    EXPECT_EQ(window->journal.Entries(), std::vector<std::string>{"screen 1023,767 32-bit"});
    expect_pixel(window.get(), BPoint(5, 5), make_color(100, 150, 200), "full colour again");
}

TEST_F(Windows, DroppedFilesMovesResizesAndWorkspacesReachTheWindow)
{
    // mkdtemp writes the name it made into this array, so it has to be a writable copy and not a
    // pointer to a literal.
    char folder[] = "/tmp/vistrel-drop-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string first = std::string(folder) + "/one.png", second = std::string(folder) + "/two.jpg";
    // Empty files are enough, because only their names are looked at.
    for (const std::string& path : {first, second})
        fclose(fopen(path.c_str(), "w"));
    LooperHolder<HookWindow> window(new HookWindow(BRect(100, 100, 199, 199)));
    ShowAndWait(window.get());
    window->journal.Clear();

    HeadlessDisplay::DropFiles(window.get(), {first, second});
    HeadlessDisplay::DragMove(window.get(), BPoint(300, 200));
    HeadlessDisplay::DragResize(window.get(), 150, 120);
    // Workspaces are given as a bit mask, so 2 is the second workspace and the window leaves mask
    // 1, the first.
    HeadlessDisplay::MoveToWorkspaces(window.get(), 2);
    Settle(window.get());
    std::vector<std::string> expected = {"message DATA one.png two.jpg", "moved 300,200", "resized 150,120",
                                         "workspaces 1 to 2"};
    EXPECT_EQ(window->journal.Entries(), expected);
    ASSERT_TRUE(window->Lock());
    // The moved corner plus the new size: 300 + 150 = 450 and 200 + 120 = 320.
    EXPECT_EQ(window->Frame(), BRect(300, 200, 450, 320));
    EXPECT_EQ(window->Workspaces(), 2u);
    window->Unlock();
    // rmdir removes only an empty folder, so the files have to go first.
    for (const std::string& path : {first, second})
        unlink(path.c_str());
    rmdir(folder);
}

TEST_F(Windows, AnOpenPopUpTakesThePointerAndKeys)
{
    // Shared by both windows' views, so one list shows which of them received a click.
    Journal journal;
    LooperHolder<BWindow> below(new BWindow(BRect(100, 100, 299, 299), "below", B_TITLED_WINDOW, 0));
    below->AddChild(new InputView(below->Bounds(), "below", &journal));
    ShowAndWait(below.get());
    LooperHolder<BWindow> popup(new BWindow(BRect(150, 150, 199, 199), "popup", B_NO_BORDER_WINDOW_LOOK,
                                            B_FLOATING_ALL_WINDOW_FEEL, B_POPUP_WINDOW));
    InputView* menu = new InputView(popup->Bounds(), "popup", &journal);
    popup->AddChild(menu);
    ASSERT_TRUE(popup->Lock());
    // Keys go to the focus view, so without this the key typed below would not reach the menu.
    menu->MakeFocus();
    popup->Unlock();
    ShowAndWait(popup.get());

    HeadlessDisplay::Click(BPoint(160, 160));
    // Positions are relative to the pop-up even outside it: 110 - 150 = -40.
    HeadlessDisplay::Click(BPoint(110, 110));  // outside the pop-up, over the window below
    HeadlessDisplay::TypeKey("\x1f");
    Settle(popup.get());
    // The window below is settled too, so that a click wrongly sent to it would be in the journal
    // before the entries are read.
    Settle(below.get());
    std::vector<std::string> entries = journal.Entries();
    EXPECT_TRUE(contains(entries, "popup down 10,10 buttons 1"));
    EXPECT_TRUE(contains(entries, "popup down -40,-40 buttons 1")) << "a click outside reaches the pop-up";
    EXPECT_TRUE(contains(entries, "popup key \x1f"));
    for (const std::string& entry : entries)
        EXPECT_EQ(entry.find("below down"), std::string::npos) << entry;
}

// A panel-like window B over A, a window C shown after B, then B goes: C stays above
// A and the focus goes to the top window, however B goes and whether the user had
// brought B up again, or C shows as B hides.
TEST_F(Windows, AWindowThatGoesRaisesNothingOverANewerWindow)
{
    enum Going { kHides, kHidesAfterActivation, kQuits, kHidesAsCShows };
    for (Going going : {kHides, kHidesAfterActivation, kQuits, kHidesAsCShows}) {
        // Names the case in failure messages, since all four run through the same checks.
        SCOPED_TRACE(going == kHides                  ? "B hides"
                     : going == kHidesAfterActivation ? "B hides after it was activated"
                     : going == kQuits                ? "B quits"
                                                      : "B hides as C shows");
        Journal journal;
        LooperHolder<BWindow> a(new BWindow(BRect(100, 100, 399, 399), "A", B_TITLED_WINDOW, 0));
        a->AddChild(new InputView(a->Bounds(), "A", &journal));
        ShowAndWait(a.get());
        LooperHolder<BWindow> b(new BWindow(BRect(150, 150, 349, 349), "B", B_TITLED_WINDOW, 0));
        ShowAndWait(b.get());
        LooperHolder<BWindow> c(new BWindow(BRect(250, 250, 449, 449), "C", B_TITLED_WINDOW, 0));
        c->AddChild(new InputView(c->Bounds(), "C", &journal));
        if (going == kHidesAsCShows) {
            // B's lock is taken first, so that nothing but the two calls lies between C's Show and
            // B's Hide; neither is waited for until both are made.
            ASSERT_TRUE(b->Lock());
            c->Show();
            b->Hide();
            b->Unlock();
            Settle(c.get());
        } else {
            ShowAndWait(c.get());
            if (going == kHidesAfterActivation) {
                ASSERT_EQ(HeadlessDisplay::Activate(b.get()), B_OK);
                Settle(b.get());
                // Makes sure that B really had come back to the front. Otherwise this case would
                // only repeat the plain hide.
                ASSERT_EQ(HeadlessDisplay::FocusedWindow(), b.get());
            }
            ASSERT_TRUE(b->Lock());
            if (going == kQuits)
                b.release()->Quit();
            else {
                b->Hide();
                b->Unlock();
            }
        }
        // Only A and C are waited for, since B may no longer exist.
        Settle(a.get());
        Settle(c.get());
        EXPECT_EQ(HeadlessDisplay::FocusedWindow(), c.get()) << "the top window has the focus";

        // The point is (130, 130) in C and (280, 280) in A. It lies outside B, which ended at 349,
        // so the result depends only on the order of A and C.
        HeadlessDisplay::Click(BPoint(380, 380));  // where A and C overlap
        Settle(a.get());
        Settle(c.get());
        std::vector<std::string> entries = journal.Entries();
        EXPECT_TRUE(contains(entries, "C down 130,130 buttons 1")) << "C is above A";
        EXPECT_FALSE(contains(entries, "A down 280,280 buttons 1"));
    }
}
