/*
 * Prepares the surroundings in which the window tests run and the files they open, and lets them
 * wait for windows that live on other threads. Environment and screen come first, then the
 * application. Teardown goes the other way: workers finish, windows end, and the application is
 * deleted last. Windows are looked up afresh in the display's list at each poll, so a wait ends
 * with a current pointer or, at its deadline, with none. Both fixtures share the temporary folder
 * and the static window count.
 */
#include "WindowTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "Alert.h"
#include "Application.h"
#include "BitmapStream.h"
#include "BuiltTranslators.h"
#include "File.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MessageQueue.h"
#include "MyApplication.h"
#include "MyWindow.h"
#include "StorageDefs.h"
#include "TranslatorRoster.h"
#include "TranslatorRosterAccess.h"

namespace wintest {

namespace {

const uint32 kPNGType = 'PNG ';

}  // namespace

void PrepareEnvironment()
{
    // Later calls return at once and leave the variables as they are, so each fixture can call
    // this in its SetUp.
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    // The last argument replaces an inherited value, which keeps the user's own settings out of
    // the tests. setenv copies the string, so the temporary may go at the end of the line.
    setenv("XDG_CONFIG_HOME", TempFolder().c_str(), 1);
    setenv("XDG_STATE_HOME", (TempFolder() + "/state").c_str(), 1);
    // Two folders joined by a colon. VISTREL_BUILD_DIR is glued to "/translators" by the
    // preprocessor's rules for adjacent literals, so it has to be a string literal.
    std::string translators = std::string(VISTREL_STAGED_TRANSLATOR_DIR) + ":" + VISTREL_BUILD_DIR "/translators";
    setenv("TRANSLATORS", translators.c_str(), 1);
}

std::string TempFolder()
{
    // Initialised on the first call only, so all files of one process land in the same folder.
    // mkdtemp writes the chosen name over the X's, which is why the pattern is a writable array.
    // If it fails, /tmp itself serves.
    static std::string folder = [] {
        char pattern[] = "/tmp/vistrel-window-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return folder;
}

std::string WritePNG(const std::string& name, const BBitmap* picture, BMessage* settings)
{
    std::string path = TempFolder() + "/" + name;
    // The stream gets a copy of its own, so the caller's picture can still be compared with what a
    // window shows later.
    BBitmapStream stream(CopyOf(picture).release());
    // Erasing matters when a name is used twice: a shorter picture would otherwise keep the tail
    // of the longer one.
    BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    // With no source info given, the roster identifies the bitmap stream by itself.
    status_t status = GetDefaultTranslatorRoster()->Translate(&stream, nullptr, settings, &file, kPNGType);
    // EXPECT rather than ASSERT: an ASSERT returns without a value, which a function returning a
    // string cannot do, and the bitmap below must be freed after a failure too.
    EXPECT_EQ(B_OK, status) << "writing " << path;
    // Detaching hands the copy back to this function, which then frees it. If nothing is detached
    // the pointer stays null, and deleting null does nothing.
    BBitmap* detached = nullptr;
    stream.DetachBitmap(&detached);
    delete detached;
    return path;
}

std::string WriteBytes(const std::string& name, const std::string& bytes)
{
    std::string path = TempFolder() + "/" + name;
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string WriteStaged(const std::string& name, const char* mode, int32 width, int32 height, int32 count,
                        const std::string& gate)
{
    // Mode "m", 4 by 3, count 2 and gate "/tmp/g" give the line "VISTREL-STAGED m 4 3 2 /tmp/g".
    return WriteBytes(name, std::string("VISTREL-STAGED ") + mode + " " + std::to_string(width) + " "
                                + std::to_string(height) + " " + std::to_string(count) + " " + gate + "\n");
}

void OpenGate(const std::string& gate)
{
    std::ofstream(gate) << "open";
}

namespace {

// The windows of one class that the display lists now, oldest first. They are told
// apart on the display's thread, where a listed window is whole; a window that is
// still being built, or is on its way out, is not listed.
template <class Kind>
std::vector<Kind*> ListedWindows()
{
    // Filled through a reference from the display's thread, so every visit must be over when
    // VisitWindows returns. The pointers come back without a lock: a window may end right
    // afterwards.
    std::vector<Kind*> windows;
    HeadlessDisplay::VisitWindows([&](BWindow* window) {
        if (Kind* found = dynamic_cast<Kind*>(window))
            windows.push_back(found);
    });
    return windows;
}

bool AnyImageWindowBusy()
{
    // Once one window is busy, the short circuit spares the others the question.
    bool busy = false;
    HeadlessDisplay::VisitWindows([&](BWindow* window) {
        if (MyWindow* image = dynamic_cast<MyWindow*>(window))
            busy = busy || image->IsLoading() || image->IsSaving();
    });
    return busy;
}

}  // namespace

std::vector<MyWindow*> ImageWindows()
{
    return ListedWindows<MyWindow>();
}

MyWindow* WaitForImageWindow(size_t index, bigtime_t timeout)
{
    // Counted from zero, so index 1 waits for a second window. The result is set anew at each
    // poll, and a window that has gone meanwhile is not returned; after the deadline it is
    // nullptr.
    MyWindow* found = nullptr;
    WaitUntil(
        [&] {
            std::vector<MyWindow*> windows = ImageWindows();
            found = windows.size() > index ? windows[index] : nullptr;
            return found != nullptr;
        },
        timeout);
    return found;
}

BAlert* WaitForAlert(bigtime_t timeout)
{
    BAlert* found = nullptr;
    WaitUntil(
        [&] {
            std::vector<BAlert*> alerts = ListedWindows<BAlert>();
            found = alerts.empty() ? nullptr : alerts.front();
            return found != nullptr;
        },
        timeout);
    return found;
}

int32 CountAlerts()
{
    return (int32)ListedWindows<BAlert>().size();
}

HeadlessWindowInfo InfoOf(BWindow* window)
{
    // A snapshot. To wait for a change, call this again inside the polled condition.
    HeadlessWindowInfo info;
    HeadlessDisplay::GetInfo(window, &info);
    return info;
}

bool WaitForShown(BWindow* window, bigtime_t timeout)
{
    // Being visible comes before having drawn, hence two waits. Each has the full timeout, so
    // together they may take twice as long.
    return WaitUntil([&] { return InfoOf(window).visible; }, timeout)
           && HeadlessDisplay::WaitForIdle(window, timeout) == B_OK;
}

// The last wait takes in whatever reached the window while its worker ran, so that a test sees the
// result handled, not merely loaded or saved.
bool WaitUntilIdle(MyWindow* window, bigtime_t timeout)
{
    // First whatever was posted to the window, which may start a worker.
    return HeadlessDisplay::WaitForIdle(window, timeout) == B_OK
           && WaitUntil([&] { return !window->IsLoading() && !window->IsSaving(); }, timeout)
           && HeadlessDisplay::WaitForIdle(window, timeout) == B_OK;
}

::testing::AssertionResult ShowsPicture(BWindow* window, const BBitmap* picture, BRect area)
{
    BBitmap* read = nullptr;
    if (HeadlessDisplay::ReadPixels(window, &read) != B_OK || read == nullptr)
        return ::testing::AssertionFailure() << "no pixels";
    std::unique_ptr<BBitmap> shown(read);
    // Keeps the loops inside the window's pixels. The area must also lie inside the picture, since
    // the same x and y index both bitmaps.
    if (!shown->Bounds().Contains(area))
        return ::testing::AssertionFailure() << "the window is smaller than the area to compare";
    const uint8* screen = static_cast<const uint8*>(shown->Bits());
    const uint8* bits = static_cast<const uint8*>(picture->Bits());
    for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
        for (int32 x = int32(area.left); x <= int32(area.right); x++) {
            // Four bytes a pixel, so x = 3 starts at byte 12. Blue comes first, which is why the
            // message prints 2, 1, 0; the fourth byte is not compared.
            const uint8* s = screen + size_t(y) * shown->BytesPerRow() + 4 * x;
            const uint8* p = bits + size_t(y) * picture->BytesPerRow() + 4 * x;
            if (s[0] != p[0] || s[1] != p[1] || s[2] != p[2]) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") shows " << int(s[2]) << "," << int(s[1]) << "," << int(s[0])
                       << " instead of " << int(p[2]) << "," << int(p[1]) << "," << int(p[0]);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SamePixels(const BBitmap* a, const BBitmap* b)
{
    if (a == nullptr || b == nullptr)
        return ::testing::AssertionFailure() << "a bitmap is missing";
    if (a->Bounds() != b->Bounds() || a->ColorSpace() != b->ColorSpace())
        return ::testing::AssertionFailure() << "bounds or colour space differ";
    // The shorter of the two row lengths, so that neither row is read past its end. Whole bytes
    // are compared, the fourth of each pixel included, unlike in ShowsPicture.
    size_t rowLength = std::min(a->BytesPerRow(), b->BytesPerRow());
    for (int32 y = 0; y <= int32(a->Bounds().bottom); y++) {
        const uint8* rowA = static_cast<const uint8*>(a->Bits()) + size_t(y) * a->BytesPerRow();
        const uint8* rowB = static_cast<const uint8*>(b->Bits()) + size_t(y) * b->BytesPerRow();
        if (memcmp(rowA, rowB, rowLength) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    }
    return ::testing::AssertionSuccess();
}

int32 CountAppMessages(uint32 what)
{
    BMessageQueue* queue = be_app->MessageQueue();
    int32 count = 0;
    // The count is also the index of the next match: with two such messages, 0 and 1 are found and
    // 2 ends the loop. The messages stay in the queue.
    while (queue->FindMessage(what, count) != nullptr)
        count++;
    return count;
}

void EndAllWindows()
{
    WaitUntil([] { return !AnyImageWindowBusy(); });
    // A window may end by itself meanwhile: Lock fails on one that has gone.
    while (be_app->CountWindows() > 0) {
        // Index 0 each time, since a window that quits leaves the list and the next one moves up.
        BWindow* window = be_app->WindowAt(0);
        if (window == nullptr || !window->Lock())
            continue;
        // Quit wants the lock held and destroys the window together with it, so no Unlock follows.
        window->Quit();
    }
}

void ImageWindowTest::SetUp()
{
    PrepareEnvironment();
    ASSERT_TRUE(HeadlessDisplay::IsActive()) << "the tests run on the headless display";
    ASSERT_EQ(B_OK, HeadlessDisplay::SetScreen(1024, 768, B_RGB32));
    // A static outlives the test before, so each test starts it from zero.
    MyWindow::WindowCount = 0;
    app = new MyApplication;
}

void ImageWindowTest::TearDown()
{
    EndAllWindows();
    delete app;
    app = nullptr;
}

translator_id TranslatorNamed(const char* name)
{
    return test::translator_named(GetDefaultTranslatorRoster(), name);
}

void ChooseOutputFormat(MyWindow* window, const char* translatorName, uint32 type)
{
    window->PostMessage(MSG_SAVE_IMAGE);
    BWindow* formats = nullptr;
    // The condition also stores the window it finds, for the wait on the next line.
    ASSERT_TRUE(WaitUntil([&] { return (formats = HeadlessDisplay::FindWindow("Select Format")) != nullptr; }));
    ASSERT_TRUE(WaitForShown(formats));
    translator_id translator = TranslatorNamed(translatorName);
    ASSERT_NE(0u, translator) << translatorName;
    // Posted to the image window itself; the Select Format window only has to be up.
    BMessage chosen(MSG_OUTPUT_FORMAT_SELECTED);
    chosen.AddInt32("translator", int32(translator));
    chosen.AddInt32("type", int32(type));
    window->PostMessage(&chosen);
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
}

void RunningApplicationTest::SetUp()
{
    PrepareEnvironment();
    ASSERT_EQ(B_OK, HeadlessDisplay::SetScreen(1024, 768, B_RGB32));
    MyWindow::WindowCount = 0;
}

void RunningApplicationTest::TearDown()
{
    // Without a call to Start there is neither an application nor a thread to join.
    if (app == nullptr)
        return;
    if (!ended) {
        for (MyWindow* window : ImageWindows())
            WaitUntil([&] { return !window->IsLoading() && !window->IsSaving(); });
        app->Quit();
    }
    // Needed even when the loop ended by itself: destroying a thread that was not joined
    // terminates the process. It also makes sure Run has returned before the application is
    // deleted.
    loop.join();
    delete app;
}

void RunningApplicationTest::Start(const std::vector<std::string>& args)
{
    // The first entry stands for the program's name. The others point into the strings of args,
    // and they are set before the application is constructed.
    std::vector<const char*> argv = {"vistrel"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    BApplication::SetArgs(int(argv.size()), argv.data());
    app = new MyApplication;
    // Only Run moves to the second thread. The flag is set after Run has returned, and is atomic
    // because the test thread polls it.
    loop = std::thread([this] {
        app->Run();
        ended = true;
    });
}

bool RunningApplicationTest::WaitForEnd(bigtime_t timeout)
{
    return WaitUntil([this] { return ended.load(); }, timeout);
}

}  // namespace wintest
