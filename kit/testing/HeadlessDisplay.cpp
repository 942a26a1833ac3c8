/*
 * Carries a test's calls to the display server's thread, where the window records and the headless
 * backend are used. Simulated input mostly passes through with_headless, which refuses on a real
 * display, while window calls first turn a BWindow address into the server's id or the backend's
 * handle. Results come back through captured locals, so the code relies on Call returning after
 * its closure has run. Some closures make further server calls, so those must also work when made
 * from the server's own thread.
 */
#include "HeadlessDisplay.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "Bitmap.h"
#include "DisplayServer.h"
#include "HeadlessControls.h"
#include "InterfaceDefs.h"
#include "KeyCodes.h"
#include "MouseButtons.h"
#include "Message.h"
#include "OS.h"
#include "Window.h"
#include "WindowLink.h"

namespace {

kit::DisplayServer& server()
{
    return kit::DisplayServer::Default();
}

// Runs `action` with the backend's test controls on the server's thread.
template <class Action>
status_t with_headless(const Action& action)
{
    if (!HeadlessDisplay::IsActive())
        return B_NOT_ALLOWED;
    // Headless() is dereferenced without a test of its own; the IsActive check above is what
    // permits it.
    server().Call([&] { action(*server().Headless()); });
    return B_OK;
}

int32 id_of(BWindow* window);

// Builds the event for one key going down or up. Only the first byte decides rawChar and key: "A"
// gives rawChar 0x61, the lower-case letter, but key 0x141. Null or empty bytes give rawChar 0 and
// key 0x100.
kit::KeyEvent key_event(const char* bytes, uint32 modifiers, bool down, bool repeat)
{
    kit::KeyEvent event;
    event.down = down;
    event.repeat = repeat;
    event.bytes = bytes ? bytes : "";
    event.modifiers = modifiers;
    // The cast matters where char is signed: a first byte of 0xC3 stays 195 and does not turn
    // negative.
    uint8 first = event.bytes.empty() ? 0 : (uint8)event.bytes[0];
    event.rawChar = first < 128 ? (int32)(first >= 'A' && first <= 'Z' ? first - 'A' + 'a' : first) : first;
    // The digit row's 0 has its physical key, as bindings that ignore the layout need.
    event.key = first == '0' ? kit::kDigitZeroKey : 0x100 + first;
    return event;
}

}  // namespace

namespace {

// The backend's handle of a window; on the server's thread.
uint32 handle_of(kit::HeadlessControls&, BWindow* window)
{
    return server().HandleOf(id_of(window));
}

// On the server's thread, where a window's link lives as long as its record.
BWindow* window_of(const kit::DisplayServer::ClientEntry& entry)
{
    // The cast holds only as long as every client in the server's list is a WindowLink.
    return static_cast<kit::WindowLink*>(entry.client)->Window();
}

// The server's record of the window, found by address among its own records: the
// window is never read, so it may still be under construction or already gone.
// Runs `action` with the entry on the server's thread; false when there is none.
template <class Action>
bool with_entry(BWindow* window, const Action& action)
{
    bool found = false;
    if (!window)
        return false;
    server().Call([&] {
        for (const kit::DisplayServer::ClientEntry& entry : server().Clients()) {
            if (window_of(entry) == window) {
                found = true;
                action(entry);
                // Leaves the closure, not with_entry, and so ends the search at the first match.
                return;
            }
        }
    });
    return found;
}

int32 id_of(BWindow* window)
{
    // Stays 0 for a null window or one without a record; callers pass that 0 on to the server as
    // it is.
    int32 id = 0;
    with_entry(window, [&](const kit::DisplayServer::ClientEntry& entry) { id = entry.id; });
    return id;
}

}  // namespace

int32 HeadlessDisplay::ServerIdOf(BWindow* window)
{
    return id_of(window);
}

bool HeadlessDisplay::IsActive()
{
    return server().IsHeadless();
}

status_t HeadlessDisplay::SetScreen(int32 width, int32 height, color_space space)
{
    status_t result = with_headless([&](kit::HeadlessControls& backend) { backend.SetScreenSize(width, height); });
    if (result != B_OK)
        return result;
    // Reached on the headless screen alone, as the step above has returned otherwise. The new size
    // is already in place by now.
    server().CallSetScreenSpace(space);
    return B_OK;
}

status_t HeadlessDisplay::SetWindowManagerFrame(int32 left, int32 top, int32 right, int32 bottom, BRect workArea)
{
    kit::FrameExtents extents;
    extents.left = left;
    extents.top = top;
    extents.right = right;
    extents.bottom = bottom;
    return with_headless([&](kit::HeadlessControls& backend) { backend.SetWindowManager(extents, workArea); });
}

