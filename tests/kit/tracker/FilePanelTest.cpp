// The open and save panels on the headless screen, worked as a user works them:
// choosing one file or several sends B_REFS_RECEIVED with every ref; Cancel, the
// close box and a finished choice hide the panel and call WasHidden on its thread;
// folders open with a double click, Enter and the parent button; typing selects;
// saving sends "directory" and "name", asks before replacing a file and refuses
// names it cannot use.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>

#include "Alert.h"
#include "Button.h"
#include "FilePanel.h"
#include "PanelFolderMemory.h"
#include "ListView.h"
#include "Path.h"
#include "StringView.h"
#include "TextControl.h"
#include "TempFolder.h"
#include "WidgetTestSupport.h"

using test::TempFolder;

namespace {

const uint32 kSaveRequested = 'svrq';

// Counts WasHidden and notes whether it ran on the panel's own thread.
class RecordingPanel : public BFilePanel {
public:
    using BFilePanel::BFilePanel;

    // The thread is noted before the count goes up, because WaitHidden polls the count and then
    // reads the flag.
    void WasHidden() override
    {
        onPanelThread = Window()->Thread() == find_thread(nullptr);
        hidden++;
    }

    std::atomic<int32> hidden{0};
    std::atomic<bool> onPanelThread{false};
};

class Panels : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // A skip inside the base class's SetUp only returns from that function, so it has to be
        // looked for here.
        if (IsSkipped())
            return;
        // The folder the panels remember stays the test's own.
        setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
        folder.MakeFolder("archive");
        folder.MakeFolder("Pictures");
        folder.MakeFile("A.jpg", 3);
        folder.MakeFile("b.png", 200);
        folder.MakeFile("c.tif");
        folder.MakeFile(".hidden");
        ASSERT_EQ(get_ref_for_path(folder.Path().c_str(), &folderRef), B_OK);
    }

    // The panel goes first, while the catcher it sends to and the folders it shows still exist.
    void TearDown() override { panel.reset(); }

    // Builds a panel that reports to the catcher, shows it and keeps its window and list for the
    // other helpers. It starts in the folder startAt names, or picks one itself when that is null.
    // A failed ASSERT in here leaves only this helper, not the test that called it.
    void Open(file_panel_mode mode, BMessage* message = nullptr, bool multiple = true)
    {
        BMessenger target(catcher.get());
        // The new panel is constructed before reset deletes the one held so far; a test that needs
        // the old one gone first resets the pointer itself.
        panel.reset(new RecordingPanel(mode, &target, startAt, 0, multiple, message));
        panel->Show();
        WaitVisible(true);
        window = panel->Window();
        list = dynamic_cast<BListView*>(window->FindView("files"));
        ASSERT_NE(list, nullptr);
        // The height is measured from the first row; in an empty folder the value held so far
        // stays.
        with_lock(window, [&] {
            if (list->CountItems() > 0)
                rowHeight = list->ItemAt(0)->Height();
        });
    }

    // Polls the display until it reports the wanted state, or fails at the deadline. The window is
    // settled afterwards so that the caller finds it at rest.
    void WaitVisible(bool visible)
    {
        bigtime_t deadline = system_time() + kDeadline;
        for (;;) {
            HeadlessWindowInfo info;
            if (HeadlessDisplay::GetInfo(panel->Window(), &info) == B_OK && info.visible == visible)
                break;
            ASSERT_LT(system_time(), deadline) << (visible ? "the panel did not show" : "the panel did not hide");
            snooze(5000);
        }
        Settle(panel->Window());
    }

    // The number is the total since the panel was made, not since the last wait. The loop ends at
    // that number or above, and the exact comparison then catches a call too many.
    void WaitHidden(int32 times)
    {
        bigtime_t deadline = system_time() + kDeadline;
        while (panel->hidden < times && system_time() < deadline)
            snooze(5000);
        EXPECT_EQ(panel->hidden.load(), times) << "WasHidden calls";
        EXPECT_TRUE(panel->onPanelThread) << "WasHidden runs on the panel's thread";
        EXPECT_FALSE(panel->IsShowing());
    }

    // The middle of a row in the list's own coordinates: row 2 at a height of 16 is at y = 40. It
    // holds while the rows are equally high and the list is not scrolled.
    BPoint Row(int32 index) { return BPoint(60, index * rowHeight + rowHeight / 2); }

    void Press(const char* buttonName)
    {
        BButton* button = dynamic_cast<BButton*>(window->FindView(buttonName));
        ASSERT_NE(button, nullptr) << buttonName;
        BRect bounds;
        // The lock covers only the reading of the bounds; the click is sent with it released,
        // since the window's thread needs the lock to handle the click.
        with_lock(window, [&] { bounds = button->Bounds(); });
        ClickOn(button, BPoint(bounds.Width() / 2, bounds.Height() / 2));
    }

    std::vector<std::string> RefNames(const BMessage& message)
    {
        std::vector<std::string> found;
        entry_ref ref;
        for (int32 i = 0; message.FindRef("refs", i, &ref) == B_OK; i++)
            found.push_back(ref.name);
        return found;
    }

    std::string PanelFolder()
    {
        entry_ref ref;
        panel->GetPanelDirectory(&ref);
        BPath path(&ref);
        return path.Path() ? path.Path() : "";
    }

    // Puts the expected path through BPath, as PanelFolder does with the actual one, so that both
    // are spelled alike.
    std::string PathOf(const std::string& path) { return BPath(path.c_str()).Path(); }

    std::string Status()
    {
        std::string text;
        with_lock(window, [&] { text = dynamic_cast<BStringView*>(window->FindView("status"))->Text(); });
        return text;
    }

    void TypeName(const char* name)
    {
        BTextControl* field = dynamic_cast<BTextControl*>(window->FindView("name"));
        ASSERT_NE(field, nullptr);
        // With everything selected, the typed text replaces what the field held.
        with_lock(window, [&] {
            field->MakeFocus(true);
            field->SelectAll();
        });
        // An empty name leaves nothing to type, so a backspace deletes the selection instead.
        if (name[0])
            HeadlessDisplay::TypeKey(name);
        else
            HeadlessDisplay::TypeKey("\x08");
        Settle(window);
    }

    // The replace question, once it shows.
    BAlert* WaitForAlert()
    {
        bigtime_t deadline = system_time() + kDeadline;
        while (system_time() < deadline) {
            // Told apart on the display's thread, where a listed window cannot go.
            std::vector<BAlert*> alerts;
            HeadlessDisplay::VisitWindows([&](BWindow* each) {
                if (BAlert* alert = dynamic_cast<BAlert*>(each))
                    alerts.push_back(alert);
            });
            for (BAlert* alert : alerts) {
                HeadlessWindowInfo info;
                // An alert can be listed before it is on the screen, so it counts only once it is
                // visible. If none shows by the deadline the result is null, which the callers
                // check.
                if (HeadlessDisplay::GetInfo(alert, &info) == B_OK && info.visible) {
                    Settle(alert);
                    return alert;
                }
            }
            snooze(5000);
        }
        ADD_FAILURE() << "no alert showed";
        return nullptr;
    }

    // Clicks the button with the given index, 0 being the first, and returns once the alert has
    // left the display's list. The click needs screen coordinates, hence the conversion under the
    // alert's lock.
    void AnswerAlert(BAlert* alert, int32 button)
    {
        BPoint where;
        with_lock(alert, [&] {
            BButton* pressed = alert->ButtonAt(button);
            where = pressed->ConvertToScreen(BPoint(10, 10));
        });
        HeadlessDisplay::MoveMouse(where);
        HeadlessDisplay::Click(where);
        bigtime_t deadline = system_time() + kDeadline;
        for (;;) {
            std::vector<BWindow*> windows = HeadlessDisplay::Windows();
            // The pointer is only compared, not followed, because the alert may already be
            // deleted. Callers must not use it after this either.
            if (std::find(windows.begin(), windows.end(), alert) == windows.end())
                break;
            ASSERT_LT(system_time(), deadline) << "the alert stayed";
            snooze(5000);
        }
        Settle(window);
    }

    TempFolder state;
    TempFolder folder;
    entry_ref folderRef;
    const entry_ref* startAt = &folderRef;  // the folder the caller names; nullptr for none
    LooperHolder<MessageCatcher> catcher{new MessageCatcher()};
    std::unique_ptr<RecordingPanel> panel;
    BWindow* window = nullptr;
    BListView* list = nullptr;
    float rowHeight = 16;
};

}  // namespace

