/*
 * Gives the panel tests their scratch folders, translator rosters, window lookups and synthetic
 * clicks. The helpers run on the test's thread while the windows live on their own, so views are
 * read through Locked, which holds the window's lock for one short query and returns a copy. A
 * typical path waits for a window by title, finds a view in it by name, turns a point of that view
 * into screen coordinates and sends mouse events there. Callers should wait or settle before
 * reading state that a click changes.
 */
#include "PanelTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "Alert.h"
#include "Application.h"
#include "Bitmap.h"
#include "ListItem.h"
#include "ListView.h"
#include "OutputFormatWindow.h"
#include "TranslatorRoster.h"
#include "View.h"
#include "Window.h"

namespace paneltest {

namespace {

// Every folder a test makes lies in one folder of this process, removed at its exit.
// The path is never freed, so that it outlives the handler that removes it.
const std::string* MakeProcessFolder()
{
    char pattern[] = "/tmp/vistrel-panel-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    // Without a folder of its own the process uses /tmp itself, and returning here, before the
    // exit handler is registered, keeps /tmp from being removed.
    if (made == nullptr)
        return new std::string("/tmp");
    // mkdtemp makes the folder with mode 0700; tests that switch to another user id must still be
    // able to pass through it.
    chmod(made, 0755);
    // Static because atexit takes a plain function, so the lambda below can capture nothing.
    static const std::string* folder = new std::string(made);
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(*folder, ignored);
    });
    return folder;
}

std::string ProcessFolder()
{
    // The static's initializer runs once, so all callers share one folder and one exit handler.
    static const std::string* folder = MakeProcessFolder();
    return *folder;
}

// The body must return a value, since the result is stored until the lock is released.
template <class Body>
auto Locked(BWindow* window, Body body) -> decltype(body())
{
    EXPECT_TRUE(window->Lock());
    auto result = body();
    window->Unlock();
    return result;
}

}  // namespace

std::string TranslatorFolder(const char* set)
{
    return std::string(VISTREL_PANEL_TRANSLATORS_DIR) + "/" + set;
}

BTranslatorRoster* MakeRoster(const char* set)
{
    BTranslatorRoster* roster = new BTranslatorRoster;
    if (set != nullptr) {
        EXPECT_EQ(B_OK, roster->AddTranslators(TranslatorFolder(set).c_str()));
    }
    return roster;
}

std::string NewFolder(const char* name)
{
    static int counter = 0;
    // The counter is shared by all names: "config" and then "save-as" give config-1 and save-as-2,
    // so a repeated name never collides.
    std::string folder = ProcessFolder() + "/" + name + "-" + std::to_string(++counter);
    EXPECT_EQ(0, mkdir(folder.c_str(), 0755)) << folder;
    return folder;
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

void WriteFile(const std::string& path, const std::string& contents)
{
    // An existing file is truncated in place, so it keeps its permissions.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    }
    closedir(dir);
    // readdir promises no order; sorting lets tests compare with literal lists.
    std::sort(names.begin(), names.end());
    return names;
}

BWindow* WaitForWindow(const char* title, bigtime_t timeout)
{
    BWindow* found = nullptr;
    WaitUntil(
        [&] {
            found = HeadlessDisplay::FindWindow(title);
            HeadlessWindowInfo info;
            return found != nullptr && HeadlessDisplay::GetInfo(found, &info) == B_OK && info.visible;
        },
        timeout);
    // The idle wait gets the full timeout again, so both waits together can last about twice that
    // long.
    if (found != nullptr && HeadlessDisplay::WaitForIdle(found, timeout) != B_OK)
        return nullptr;
    return found;
}

bool WaitUntilGone(BWindow* window, bigtime_t timeout)
{
    return WaitUntil(
        [&] {
            // Only pointers are compared, so the window may already be deleted.
            for (BWindow* shown : HeadlessDisplay::Windows()) {
                if (shown == window)
                    return false;
            }
            return true;
        },
        timeout);
}

void Settle(BWindow* window)
{
    // A failed ASSERT returns from this function only; the calling test goes on.
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window)) << "the window did not settle";
}

