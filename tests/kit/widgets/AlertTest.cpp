// Alerts on the headless screen: Go waiting for the button pressed, Enter for the
// default (last) button, Escape and the close box for Cancel, Go with an invoker
// reporting "which", the icons drawn for each kind, and the text laid out with its
// tab stops.
#include <algorithm>
#include <atomic>
#include <future>

#include "Alert.h"
#include "Button.h"
#include "Invoker.h"
#include "WidgetTestSupport.h"

namespace {

// Each alert runs on a thread of its own, so these helpers poll with a deadline instead of
// expecting an effect at once. The tests create alerts with new and do not delete them: an alert
// goes by itself once it is closed.
class Alerts : public WidgetTest {
protected:
    // The alert's window once it is on the screen.
    void WaitShown(BAlert* alert)
    {
        bigtime_t deadline = system_time() + kDeadline;
        HeadlessWindowInfo info;
        // Go may still be starting on another thread, so a failed GetInfo counts as not shown yet
        // and is tried again every 5 ms.
        while ((HeadlessDisplay::GetInfo(alert, &info) != B_OK || !info.visible) && system_time() < deadline)
            snooze(5000);
        ASSERT_TRUE(info.visible) << "the alert did not show";
        Settle(alert);
    }

    // Presses a button of a shown alert with the mouse.
    void Press(BAlert* alert, int32 index)
    {
        BPoint where;
        // The button is read under the alert's lock, but the click is sent after the lock is
        // released, because the alert's thread needs it to handle the click.
        with_lock(alert, [&] {
            BButton* button = alert->ButtonAt(index);
            where = button->ConvertToScreen(BPoint(button->Bounds().Width() / 2, button->Bounds().Height() / 2));
        });
        HeadlessDisplay::MoveMouse(where);
        HeadlessDisplay::Click(where);
    }

    // Enter presses the default button; waits until the alert has gone.
    void CloseWithEnter(BAlert* alert)
    {
        HeadlessDisplay::TypeKey("\n");
        bigtime_t deadline = system_time() + kDeadline;
        for (;;) {
            std::vector<BWindow*> windows = HeadlessDisplay::Windows();
            // Only the address is compared. The alert may already be deleted here, so the pointer
            // must not be followed.
            if (std::find(windows.begin(), windows.end(), alert) == windows.end())
                return;
            ASSERT_LT(system_time(), deadline) << "the alert did not close";
            snooze(5000);
        }
    }

    std::future<int32> Go(BAlert* alert)
    {
        // The Go without an invoker blocks, so it gets a thread of its own. A future from
        // std::async waits in its destructor until that thread ends, so a test has to close the
        // alert before it returns.
        return std::async(std::launch::async, [alert] { return alert->Go(); });
    }
};

}  // namespace