status_t HeadlessDisplay::PressScreenDepthChord()
{
    return with_headless([&](kit::HeadlessControls&) {
        kit::KeyEvent event;
        event.bytes = "8";
        event.rawChar = '8';
        event.key = 0x100 + '8';
        event.modifiers = B_COMMAND_KEY | B_OPTION_KEY | B_LEFT_COMMAND_KEY | B_LEFT_OPTION_KEY;
        server().Events()->Key(0, event);
        event.modifiers = 0;
        // Reports that no modifier is held any more, as letting go of the chord would; otherwise
        // the last thing the server heard would be Command and Option held down.
        server().Events()->ModifiersChanged(0);
    });
}

status_t HeadlessDisplay::MoveMouse(BPoint where)
{
    // The casts cut the fraction off toward zero, so a point at 10.7 lands on pixel 10.
    return with_headless(
        [&](kit::HeadlessControls& backend) { backend.InjectMouseMove((int32)where.x, (int32)where.y); });
}

status_t HeadlessDisplay::PressMouse(BPoint where, uint32 buttons, int32 clicks)
{
    return with_headless([&](kit::HeadlessControls& backend) {
        // Walks the single-bit button values from 1 up to kForwardMouseButton. A mask with two of
        // these bits set sends two presses at the same point, lower bit first; higher bits are
        // ignored.
        for (uint32 button = 1; button <= kit::kForwardMouseButton; button <<= 1)
            if (buttons & button)
                backend.InjectMouseButton((int32)where.x, (int32)where.y, button, true, clicks);
    });
}

status_t HeadlessDisplay::ReleaseMouse(BPoint where, uint32 buttons)
{
    return with_headless([&](kit::HeadlessControls& backend) {
        // Goes through the buttons in the same order as PressMouse and reports one click, whatever
        // count the press had.
        for (uint32 button = 1; button <= kit::kForwardMouseButton; button <<= 1)
            if (buttons & button)
                backend.InjectMouseButton((int32)where.x, (int32)where.y, button, false, 1);
    });
}

status_t HeadlessDisplay::Click(BPoint where, uint32 buttons)
{
    // Press and release are two separate trips to the server's thread, so other work may run
    // between them. A failed press sends no release.
    status_t result = PressMouse(where, buttons);
    return result == B_OK ? ReleaseMouse(where, buttons) : result;
}

status_t HeadlessDisplay::Wheel(float dx, float dy)
{
    return with_headless([&](kit::HeadlessControls& backend) { backend.InjectWheel(dx, dy); });
}

status_t HeadlessDisplay::KeyDown(const char* bytes, uint32 modifiers, bool repeat)
{
    return with_headless(
        [&](kit::HeadlessControls& backend) { backend.InjectKey(key_event(bytes, modifiers, true, repeat)); });
}

status_t HeadlessDisplay::KeyUp(const char* bytes, uint32 modifiers)
{
    return with_headless(
        [&](kit::HeadlessControls& backend) { backend.InjectKey(key_event(bytes, modifiers, false, false)); });
}

status_t HeadlessDisplay::TypeKey(const char* bytes, uint32 modifiers)
{
    status_t result = KeyDown(bytes, modifiers);
    return result == B_OK ? KeyUp(bytes, modifiers) : result;
}

status_t HeadlessDisplay::TypeKeyCode(const char* bytes, int32 key, uint32 modifiers)
{
    return with_headless([&](kit::HeadlessControls& backend) {
        // Both halves go out within one server call, unlike TypeKey. Only the key code is
        // replaced; rawChar still follows from the bytes.
        for (bool down : {true, false}) {
            kit::KeyEvent event = key_event(bytes, modifiers, down, false);
            event.key = key;
            backend.InjectKey(event);
        }
    });
}

bool HeadlessDisplay::PointerVisible()
{
    // This value is also the answer on a real display, where the closure does not run and the
    // error status is dropped.
    bool visible = true;
    with_headless([&](kit::HeadlessControls& backend) { visible = backend.PointerVisible(); });
    return visible;
}

status_t HeadlessDisplay::PressCloseBox(BWindow* window)
{
    // The handle is looked up inside the closure, so lookup and use share one turn on the server's
    // thread and the window's record cannot change between them.
    return with_headless([&](kit::HeadlessControls& backend) { backend.InjectClose(handle_of(backend, window)); });
}

int32 HeadlessDisplay::UpdatesSent(BWindow* window)
{
    // A result of 0 can also mean that the display is not headless.
    int32 sent = 0;
    with_headless([&](kit::HeadlessControls& backend) { sent = backend.UpdatesSent(handle_of(backend, window)); });
    return sent;
}