std::vector<BAlert*> Alerts()
{
    // Told apart on the display's thread, where a listed window cannot go meanwhile.
    std::vector<BAlert*> alerts;
    HeadlessDisplay::VisitWindows([&](BWindow* window) {
        if (BAlert* alert = dynamic_cast<BAlert*>(window))
            alerts.push_back(alert);
    });
    return alerts;
}

BView* ViewNamed(BWindow* window, const char* name)
{
    return Locked(window, [&] { return window->FindView(name); });
}

BListView* ListOf(BWindow* window)
{
    // A missing view and one of another class both give nullptr.
    return dynamic_cast<BListView*>(ViewNamed(window, "list"));
}

InfoLinesView* InfoLinesOf(BWindow* window)
{
    return dynamic_cast<InfoLinesView*>(ViewNamed(window, "info"));
}

std::vector<std::string> InfoTexts(BWindow* window)
{
    InfoLinesView* lines = InfoLinesOf(window);
    if (lines == nullptr)
        return {};
    return Locked(window, [&] {
        std::vector<std::string> texts;
        for (int32 i = 0; i < lines->CountInfoLines(); i++)
            texts.push_back(lines->InfoLine(i) != nullptr ? lines->InfoLine(i) : "(null)");
        return texts;
    });
}

std::vector<std::string> ItemLabels(BWindow* window)
{
    BListView* list = ListOf(window);
    return Locked(window, [&] {
        std::vector<std::string> labels;
        for (int32 i = 0; i < list->CountItems(); i++)
            labels.push_back(static_cast<BStringItem*>(list->ItemAt(i))->Text());
        return labels;
    });
}

int32 SelectedIndex(BWindow* window)
{
    BListView* list = ListOf(window);
    return Locked(window, [&] { return list->CurrentSelection(0); });
}

BPoint ScreenPointIn(BView* view, BPoint where)
{
    return Locked(view->Window(), [&] { return view->ConvertToScreen(where); });
}

BPoint ScreenCenterOf(BView* view)
{
    BRect bounds = Locked(view->Window(), [&] { return view->Bounds(); });
    return ScreenPointIn(view, BPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2));
}

BPoint ScreenCenterOfItem(BWindow* window, int32 index)
{
    BListView* list = ListOf(window);
    BRect item = Locked(window, [&] { return list->ItemFrame(index); });
    // The frame is in the list's coordinates; one of left 0, top 18, bottom 36 gives the point
    // (20, 27).
    return ScreenPointIn(list, BPoint(item.left + 20, (item.top + item.bottom) / 2));
}

void ClickItem(BWindow* window, int32 index, int32 clicks)
{
    BPoint where = ScreenCenterOfItem(window, index);
    for (int32 click = 1; click <= clicks; click++) {
        // The press carries its count in the series, so clicks = 2 sends press 1, release, press
        // 2, release: a double click.
        ASSERT_EQ(B_OK, HeadlessDisplay::PressMouse(where, B_PRIMARY_MOUSE_BUTTON, click));
        ASSERT_EQ(B_OK, HeadlessDisplay::ReleaseMouse(where, B_PRIMARY_MOUSE_BUTTON));
    }
}

BRect FrameOf(BView* view)
{
    return Locked(view->Window(), [&] { return view->Frame(); });
}

BRect WindowFrame(BWindow* window)
{
    return Locked(window, [&] { return window->Frame(); });
}

void PanelTest::SetUp()
{
    // A fatal failure in SetUp makes GoogleTest skip the test's body.
    ASSERT_TRUE(HeadlessDisplay::IsActive()) << "the tests run on the headless display";
    ASSERT_EQ(B_OK, HeadlessDisplay::SetScreen(1024, 768, B_RGB32));
}

}  // namespace paneltest