TEST_F(Alerts, GoWaitsForTheButtonAndReturnsItsIndex)
{
    BAlert* alert = new BAlert("", "Replace the file?", "Cancel", "Keep Both", "Replace");
    std::future<int32> going = Go(alert);
    WaitShown(alert);
    // Nothing has been pressed yet, so Go must still be waiting after 100 ms.
    EXPECT_EQ(going.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout) << "Go waits";
    Press(alert, 1);
    // get has no time limit, so the result is asserted to be ready first.
    ASSERT_EQ(going.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(going.get(), 1);
}

TEST_F(Alerts, EnterPressesTheLastButtonAndEscapeOrTheCloseBoxCancel)
{
    // The expected values are button indexes from the left: Cancel is 0 and Save, the last and so
    // the default, is 2.
    struct Case {
        const char* what;
        std::function<void(BAlert*)> act;
        int32 expected;
    };
    const Case cases[] = {
        {"Enter", [](BAlert*) { HeadlessDisplay::TypeKey("\n"); }, 2},
        {"Escape", [](BAlert*) { HeadlessDisplay::TypeKey("\x1b"); }, 0},
        {"close box", [](BAlert* alert) { HeadlessDisplay::PressCloseBox(alert); }, 0},
    };
    for (const Case& c : cases) {
        // A new alert for each case, since every action closes the one it acts on.
        BAlert* alert =
            new BAlert("", "Save changes?", "Cancel", "Don't Save", "Save", B_WIDTH_AS_USUAL, B_WARNING_ALERT);
        std::future<int32> going = Go(alert);
        WaitShown(alert);
        c.act(alert);
        ASSERT_EQ(going.wait_for(std::chrono::seconds(5)), std::future_status::ready) << c.what;
        EXPECT_EQ(going.get(), c.expected) << c.what;
    }
}

TEST_F(Alerts, ShortcutsPressTheirButtons)
{
    BAlert* alert = new BAlert("", "Continue?", "No", "Yes");
    // The shortcuts are set before Go, while the alert's thread is not running yet.
    alert->SetShortcut(0, 'n');
    alert->SetShortcut(1, 'y');
    std::future<int32> going = Go(alert);
    WaitShown(alert);
    // "No" is not the default button, so the 0 below can only come from the shortcut; Enter would
    // give 1.
    HeadlessDisplay::TypeKey("n");
    ASSERT_EQ(going.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(going.get(), 0);
}

TEST_F(Alerts, GoWithAnInvokerReturnsAtOnceAndReportsWhich)
{
    LooperHolder<MessageCatcher> catcher(new MessageCatcher());
    BAlert* alert = new BAlert("", "Done.", "OK");
    BMessage* message = new BMessage('alrt');
    // A field of the caller's own: finding it in the answer shows that the given message is
    // delivered, with "which" added to it.
    message->AddString("kept", "yes");
    EXPECT_EQ(alert->Go(new BInvoker(message, catcher.get())), B_OK);
    WaitShown(alert);
    Press(alert, 0);
    // The answer is sent from the alert's thread, so it may arrive some time after the press.
    ASSERT_TRUE(catcher->WaitFor('alrt'));
    BMessage answer = catcher->Messages('alrt')[0];
    EXPECT_EQ(answer.FindInt32("which"), 0);
    EXPECT_STREQ(answer.FindString("kept"), "yes");
}

TEST_F(Alerts, EachKindDrawsItsIcon)
{
    // The checks are bounds, not exact colours, which leaves room for shading. Red 30, green 90,
    // blue 200 passes as blue information, for instance, since 200 > 150 and 30 < 100.
    struct Case {
        alert_type type;
        const char* what;
        bool (*looks)(rgb_color);
    };
    const Case cases[] = {
        {B_INFO_ALERT, "blue information", [](rgb_color c) { return c.blue > 150 && c.red < 100; }},
        {B_WARNING_ALERT, "yellow warning", [](rgb_color c) { return c.red > 200 && c.green > 150 && c.blue < 80; }},
        {B_STOP_ALERT, "red stop", [](rgb_color c) { return c.red > 150 && c.green < 60; }},
        {B_IDEA_ALERT, "yellow idea", [](rgb_color c) { return c.red > 200 && c.green > 180 && c.blue < 100; }},
    };
    for (const Case& c : cases) {
        BAlert* alert = new BAlert("", "Something happened.", "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, c.type);
        // With a null invoker Go returns at once and reports to nobody, so this thread is free to
        // look at the pixels.
        alert->Go(nullptr);
        WaitShown(alert);
        // Left of the icon's middle, away from the white or black mark in it.
        rgb_color seen = HeadlessDisplay::PixelAt(alert, BPoint(27, 30));
        EXPECT_TRUE(c.looks(seen)) << c.what << ": saw " << color_text(seen);
        // Closed before the next case, so that only one alert is on the screen and the typed Enter
        // reaches the right one.
        CloseWithEnter(alert);
    }
}

TEST_F(Alerts, TheTextIsKeptAndLaidOutWithinTheAlert)
{
    // Six lines, counting the empty one. "Size:" is followed by two tabs where the other labels
    // have one.
    std::string text = "Picture Information\n\nName:\tsunset.png\nFormat:\tPNG\nSize:\t\t640 x 480\nDepth:\t32-bit";
    BAlert* alert = new BAlert("", text.c_str(), "OK");
    EXPECT_EQ(alert->Text(), text);
    alert->Go(nullptr);
    WaitShown(alert);
    HeadlessWindowInfo info;
    ASSERT_EQ(HeadlessDisplay::GetInfo(alert, &info), B_OK);
    // Six lines of at least 14 pixels need 84, so a frame no higher than that would have no room
    // for the button.
    EXPECT_GT(info.frame.Height(), 6 * 14) << "room for six lines and the button";
    CloseWithEnter(alert);
}

namespace {

// An alert asked to wait for itself, on its own thread.
class SelfWaitingAlert : public BAlert {
public:
    // The result is shared, because the alert deletes itself on closing while the test still holds
    // the value.
    SelfWaitingAlert(std::shared_ptr<std::atomic<int32>> result)
        : BAlert("", "Waiting on myself", "OK"), fResult(result)
    {
    }

    void MessageReceived(BMessage* message) override
    {
        // A blocking Go here would wait for a press that only this same thread can handle, so it
        // would not end. It has to return an error instead. Other messages go on to BAlert, which
        // needs them to work its button.
        if (message->what == 'self') {
            *fResult = Go();
            return;
        }
        BAlert::MessageReceived(message);
    }

private:
    std::shared_ptr<std::atomic<int32>> fResult;
};

}  // namespace

TEST_F(Alerts, GoOnTheAlertsOwnThreadIsRefused)
{
    // Starts at 1, which is neither B_ERROR nor the index of the only button, so a message that
    // was never handled does not pass for a refusal.
    auto result = std::make_shared<std::atomic<int32>>(1);
    SelfWaitingAlert* alert = new SelfWaitingAlert(result);
    alert->Go(nullptr);
    WaitShown(alert);
    alert->PostMessage('self');
    // 'self' is handled on the alert's thread, so the result is read only after the alert has
    // settled.
    Settle(alert);
    EXPECT_EQ(result->load(), B_ERROR);
    // The refusal leaves the alert working: Enter still closes it.
    CloseWithEnter(alert);
}