// Rows: archive/, Pictures/, A.jpg, b.png, c.tif (folders first; .hidden not shown).
TEST_F(Panels, OpeningAFileSendsItsRefAndHidesThePanel)
{
    Open(B_OPEN_PANEL);
    with_lock(window, [&] { EXPECT_EQ(list->CountItems(), 5); });
    ClickOn(list, Row(2));
    Press("default");
    ASSERT_TRUE(catcher->WaitFor(B_REFS_RECEIVED));
    EXPECT_EQ(RefNames(catcher->Messages(B_REFS_RECEIVED)[0]), std::vector<std::string>{"A.jpg"});
    WaitHidden(1);
    entry_ref chosen;
    // The choice can still be read after the panel has hidden: one ref, then B_ENTRY_NOT_FOUND as
    // the end.
    panel->Rewind();
    ASSERT_EQ(panel->GetNextSelectedRef(&chosen), B_OK);
    EXPECT_STREQ(chosen.name, "A.jpg");
    EXPECT_EQ(panel->GetNextSelectedRef(&chosen), B_ENTRY_NOT_FOUND);
}

TEST_F(Panels, SeveralFilesGoTogetherAndADoubleClickOpens)
{
    Open(B_OPEN_PANEL);
    ClickOn(list, Row(2));
    // Shift held over the second click extends the selection from row 2 to row 4, so "b.png"
    // between them goes along. It is released before the button is pressed, or the later clicks
    // would carry it too.
    HeadlessDisplay::KeyDown("", B_SHIFT_KEY | B_LEFT_SHIFT_KEY);
    ClickOn(list, Row(4));
    HeadlessDisplay::KeyUp("", 0);
    Press("default");
    ASSERT_TRUE(catcher->WaitFor(B_REFS_RECEIVED));
    EXPECT_EQ(RefNames(catcher->Messages(B_REFS_RECEIVED)[0]), (std::vector<std::string>{"A.jpg", "b.png", "c.tif"}));
    WaitHidden(1);

    panel->Show();
    WaitVisible(true);
    ClickOn(list, Row(3));
    // The second click carries a count of 2, which makes the pair a double click.
    ClickOn(list, Row(3), B_PRIMARY_MOUSE_BUTTON, 2);
    // The catcher still holds the first message, so the wait is for two and the new one is at
    // index 1.
    ASSERT_TRUE(catcher->WaitFor(B_REFS_RECEIVED, 2));
    EXPECT_EQ(RefNames(catcher->Messages(B_REFS_RECEIVED)[1]), std::vector<std::string>{"b.png"});
    WaitHidden(2);
}

