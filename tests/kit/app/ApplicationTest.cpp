// BApplication: the launch sequence and the quit rule over its windows. Each test
// makes its own application object, one after the other.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Application.h"
#include "Entry.h"
#include "Looper.h"
#include "Message.h"
#include "OS.h"
#include "Waiting.h"

using test::Deadline;
using test::Event;

namespace {

const char* kSignature = "application/x-vnd.vistrel-test";

// Logs the hooks as strings in the order they run. The launch test compares the whole list, so a
// hook that comes twice, out of turn or not at all shows up there.
class RecordingApp : public BApplication {
public:
    RecordingApp() : BApplication(kSignature) {}

    void ArgvReceived(int32 argc, char** argv) override
    {
        Record("argv");
        for (int32 i = 0; i < argc; i++)
            args.push_back(argv[i]);
        // Reading one past the last argument is intended: the array must end in a null pointer, as
        // the one given to main does.
        EXPECT_EQ(argv[argc], (char*)nullptr);
    }
    void ReadyToRun() override
    {
        Record("ready");
        EXPECT_TRUE(IsLaunching());
        EXPECT_EQ(find_thread(nullptr), Thread());
        // These messages are posted while the application is still launching, so they wait in the
        // queue until ReadyToRun has returned. The quit request must stay last, since the ones
        // before it are to be handled before Run ends.
        BMessage refs(B_REFS_RECEIVED);
        entry_ref ref(1, 2, "a.png");
        refs.AddRef("refs", &ref);
        PostMessage(&refs);
        PostMessage(B_ABOUT_REQUESTED);
        PostMessage('own ');
        PostMessage(B_QUIT_REQUESTED);
    }
    void RefsReceived(BMessage* message) override
    {
        entry_ref ref;
        if (message->FindRef("refs", &ref) == B_OK)
            Record(std::string("refs ") + ref.name);
    }
    void AboutRequested() override { Record("about"); }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'own ')
            Record("own");
        BApplication::MessageReceived(message);
    }

    void Record(const std::string& event)
    {
        // The tests read events without this mutex, but not until Run has returned.
        std::lock_guard<std::mutex> guard(mutex);
        events.push_back(event);
    }

    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::string> args;
};

// A looper that registers as a window, as BWindow does, and may refuse to quit.
class WindowLike : public BLooper {
public:
    WindowLike(const char* name, Event* deleted) : BLooper(name), fDeleted(deleted)
    {
        // Registering in the constructor makes a window count before its looper runs: three
        // constructed windows give CountWindows() == 3, even if one is never run.
        BApplication::RegisterWindow(this, nullptr);
    }
    ~WindowLike() override
    {
        BApplication::UnregisterWindow(this);
        // Comes after UnregisterWindow, so a test woken by this event finds the window already
        // gone from the list.
        fDeleted->Notify();
    }
    bool QuitRequested() override
    {
        asked++;
        askedOnOwnThread = find_thread(nullptr) == Thread();
        return !busy;
    }
    std::atomic<bool> busy{false};
    std::atomic<int> asked{0};
    std::atomic<bool> askedOnOwnThread{false};

private:
    // Not owned. It points at an Event in the test body, which has to outlive the window.
    Event* fDeleted;
};

// Runs the application on this thread, as main does, within a deadline.
void RunApp(BApplication& app, const char* what)
{
    Deadline deadline(what);
    // Run loops on the calling thread and returns that thread's id once the application has quit.
    EXPECT_EQ(app.Run(), find_thread(nullptr));
}

}  // namespace

TEST(ApplicationTest, LaunchDeliversArgumentsThenReadyToRunThenMessages)
{
    const char* argv[] = {"vistrel", "-s", "picture.png", nullptr};
    // The count of 3 leaves out the closing null.
    BApplication::SetArgs(3, argv);
    RecordingApp app;
    ASSERT_EQ(app.InitCheck(), B_OK);
    EXPECT_EQ(be_app, &app);
    EXPECT_TRUE(be_app_messenger.IsValid());
    EXPECT_STREQ(app.Signature(), kSignature);
    RunApp(app, "application launch");

    EXPECT_EQ(app.events, (std::vector<std::string>{"argv", "ready", "refs a.png", "about", "own"}));
    EXPECT_EQ(app.args, (std::vector<std::string>{"vistrel", "-s", "picture.png"}));
    EXPECT_FALSE(app.IsLaunching());
    EXPECT_FALSE(be_app_messenger.IsValid()) << "an application that has quit takes no more messages";
}