status_t HeadlessDisplay::DragResize(BWindow* window, float width, float height)
{
    return with_headless([&](kit::HeadlessControls& backend) {
        // A window's width and height are one less than its count of pixels, and the backend takes
        // the count: a width of 99 becomes 100 columns. DragMove passes a position and so adds
        // nothing.
        backend.InjectResize(handle_of(backend, window), (int32)width + 1, (int32)height + 1);
    });
}

status_t HeadlessDisplay::DragMove(BWindow* window, BPoint leftTop)
{
    return with_headless([&](kit::HeadlessControls& backend) {
        backend.InjectMove(handle_of(backend, window), (int32)leftTop.x, (int32)leftTop.y);
    });
}

status_t HeadlessDisplay::DropFiles(BWindow* window, const std::vector<std::string>& paths)
{
    return with_headless(
        [&](kit::HeadlessControls& backend) { backend.InjectDrop(handle_of(backend, window), paths); });
}

status_t HeadlessDisplay::Activate(BWindow* window)
{
    return with_headless([&](kit::HeadlessControls& backend) { backend.InjectActivate(handle_of(backend, window)); });
}

status_t HeadlessDisplay::MoveToWorkspaces(BWindow* window, uint32 workspaces)
{
    // Tested here because this call does not pass through with_headless. The B_OK below says that
    // the request was handed over; its outcome is neither awaited nor checked.
    if (!IsActive())
        return B_NOT_ALLOWED;
    server().PostSetWorkspaces(id_of(window), workspaces);
    return B_OK;
}

// Idle: a sync message finds the window's queue empty once everything before it was
// handled, and nothing the display had for the window was still on its way.
status_t HeadlessDisplay::WaitForIdle(BWindow* window, bigtime_t timeout)
{
    // One deadline covers all rounds, so a window that keeps finding new work cannot stretch the
    // wait beyond the timeout.
    bigtime_t deadline = system_time() + timeout;
    for (;;) {
        // Posted on the server's thread behind everything it had for the window,
        // and only while the window is listed: its loop runs, so it will answer.
        kit::SyncPoint sync;
        // Stands when with_entry finds no record, which is how a null or vanished window is
        // reported.
        status_t posted = B_BAD_VALUE;
        with_entry(window, [&](const kit::DisplayServer::ClientEntry& entry) {
            // Without a running loop nobody would answer the sync message, and the wait would
            // merely use up the timeout.
            if (!entry.listed) {
                posted = B_NO_INIT;
                return;
            }
            std::unique_ptr<BMessage> message(new BMessage(kit::kMessageSync));
            // The message carries an id and not a pointer: sync is local to this round, and after
            // a timeout the message may still be queued when sync is gone.
            message->AddInt64("sync", sync.Id());
            entry.client->PostFromDisplay(std::move(message));
            posted = B_OK;
        });
        if (posted != B_OK)
            return posted;
        bool queueWasEmpty = false;
        // Computed again in each round, after posting, since both posting and earlier rounds use
        // up time.
        bigtime_t left = deadline - system_time();
        if (left <= 0 || !sync.Wait(left, &queueWasEmpty))
            return B_TIMED_OUT;
        // An answer with messages still queued behind it means the window has more to do, so the
        // loop posts another sync.
        if (queueWasEmpty)
            return B_OK;
    }
}

status_t HeadlessDisplay::GetInfo(BWindow* window, HeadlessWindowInfo* info)
{
    kit::WindowSnapshot snapshot;
    status_t result = server().CallGetSnapshot(id_of(window), &snapshot);
    // A null info is accepted: the call then just tells whether a snapshot could be taken.
    if (result != B_OK || !info)
        return result;
    info->frame = snapshot.frame;
    info->title = snapshot.title;
    info->visible = snapshot.visible;
    info->minWidth = snapshot.minWidth;
    info->maxWidth = snapshot.maxWidth;
    info->minHeight = snapshot.minHeight;
    info->maxHeight = snapshot.maxHeight;
    info->workspaces = snapshot.workspaces;
    info->managerTitle = snapshot.managerTitle;
    info->dialog = snapshot.dialog;
    info->closable = snapshot.closable;
    info->zoomable = snapshot.zoomable;
    info->resizable = snapshot.resizable;
    info->shownParent = snapshot.shownParent;
    info->fullScreen = snapshot.fullScreen;
    return B_OK;
}