TEST_F(Panels, CancelAndTheCloseBoxHideThePanelAndSendNothing)
{
    Open(B_OPEN_PANEL);
    ClickOn(list, Row(2));
    Press("cancel");
    WaitHidden(1);
    panel->Show();
    WaitVisible(true);
    HeadlessDisplay::PressCloseBox(window);
    WaitVisible(false);
    WaitHidden(2);
    EXPECT_EQ(panel->Window(), window) << "the close box hides the panel; it stays";
    panel->Show();
    WaitVisible(true);
    // Escape is the third way to cancel, so the total of WasHidden calls reaches 3.
    HeadlessDisplay::TypeKey("\x1b");
    WaitVisible(false);
    WaitHidden(3);
    EXPECT_EQ(catcher->Count(B_REFS_RECEIVED), 0u);
}

TEST_F(Panels, FoldersOpenWithADoubleClickEnterAndTheParentButton)
{
    Open(B_OPEN_PANEL);
    ClickOn(list, Row(1), B_PRIMARY_MOUSE_BUTTON, 1);
    ClickOn(list, Row(1), B_PRIMARY_MOUSE_BUTTON, 2);
    EXPECT_EQ(PanelFolder(), PathOf(folder.Path("Pictures")));
    // Pictures was made empty, so an empty list shows that the panel went in.
    with_lock(window, [&] { EXPECT_EQ(list->CountItems(), 0); });
    Press("parent");
    EXPECT_EQ(PanelFolder(), PathOf(folder.Path()));
    with_lock(window, [&] {
        EXPECT_EQ(list->CurrentSelection(0), 1) << "the folder we came from is selected";
        list->MakeFocus(true);
    });
    // The search starts after the selected Pictures at row 1, so it meets "A.jpg" at row 2 before
    // it could come round to "archive" at row 0.
    HeadlessDisplay::TypeKey("a");  // the next entry from here that starts so: A.jpg
    Settle(window);
    with_lock(window, [&] { EXPECT_EQ(list->CurrentSelection(0), 2); });
    // The key joins the "a" before it. "A.jpg" does not start with "ar", so the search goes round
    // to row 0.
    HeadlessDisplay::TypeKey("r");  // "ar": archive
    Settle(window);
    with_lock(window, [&] { EXPECT_EQ(list->CurrentSelection(0), 0); });
    HeadlessDisplay::TypeKey("\n");
    Settle(window);
    EXPECT_EQ(PanelFolder(), PathOf(folder.Path("archive")));
    EXPECT_EQ(catcher->Count(B_REFS_RECEIVED), 0u) << "entering folders chooses nothing";
    EXPECT_TRUE(panel->IsShowing());
}

