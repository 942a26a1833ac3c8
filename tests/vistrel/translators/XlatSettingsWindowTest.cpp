// The Translator Settings window on the headless screen, with fixture translators:
// every translator by name, two information lines, its settings view, and the quit
// invoker's message on every quit.
#include <memory>
#include <string>
#include <vector>

#include "../MessageCollector.h"
#include "Invoker.h"
#include "Messenger.h"
#include "ListView.h"
#include "PanelTestSupport.h"
#include "TranslatorRoster.h"
#include "View.h"
#include "Window.h"
#include "XlatSettingsWindow.h"

using namespace paneltest;

namespace {

const char* const kTitle = "Translator Settings";
const char* const kFixtureInfo = "A translator for the tests.";
const uint32 kQuitMessage = 'xqui';

// Each test opens its windows through Open, which records them here, and may close them itself or
// leave them to TearDown. The windows share one roster, which the fixture deletes only after they
// have all been waited for.
class XlatSettingsWindowTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        collector = MessageCollector::Start();
        quit.reset(new BInvoker(new BMessage(kQuitMessage), collector));
    }

    void TearDown() override
    {
        // A messenger whose window has gone fails to lock, so a window the test already closed is
        // skipped and its stale pointer is not followed. Quit needs the lock that LockTarget has
        // just taken.
        for (size_t i = 0; i < windows.size(); i++) {
            if (messengers[i].LockTarget())
                windows[i]->Quit();
        }
        // Quit may still be finishing on the window's own thread. The roster below was handed to
        // these windows, so it must not be deleted before they are gone.
        for (BWindow* window : windows)
            EXPECT_TRUE(WaitUntilGone(window));
        collector->Stop();
        delete roster;
    }

    // Creates a window and finds it again on the display as the one with the right title that was
    // not there before. Returns nullptr, after recording a failure, if none turns up in time, so
    // callers assert on the result before using it.
    BWindow* Open(const char* set, BInvoker* quitInvoker)
    {
        // Only the first call in a test builds the roster. A later call shares it, and its set is
        // ignored.
        if (roster == nullptr)
            roster = MakeRoster(set);
        std::vector<BWindow*> before = HeadlessDisplay::Windows();
        new XlatSettingsWindow(quitInvoker, roster);
        BWindow* opened = nullptr;
        WaitUntil([&] {
            for (BWindow* shown : HeadlessDisplay::Windows()) {
                bool known = false;
                for (BWindow* old : before)
                    known = known || old == shown;
                HeadlessWindowInfo info;
                if (!known && HeadlessDisplay::GetInfo(shown, &info) == B_OK && info.title == kTitle)
                    opened = shown;
            }
            return opened != nullptr;
        });
        EXPECT_NE(nullptr, opened) << "the window did not open";
        if (opened != nullptr) {
            Settle(opened);
            windows.push_back(opened);
            messengers.push_back(BMessenger(opened));
        }
        return opened;
    }

    // Counts every message the collector hands over, whatever its code.
    size_t QuitMessages()
    {
        std::vector<BMessage> all;
        EXPECT_TRUE(collector->Drain(&all));
        return all.size();
    }

    MessageCollector* collector = nullptr;
    // Windows get only the bare pointer from get(). The invoker stays with the fixture and is
    // destroyed after TearDown has waited for them.
    std::unique_ptr<BInvoker> quit;
    BTranslatorRoster* roster = nullptr;
    std::vector<BWindow*> windows;
    // Runs parallel to windows: entry i is the messenger of windows[i], so both must grow
    // together.
    std::vector<BMessenger> messengers;
};

// The name is in the list; the two lines below are the description and the version.
TEST_F(XlatSettingsWindowTest, ListsEveryTranslatorAndShowsItsDescriptionAndVersion)
{
    struct Case {
        int32 index;
        const char* version;
        bool hasSettings;
    };
    // The translator without settings stands between two that have them, so the clicks make the
    // settings view appear, go away and appear again.
    const Case cases[] = {{0, "Version 1.2.3", true}, {1, "Version 0.0.5", false}, {2, "Version 12.3.4", true}};
    BWindow* window = Open("formats", nullptr);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ((std::vector<std::string>{"Test writer A", "Test writer B", "Test writer C"}), ItemLabels(window));
    for (const Case& c : cases) {
        ClickItem(window, c.index);
        Settle(window);
        EXPECT_EQ((std::vector<std::string>{kFixtureInfo, c.version}), InfoTexts(window)) << c.index;
        // For index 1 this demands that the view is absent, which also catches the view of
        // translator 0 being left behind.
        EXPECT_EQ(c.hasSettings, ViewNamed(window, "fixture settings") != nullptr) << c.index;
        EXPECT_EQ(c.hasSettings, ViewNamed(window, "config caption") != nullptr) << c.index;
    }
}

TEST_F(XlatSettingsWindowTest, DoubleClickOnlySelects)
{
    BWindow* window = Open("formats", quit.get());
    ASSERT_NE(nullptr, window);
    ClickItem(window, 2, 2);
    Settle(window);
    EXPECT_EQ(2, SelectedIndex(window));
    // The window was given an invoker, so a double click that closed it would show up here as a
    // message.
    EXPECT_EQ(0u, QuitMessages());
    HeadlessWindowInfo info;
    ASSERT_EQ(B_OK, HeadlessDisplay::GetInfo(window, &info));
    EXPECT_TRUE(info.visible);
}

TEST_F(XlatSettingsWindowTest, WithoutTranslatorsTheWindowIsEmptyAndClosesNormally)
{
    BWindow* window = Open(nullptr, quit.get());
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(ItemLabels(window).empty());
    // With nothing to select, both lines are still there and each reads "(null)".
    EXPECT_EQ((std::vector<std::string>{"(null)", "(null)"}), InfoTexts(window));
    EXPECT_EQ(nullptr, ViewNamed(window, "config caption"));
    ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(window));
    // The count comes after the window has gone, so that its closing message is not looked for too
    // early.
    EXPECT_TRUE(WaitUntilGone(window));
    EXPECT_EQ(1u, QuitMessages());
}

// Each request opens a window of its own; closing one leaves the other.
TEST_F(XlatSettingsWindowTest, TwoWindowsAreIndependent)
{
    BWindow* first = Open("formats", quit.get());
    BWindow* second = Open("formats", nullptr);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    ASSERT_NE(first, second);
    ClickItem(second, 1);
    Settle(second);
    // The first window was never clicked, so its selection is still item 0. Had the two shared
    // their selection, it would be 1.
    EXPECT_EQ(0, SelectedIndex(first));
    EXPECT_EQ(1, SelectedIndex(second));

    ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(second));
    ASSERT_TRUE(WaitUntilGone(second));
    // Checked while the first window is still open, since that one does have an invoker and would
    // add a message of its own.
    EXPECT_EQ(0u, QuitMessages()) << "a window without a quit invoker sends nothing";
    HeadlessWindowInfo info;
    ASSERT_EQ(B_OK, HeadlessDisplay::GetInfo(first, &info));
    EXPECT_TRUE(info.visible);
    ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(first));
    ASSERT_TRUE(WaitUntilGone(first));
    EXPECT_EQ(1u, QuitMessages());
}

}  // namespace
