// What runs only on the display server's thread checks that it does, in every
// build: called from another thread it ends the program, naming itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "DisplayServer.h"
#include "NullEvents.h"

namespace kit {
namespace {

// Joined to a method's name to form the pattern a dying call must print, such as "Clients runs
// only on the display server's thread".
const char* const kOffThread = " runs only on the display server's thread";

// `name` has to be the name the called method prints for itself, as it becomes part of the
// expected message.
struct ServerOnlyCall {
    const char* name;
    std::function<void()> call;
};

class OffTheServerThread : public testing::Test {
protected:
    void SetUp() override
    {
        // The threadsafe style starts the test binary afresh for each death check instead of
        // carrying on in a fork, which matters in a process that has other threads.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Bound to a thread that has ended: no thread of the test is it.
        std::thread([this] { fThread.Bind(); }).join();
        ASSERT_EQ(B_OK, fBackend->Init(&fEvents));
    }

    void ExpectEachDies(const std::vector<ServerOnlyCall>& calls)
    {
        // Each call runs in a child process, so its end leaves this loop and the fixture intact
        // for the next entry. The message is matched too, so a crash for another reason does not
        // count.
        for (const ServerOnlyCall& c : calls)
            EXPECT_DEATH(c.call(), std::string(c.name) + kOffThread) << c.name;
    }

    // The order of these members matters: they are constructed from top to bottom, and the later
    // ones take references to the earlier ones. fInput, for one, needs fThread, fWindows, fFront
    // and fPresenter.
    ThreadAffinity fThread;
    NullEvents fEvents;
    std::unique_ptr<DisplayBackend> fBackend = make_headless_backend();
    WindowRegistry fWindows{fThread, *fBackend};
    FrontOrder fFront{fThread, *fBackend, fWindows};
    Presenter fPresenter{fThread, *fBackend};
    InputRouter fInput{fThread, fWindows, fFront, fPresenter, [] {}};
};

TEST_F(OffTheServerThread, TheServersOwnCallsEndTheProgram)
{
    DisplayServer& server = DisplayServer::Default();
    ExpectEachDies({
        {"Clients", [&] { server.Clients(); }},
        {"Headless", [&] { server.Headless(); }},
        {"HandleOf", [&] { server.HandleOf(1); }},
        {"IdOfHandle", [&] { server.IdOfHandle(1); }},
        {"Events", [&] { server.Events(); }},
    });
}

TEST_F(OffTheServerThread, ItsPartsEndTheProgram)
{
    // Neither this window nor id 1 was ever set up with the registry. The calls are expected to
    // stop at the thread check, before their arguments matter.
    ServerWindow window;
    ExpectEachDies({
        {"Create", [&] { fWindows.Create(1, nullptr, ServerWindowSettings()); }},
        {"Realize", [&] { fWindows.Realize(&window); }},
        {"Move", [&] { fWindows.Move(1, BPoint(5, 5)); }},
        {"UserMoved", [&] { fWindows.UserMoved(1, 5, 5); }},
        {"Clients", [&] { fWindows.Clients(); }},
        {"Forget", [&] { fFront.Forget(1); }},
        {"FrontWindow", [&] { fFront.FrontWindow(); }},
        {"Present", [&] { fPresenter.Present(&window, BackingStore(), BRegion(), false); }},
        {"MoveBand", [&] { fPresenter.MoveBand(&window, BPoint(1, 1)); }},
        {"ModifiersChanged", [&] { fInput.ModifiersChanged(0); }},
        {"MouseMoved", [&] { fInput.MouseMoved(1, 2, 3); }},
        {"Key", [&] { fInput.Key(1, KeyEvent()); }},
        {"Show", [&] { fFront.Show(1, true); }},
    });
}

TEST(OnTheServerThread, TheServersOwnCallsRun)
{
    DisplayServer& server = DisplayServer::Default();
    std::vector<DisplayServer::ClientEntry> clients;
    // Starts false, so the check at the end passes only if the function given to Call() has run.
    bool headless = false;
    // The function writes to locals by reference and they are read straight afterwards, so the
    // test relies on Call() returning only once the function has finished on the server's thread.
    server.Call([&] {
        clients = server.Clients();
        headless = server.Headless() != nullptr;
        server.Events()->ModifiersChanged(0);
    });
    EXPECT_TRUE(clients.empty());
    EXPECT_TRUE(headless);
}

}  // namespace
}  // namespace kit