TEST_F(Panels, TypingSelectsTheFirstEntryWithThatStart)
{
    Open(B_OPEN_PANEL);
    with_lock(window, [&] { list->MakeFocus(true); });
    HeadlessDisplay::TypeKey("b");
    Settle(window);
    with_lock(window, [&] { EXPECT_EQ(list->CurrentSelection(0), 3); });
    // The key extends the "b" typed before; taken alone it would have moved the selection to
    // Pictures at row 1.
    HeadlessDisplay::TypeKey("P");
    Settle(window);
    with_lock(window, [&] { EXPECT_EQ(list->CurrentSelection(0), 3) << "no entry starts with \"bP\""; });
}

TEST_F(Panels, SavingSendsTheFolderAndTheName)
{
    BMessage request(kSaveRequested);  // the panel keeps a copy
    Open(B_SAVE_PANEL, &request, false);
    panel->SetSaveText("new picture.png");
    Settle(window);
    Press("default");
    ASSERT_TRUE(catcher->WaitFor(kSaveRequested));
    BMessage save = catcher->Messages(kSaveRequested)[0];
    entry_ref directory;
    ASSERT_EQ(save.FindRef("directory", &directory), B_OK);
    EXPECT_EQ(BPath(&directory), BPath(folder.Path().c_str()));
    EXPECT_STREQ(save.FindString("name"), "new picture.png");
    WaitHidden(1);
}

TEST_F(Panels, ReplacingAFileIsAskedFirst)
{
    BMessage request(kSaveRequested);  // the panel keeps a copy
    Open(B_SAVE_PANEL, &request, false);
    ClickOn(list, Row(3));  // b.png: its name goes to the field
    Press("default");
    BAlert* alert = WaitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_NE(std::string(alert->Text()).find("b.png"), std::string::npos);
    AnswerAlert(alert, 0);  // Cancel
    // Cancel in the question sends nothing and leaves the panel open with the name still in its
    // field, so the next press asks again.
    EXPECT_EQ(catcher->Count(kSaveRequested), 0u);
    EXPECT_TRUE(panel->IsShowing());

    Press("default");
    alert = WaitForAlert();
    ASSERT_NE(alert, nullptr);
    AnswerAlert(alert, 1);  // Replace
    ASSERT_TRUE(catcher->WaitFor(kSaveRequested));
    EXPECT_STREQ(catcher->Messages(kSaveRequested)[0].FindString("name"), "b.png");
    WaitHidden(1);
}

