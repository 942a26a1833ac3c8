// A window's thread carries the window's title, "w>" first, from the start of its
// loop and through every change of title, whichever thread makes the change: in
// full in the kit's thread information, as much of it as fits between characters
// in the name Linux shows (top -H, ps -L, gdb).
#include <fstream>
#include <string>

#include "Message.h"
#include "WindowTestSupport.h"

namespace {

const uint32 kRetitle = 'rtit';

// Takes a new title on its own thread from a kRetitle message's "title".
class TitledWindow : public BWindow {
public:
    explicit TitledWindow(const char* title) : BWindow(BRect(40, 40, 139, 99), title, B_TITLED_WINDOW, 0) {}

    void MessageReceived(BMessage* message) override
    {
        if (message->what == kRetitle)
            SetTitle(message->FindString("title"));
        else
            BWindow::MessageReceived(message);
    }
};

std::string kernel_name(thread_id thread)
{
    std::ifstream comm("/proc/self/task/" + std::to_string(thread) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

std::string kit_name(thread_id thread)
{
    thread_info info;
    return get_thread_info(thread, &info) == B_OK ? info.name : "(no thread)";
}

}  // namespace

class WindowThreads : public HeadlessTest {};

TEST_F(WindowThreads, AWindowsThreadIsNamedAfterItsTitle)
{
    LooperHolder<TitledWindow> window(new TitledWindow("Loading\u2026"));
    ShowAndWait(window.get());
    const thread_id thread = window->Thread();
    ASSERT_GT(thread, 0);
    EXPECT_EQ(kit_name(thread), "w>Loading\u2026");
    EXPECT_EQ(kernel_name(thread), "w>Loading\u2026");

    struct Case {
        const char* title;
        bool fromItsThread;
        const char* kernelName;
    };
    const Case cases[] = {
        {"holiday.jpg", false, "w>holiday.jpg"},
        {"Stra\u00dfe in K\u00f6ln.tiff", true, "w>Stra\u00dfe in K"},
        {"\u65e5\u672c\u306e\u5199\u771f.webp", false, "w>\u65e5\u672c\u306e\u5199"},
        {"", true, "w>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.fromItsThread) {
            BMessage retitle(kRetitle);
            retitle.AddString("title", c.title);
            ASSERT_EQ(window->PostMessage(&retitle), B_OK);
        } else {
            ASSERT_TRUE(window->Lock());
            window->SetTitle(c.title);
            window->Unlock();
        }
        ASSERT_EQ(HeadlessDisplay::WaitForIdle(window.get()), B_OK);
        EXPECT_STREQ(window->Title(), c.title);
        EXPECT_EQ(kit_name(thread), std::string("w>") + c.title);
        EXPECT_EQ(kernel_name(thread), c.kernelName);
    }
}

// A title set before the loop runs names the thread when it starts.
TEST_F(WindowThreads, ATitleChangedBeforeTheLoopNamesTheThreadWhenItStarts)
{
    LooperHolder<TitledWindow> window(new TitledWindow("first"));
    window->SetTitle("second");
    ShowAndWait(window.get());
    EXPECT_EQ(kit_name(window->Thread()), "w>second");
    EXPECT_EQ(kernel_name(window->Thread()), "w>second");
}