TEST(ApplicationTest, NoArgumentsBesidesTheProgramMeansNoArgvReceived)
{
    const char* argv[] = {"vistrel"};
    // This array has no closing null, so the count of 1 is all that bounds it.
    BApplication::SetArgs(1, argv);
    RecordingApp app;
    RunApp(app, "application without arguments");
    ASSERT_FALSE(app.events.empty());
    EXPECT_EQ(app.events.front(), "ready");
}

TEST(ApplicationTest, SecondApplicationAndBadSignatureAreRefused)
{
    status_t status;
    // A malformed signature is reported through status, yet the object still becomes be_app. That
    // is why the next one is refused with B_NOT_ALLOWED although its signature is good.
    BApplication bad("not-an-application", &status);
    EXPECT_EQ(status, B_BAD_VALUE);
    BApplication second(kSignature, &status);
    EXPECT_EQ(status, B_NOT_ALLOWED);
    EXPECT_EQ(be_app, &bad);
}

namespace {

// Keeps the answers of the base class's quit rule and turns 'try ' into a quit request, so another
// thread can start one round after another.
class QuitterApp : public BApplication {
public:
    QuitterApp() : BApplication(kSignature) {}
    bool QuitRequested() override
    {
        bool result = BApplication::QuitRequested();
        answers.push_back(result);
        answered.Notify();
        return result;
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'try ')
            PostMessage(B_QUIT_REQUESTED);
        else
            BApplication::MessageReceived(message);
    }
    std::vector<bool> answers;
    Event answered;
};

}  // namespace

TEST(ApplicationTest, QuitIsRefusedWhileOneWindowRefusesAndAsksEachOnItsThread)
{
    const char* argv[] = {"vistrel"};
    BApplication::SetArgs(1, argv);
    QuitterApp app;
    Event firstDeleted, secondDeleted, hiddenDeleted;
    WindowLike* first = new WindowLike("first", &firstDeleted);
    WindowLike* second = new WindowLike("second", &secondDeleted);
    // Without Run this window has no thread of its own, so the application's thread has to ask it.
    WindowLike* hidden = new WindowLike("never run", &hiddenDeleted);
    first->Run();
    second->Run();
    second->busy = true;
    EXPECT_EQ(app.CountWindows(), 3);

    std::thread driver([&] {
        app.PostMessage('try ');
        ASSERT_TRUE(app.answered.WaitFor(1));
        // Agreement takes effect at once: the first window goes although the application's own
        // quit is then refused.
        EXPECT_TRUE(firstDeleted.WaitFor()) << "a window that agreed has quit";
        EXPECT_EQ(secondDeleted.Count(), 0);
        // Windows are asked in the order they registered. The first agrees, the second refuses and
        // the third is not reached, which leaves 3 - 1 = 2 in the list.
        EXPECT_EQ(hidden->asked, 0) << "windows after the refusing one are not asked";
        EXPECT_EQ(app.CountWindows(), 2);
        EXPECT_TRUE(second->askedOnOwnThread);

        // In the second round both remaining windows agree, so the application quits and RunApp
        // returns on the main thread.
        second->busy = false;
        app.PostMessage('try ');
    });
    RunApp(app, "quit refused, then accepted");
    driver.join();

    EXPECT_EQ(app.answers, (std::vector<bool>{false, true}));
    EXPECT_TRUE(secondDeleted.WaitFor());
    EXPECT_EQ(hiddenDeleted.Count(), 1) << "a window that never ran is asked on the application's thread";
    EXPECT_EQ(app.CountWindows(), 0);
}

TEST(ApplicationTest, QuitWithoutAskingEndsTheWindowsStillOpen)
{
    const char* argv[] = {"vistrel"};
    BApplication::SetArgs(1, argv);
    BApplication app(kSignature);
    Event runningDeleted, hiddenDeleted;
    WindowLike* running = new WindowLike("running", &runningDeleted);
    // The pointer is not kept: Quit has to end this window, and the test learns of it through
    // hiddenDeleted.
    new WindowLike("hidden", &hiddenDeleted);
    running->busy = true;  // would refuse if asked
    running->Run();

    // The thread starts before RunApp, so Quit may be called before or after Run has begun.
    std::thread quitter([&] { app.Quit(); });
    RunApp(app, "quit with windows open");
    quitter.join();
    // The window leaves the list just before its destructor ends.
    EXPECT_TRUE(runningDeleted.WaitFor());
    // A count of exactly 1 also rules out a second deletion.
    EXPECT_EQ(runningDeleted.Count(), 1);
    EXPECT_EQ(hiddenDeleted.Count(), 1);
    EXPECT_EQ(app.CountWindows(), 0);
}