TEST_F(Panels, NamesThatCannotBeUsedAreRefusedInThePanel)
{
    BMessage request(kSaveRequested);  // the panel keeps a copy
    Open(B_SAVE_PANEL, &request, false);
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"", "Please type a name for the file."},
        {"a/b.png", "A file name cannot contain \xE2\x80\x9C/\xE2\x80\x9D."},
        {"..", "\xE2\x80\x9C..\xE2\x80\x9D cannot be used as a file name."},
    };
    // One panel takes all three names in turn, so each refusal must leave it usable and replace
    // the message of the one before.
    for (const Case& c : cases) {
        TypeName(c.typed);
        Press("default");
        EXPECT_EQ(Status(), c.message) << "typed \"" << c.typed << "\"";
    }
    EXPECT_EQ(catcher->Count(kSaveRequested), 0u);
    EXPECT_TRUE(panel->IsShowing());

    TypeName("Pictures");  // a folder's name takes the panel there
    Press("default");
    EXPECT_EQ(PanelFolder(), PathOf(folder.Path("Pictures")));
    EXPECT_EQ(catcher->Count(kSaveRequested), 0u);
}

// #pragma mark - the folder remembered

namespace {

using kit::PanelFolderMemory;

// Panels for which the caller names no folder, so that they must choose their own: the remembered
// one, else the current folder, else the home folder when the current one is the root. HOME is put
// back after each test because a test may change it.
class RememberedPanels : public Panels {
protected:
    void SetUp() override
    {
        Panels::SetUp();
        const char* home = getenv("HOME");
        savedHome = home != nullptr ? home : "";
        // Set after the base SetUp has made the folders; a test that wants the caller's folder
        // points it back at folderRef.
        startAt = nullptr;
    }

    void TearDown() override
    {
        Panels::TearDown();
        setenv("HOME", savedHome.c_str(), 1);
    }

    // The first line of the state file, or an empty string when there is no such file.
    std::string Remembered()
    {
        std::ifstream in(state.Path("tracker_panel_test/panel-folder"));
        std::string line;
        std::getline(in, line);
        return line;
    }

    entry_ref RefOf(const std::string& path)
    {
        entry_ref ref;
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value; after a
        // failure the ref comes back unset.
        EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
        return ref;
    }

