#include "LoadOutcome.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Alert.h"
#include "Application.h"
#include "Entry.h"
#include "HeadlessDisplay.h"
#include "MyWindow.h"
#include "WindowTestSupport.h"

using namespace wintest;

namespace hardening {

namespace {

std::unique_ptr<BBitmap> CopyOf(const BBitmap* bitmap)
{
    if (bitmap == nullptr || bitmap->Bits() == nullptr)
        return nullptr;
    std::unique_ptr<BBitmap> copy(new BBitmap(bitmap->Bounds(), bitmap->ColorSpace()));
    memcpy(copy->Bits(), bitmap->Bits(), size_t(std::min(copy->BitsLength(), bitmap->BitsLength())));
    return copy;
}

// Dismisses the load alert as the user would; the window then closes by itself.
// Both are waited for until they are wholly gone, so that no one takes hold of a
// window that is deleting itself.
bool DismissAlert(BAlert* alert, int32 windowsBefore)
{
    return HeadlessDisplay::Activate(alert) == B_OK && HeadlessDisplay::TypeKey("\n") == B_OK
           && WaitUntil([&] { return be_app->CountWindows() == windowsBefore; });
}

uint64 StatusField(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        if (name == field) {
            uint64 kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

}  // namespace

LoadOutcome OpenInWindow(const std::string& path)
{
    LoadOutcome outcome;
    entry_ref ref;
    if (get_ref_for_path(path.c_str(), &ref) != B_OK)
        return outcome;
    const int32 windowsBefore = be_app->CountWindows();
    MyWindow* window = new MyWindow(&ref);
    bool loaded = HeadlessDisplay::WaitForIdle(window) == B_OK && WaitUntil([&] { return !window->IsLoading(); });
    if (!loaded) {
        // A close request stops a running load; the window then stays open.
        HeadlessDisplay::PressCloseBox(window);
        WaitUntil([&] { return !window->IsLoading(); });
        EndAllWindows();
        return outcome;
    }
    // The bitmap-created message may still wait in the window's queue.
    if (HeadlessDisplay::WaitForIdle(window) != B_OK)
        return outcome;
    outcome.peakMemory = PeakMemory();
    window->Lock();
    outcome.picture = CopyOf(window->RealBitmap());
    window->Unlock();
    if (outcome.picture == nullptr) {
        // An alert is listed while it is still being made: it is read once it shows.
        BAlert* alert = WaitForAlert();
        if (alert == nullptr || !WaitForShown(alert))
            return outcome;
        outcome.alerted = true;
        outcome.alertText = alert->Text();
        outcome.ended = DismissAlert(alert, windowsBefore);
        return outcome;
    }
    outcome.ended = WaitForShown(window);
    outcome.title = InfoOf(window).title;
    EndAllWindows();
    return outcome;
}

bool MemoryIsMeasurable()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

void ResetPeakMemory()
{
    // "5" resets the peak resident size the kernel keeps for the process.
    std::ofstream("/proc/self/clear_refs") << "5";
}

uint64 PeakMemory()
{
    return StatusField("VmHWM:");
}

uint64 CurrentMemory()
{
    return StatusField("VmRSS:");
}

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string CopyOfFile(const std::string& source, const std::string& name, size_t length)
{
    std::string bytes = FileBytes(source);
    return WriteBytes(name, bytes.substr(0, std::min(length, bytes.size())));
}

}  // namespace hardening