status_t HeadlessDisplay::ReadPixels(BWindow* window, BBitmap** pixels)
{
    if (!pixels)
        return B_BAD_VALUE;
    std::vector<uint32> data;
    int32 width = 0, height = 0;
    status_t result = server().CallReadPixels(id_of(window), &data, &width, &height);
    if (result != B_OK)
        return result;
    // BRect includes its right and bottom edges, hence the minus one: 100 pixels span 0 to 99. The
    // caller's pointer is set only after the copy, so it is untouched on failure.
    std::unique_ptr<BBitmap> bitmap(new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGB32));
    if (bitmap->InitCheck() != B_OK)
        return bitmap->InitCheck();
    // Copied row by row because the bitmap's rows may be padded to BytesPerRow, while the source
    // rows follow each other without a gap.
    for (int32 y = 0; y < height; y++)
        memcpy((uint8*)bitmap->Bits() + (size_t)y * bitmap->BytesPerRow(), &data[(size_t)y * width], (size_t)width * 4);
    *pixels = bitmap.release();
    return B_OK;
}

rgb_color HeadlessDisplay::PixelAt(BWindow* window, BPoint where)
{
    std::vector<uint32> data;
    int32 width = 0, height = 0;
    int32 x = (int32)where.x, y = (int32)where.y;
    // The bounds can be tested only after the read, which supplies width and height. Alpha 0 tells
    // a failure or an outside point from a black pixel, which has alpha 255.
    if (server().CallReadPixels(id_of(window), &data, &width, &height) != B_OK || x < 0 || y < 0 || x >= width
        || y >= height)
        return make_color(0, 0, 0, 0);
    uint32 p = data[(size_t)y * width + x];
    // 0x00336699 gives red 0x33, green 0x66 and blue 0x99; the top byte is not used.
    return make_color((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, 255);
}

status_t HeadlessDisplay::SaveAsPNG(BWindow* window, const char* path)
{
    std::vector<uint32> data;
    int32 width = 0, height = 0;
    // The pixels are fetched before the file is opened, so a failed read leaves an existing file
    // at that path as it was.
    status_t result = server().CallReadPixels(id_of(window), &data, &width, &height);
    if (result != B_OK)
        return result;
    FILE* file = fopen(path, "wb");
    if (!file)
        return B_IO_ERROR;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors in the calls below by jumping back to this test with a nonzero value,
    // so one branch serves both failed creation and failed writing.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return B_IO_ERROR;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Three bytes a pixel match the 8-bit RGB format declared above; the one buffer is filled anew
    // for each row.
    std::vector<png_byte> row((size_t)width * 3);
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++) {
            uint32 p = data[(size_t)y * width + x];
            row[(size_t)x * 3] = (p >> 16) & 0xff;
            row[(size_t)x * 3 + 1] = (p >> 8) & 0xff;
            row[(size_t)x * 3 + 2] = p & 0xff;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only at this point, so a failed close counts as a failed
    // save.
    return fclose(file) == 0 ? B_OK : B_IO_ERROR;
}

void HeadlessDisplay::VisitWindows(const std::function<void(BWindow*)>& visit)
{
    server().Call([&] {
        for (const kit::DisplayServer::ClientEntry& entry : server().Clients())
            if (entry.listed)
                visit(window_of(entry));
    });
}

std::vector<BWindow*> HeadlessDisplay::Windows()
{
    std::vector<BWindow*> windows;
    // Just the address is stored; the window is not read here.
    VisitWindows([&](BWindow* window) { windows.push_back(window); });
    return windows;
}

BWindow* HeadlessDisplay::FindWindow(const char* title)
{
    // Must come before the comparison below, as a std::string cannot be compared with a null
    // pointer.
    if (!title)
        return nullptr;
    BWindow* found = nullptr;
    server().Call([&] {
        for (const kit::DisplayServer::ClientEntry& entry : server().Clients()) {
            kit::WindowSnapshot snapshot;
            // The title compared is the one in the server's snapshot, so the window itself is not
            // read. When several share a title, the first in the server's order is returned.
            if (entry.listed && server().CallGetSnapshot(entry.id, &snapshot) == B_OK && snapshot.title == title) {
                found = window_of(entry);
                return;
            }
        }
    });
    return found;
}

BWindow* HeadlessDisplay::FocusedWindow()
{
    if (!IsActive())
        return nullptr;
    BWindow* found = nullptr;
    server().Call([&] {
        // The backend names the focused window by handle and the records by id, so the handle is
        // translated first. The result stays null when no listed window has that id.
        int32 id = server().IdOfHandle(server().Headless()->FocusedWindow());
        for (const kit::DisplayServer::ClientEntry& entry : server().Clients())
            if (entry.listed && entry.id == id)
                found = window_of(entry);
    });
    return found;
}