    std::string savedHome;
};

TEST_F(RememberedPanels, FirstRunStartsInTheCurrentFolderUnlessItIsTheRoot)
{
    EXPECT_EQ(PanelFolderMemory::StateFile(), state.Path("tracker_panel_test/panel-folder"));
    {
        // The guard ends with this block, so the second half starts from a different current
        // folder.
        test::CurrentFolder here(folder.Path("Pictures"));
        Open(B_OPEN_PANEL);
        EXPECT_EQ(PanelFolder(), PathOf(folder.Path("Pictures")));
    }
    panel.reset();
    setenv("HOME", folder.Path("archive").c_str(), 1);
    // At the root the panel falls back to HOME, which was pointed at the archive just before.
    test::CurrentFolder root("/");
    Open(B_SAVE_PANEL);
    EXPECT_EQ(PanelFolder(), PathOf(folder.Path("archive")));
}

TEST_F(RememberedPanels, OpeningAFileRemembersItsFolderForEveryLaterPanel)
{
    startAt = &folderRef;
    Open(B_OPEN_PANEL);
    ClickOn(list, Row(2));
    Press("default");
    ASSERT_TRUE(catcher->WaitFor(B_REFS_RECEIVED));
    // Nothing is waited for between the message and this read, so the folder has to be written
    // before the message goes out.
    EXPECT_EQ(Remembered(), PathOf(folder.Path()));

    // A later panel of either kind, however the program was started, begins there.
    for (file_panel_mode mode : {B_SAVE_PANEL, B_OPEN_PANEL}) {
        panel.reset();
        startAt = nullptr;
        // The current folder differs from the remembered one, so the panel cannot pass by merely
        // starting where the program is.
        test::CurrentFolder elsewhere(folder.Path("archive"));
        Open(mode);
        EXPECT_EQ(PanelFolder(), PathOf(folder.Path())) << "mode " << mode;
    }
}

TEST_F(RememberedPanels, SavingRemembersAndAPanelShownAgainFollows)
{
    test::CurrentFolder here(folder.Path("Pictures"));
    Open(B_OPEN_PANEL);
    EXPECT_EQ(PanelFolder(), PathOf(folder.Path("Pictures")));
    Press("cancel");
    WaitHidden(1);

    // Another panel saves in the archive.
    BMessage request(kSaveRequested);
    entry_ref archive = RefOf(folder.Path("archive"));
    BMessenger target(catcher.get());
    // A second panel of its own, since the fixture's one must live on hidden to be shown again
    // below. Press works on the fixture's window, so its steps are repeated here for this one.
    RecordingPanel saving(B_SAVE_PANEL, &target, &archive, 0, false, &request);
    saving.Show();
    Settle(saving.Window());
    saving.SetSaveText("kept.png");
    Settle(saving.Window());
    BButton* save = dynamic_cast<BButton*>(saving.Window()->FindView("default"));
    ASSERT_NE(save, nullptr);
    BRect bounds;
    with_lock(saving.Window(), [&] { bounds = save->Bounds(); });
    ClickOn(save, BPoint(bounds.Width() / 2, bounds.Height() / 2));
    ASSERT_TRUE(catcher->WaitFor(kSaveRequested));
    EXPECT_EQ(Remembered(), PathOf(folder.Path("archive")));

    // The panel was last in Pictures; showing it again must look up the remembered folder anew and
    // move to the archive.
    panel->Show();
    WaitVisible(true);
    EXPECT_EQ(PanelFolder(), PathOf(folder.Path("archive")));
}

TEST_F(RememberedPanels, CallersFolderWinsAndAFolderThatWentIsForgotten)
{
    // The archive is remembered but folderRef is named as well, and the named folder must win.
    // Nothing is chosen in that panel, so the memory still holds the archive for the second half.
    PanelFolderMemory::Remember(RefOf(folder.Path("archive")));
    startAt = &folderRef;
    Open(B_OPEN_PANEL);
    EXPECT_EQ(PanelFolder(), PathOf(folder.Path()));
    panel.reset();

    // rmdir works because the archive is empty. The stored path now leads nowhere, and the next
    // panel must fall back to the current folder.
    ASSERT_EQ(rmdir(folder.Path("archive").c_str()), 0);
    startAt = nullptr;
    test::CurrentFolder here(folder.Path("Pictures"));
    Open(B_SAVE_PANEL);
    EXPECT_EQ(PanelFolder(), PathOf(folder.Path("Pictures")));
}

TEST_F(RememberedPanels, UnwritableStateLeavesThePanelsWorking)
{
    state.WriteFile("blocked", "a file where the state folder would be");
    // A regular file stands where the state folder should be, so no folder can be made below it
    // and remembering must fail. The choice still has to reach the catcher, and the file must keep
    // its contents.
    setenv("XDG_STATE_HOME", state.Path("blocked").c_str(), 1);
    startAt = &folderRef;
    Open(B_OPEN_PANEL);
    ClickOn(list, Row(2));
    Press("default");
    ASSERT_TRUE(catcher->WaitFor(B_REFS_RECEIVED));
    EXPECT_EQ(state.ReadFile("blocked"), "a file where the state folder would be");
}

}  // namespace
