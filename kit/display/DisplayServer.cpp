#include "DisplayServer.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ColorConversion.h"
#include "Font.h"
#include "Entry.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "OS.h"
#include "ValidUTF8.h"
#include "View.h"
#include "headless/HeadlessBackend.h"

namespace kit {

namespace {

constexpr bigtime_t kIdleWait = 500000;

// Every 15-bit colour as the 8-bit screen shows it: its nearest palette colour.
const uint32* reduced_colors() {
    static const uint32* table = [] {
        uint32* t = new uint32[32768];
        const color_map* map = system_colors();
        for (int32 key = 0; key < 32768; key++)
            t[key] = pack_color(map->color_list[map->index_map[key]]) | 0xff000000u;
        return t;
    }();
    return table;
}

inline uint32 reduce(uint32 p) {
    uint32 key = ((p >> 9) & 0x7c00) | ((p >> 6) & 0x03e0) | ((p >> 3) & 0x001f);
    return reduced_colors()[key];
}

// The headless screen shows nothing to anybody: only tests ask for it, by name.
bool wants_headless() {
    const char* setting = getenv("VISTREL_DISPLAY");
    if (setting && strcmp(setting, "headless") == 0)
        return true;
    if (setting && *setting && strcmp(setting, "sdl") != 0)
        fprintf(stderr, "Vistrel: VISTREL_DISPLAY=%s is neither \"sdl\" nor \"headless\"\n", setting);
    return false;
}

const char* setting_of(const char* name) {
    const char* value = getenv(name);
    return value && *value ? value : NULL;
}

// One line that names what could not be opened, as a user set it.
void report_no_display() {
    const char* x11 = setting_of("DISPLAY");
    const char* wayland = setting_of("WAYLAND_DISPLAY");
    if (!x11 && !wayland)
        fprintf(stderr, "Vistrel: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
    else if (x11 && wayland)
        fprintf(stderr, "Vistrel: cannot open the display \"%s\" nor the Wayland display \"%s\"\n", x11, wayland);
    else if (x11)
        fprintf(stderr, "Vistrel: cannot open the display \"%s\"\n", x11);
    else
        fprintf(stderr, "Vistrel: cannot open the Wayland display \"%s\"\n", wayland);
}

int32 pixels_of(float frameUnits) { return std::max<int32>(1, (int32)std::lround(frameUnits) + 1); }

// The program's name as a desktop shows it: its file's name, first letter in capitals.
const std::string& program_name() {
    static const std::string name = [] {
        char path[4096];
        ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        std::string file = length > 0 ? std::string(path, (size_t)length) : std::string("program");
        file = valid_utf8(file.substr(file.find_last_of('/') + 1));
        if (!file.empty() && file[0] >= 'a' && file[0] <= 'z')
            file[0] = (char)(file[0] - 'a' + 'A');
        return file;
    }();
    return name;
}

// A window manager shows an empty title as a placeholder of its own ("Unnamed
// Window"), and may refuse text that is not UTF-8.
std::string manager_title(const std::string& title, WindowKind kind) {
    if (title.empty() && kind == WindowKind::Normal)
        return program_name();
    return valid_utf8(title);
}

// What a title bar keeps for the window manager's icon, three buttons and padding.
constexpr float kTitleBarReserve = 110;

// The title cut at a character with a trailing '…' to what a title bar `width`
// wide shows; measured in the kit's bold face, about as wide as window managers' own.
std::string title_fitting(const std::string& title, float width) {
    std::vector<char> fitted(title.size() + 4);
    be_bold_font->TruncateString(title.c_str(), B_TRUNCATE_END, width - kTitleBarReserve, fitted.data());
    return fitted.data();
}

}  // namespace

DisplayServer& DisplayServer::Default() {
    static DisplayServer* server = [] {
        DisplayServer* s = new DisplayServer();
        s->Start();
        return s;
    }();
    return *server;
}

DisplayServer::DisplayServer() {}

void DisplayServer::Start() {
    const char* depth = getenv("VISTREL_SCREEN_DEPTH");
    fScreenSpace = depth && atoi(depth) == 8 ? B_CMAP8 : B_RGB32;
    std::mutex startLock;
    std::condition_variable started;
    bool ready = false;
    fThread = std::thread([&] {
        pthread_setname_np(pthread_self(), "display server");
        fThreadId = std::this_thread::get_id();
        if (!wants_headless()) {
            fBackend = make_sdl_backend();
            if (fBackend->Init(this) != B_OK) {
                // A program whose windows cannot be shown ends here rather than run unseen.
                report_no_display();
                _exit(1);
            }
        }
        if (!fBackend) {
            fBackend = make_headless_backend();
            fBackend->Init(this);
            fHeadless = static_cast<HeadlessBackend*>(fBackend.get());
        }
        {
            std::lock_guard<std::mutex> lock(fStateLock);
            fScreenFrame = fBackend->ScreenFrame();
            fBackendName = fBackend->Name();
        }
        {
            // Signalled under the lock: the starting thread's stack holds both.
            std::lock_guard<std::mutex> lock(startLock);
            ready = true;
            started.notify_all();
        }
        Run();
    });
    std::unique_lock<std::mutex> lock(startLock);
    started.wait(lock, [&] { return ready; });
    fThread.detach();
}

void DisplayServer::Run() {
    for (;;) {
        RunCommands();
        bool pending;
        {
            std::lock_guard<std::mutex> lock(fCommandLock);
            pending = !fCommands.empty();
        }
        if (!pending)
            fBackend->WaitEvents(kIdleWait);
    }
}

void DisplayServer::RunCommands() {
    for (;;) {
        std::function<void()> command;
        {
            std::lock_guard<std::mutex> lock(fCommandLock);
            if (fCommands.empty())
                return;
            command = std::move(fCommands.front());
            fCommands.pop_front();
        }
        command();
    }
}

bool DisplayServer::IsServerThread() const { return std::this_thread::get_id() == fThreadId; }

void DisplayServer::Post(std::function<void()> function) {
    {
        std::lock_guard<std::mutex> lock(fCommandLock);
        fCommands.push_back(std::move(function));
    }
    fBackend->Wake();
}

void DisplayServer::Call(const std::function<void()>& function) {
    if (IsServerThread()) {
        function();
        return;
    }
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    Post([&] {
        function();
        std::lock_guard<std::mutex> lock(doneLock);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock<std::mutex> lock(doneLock);
    doneSignal.wait(lock, [&] { return done; });
}

HeadlessBackend* DisplayServer::Headless() { return fHeadless; }

uint32 DisplayServer::HandleOf(int32 id) {
    Record* record = Find(id);
    return record ? record->handle : 0;
}

int32 DisplayServer::IdOfHandle(uint32 handle) {
    Record* record = FindByHandle(handle);
    return record ? record->id : 0;
}

const char* DisplayServer::BackendName() {
    std::lock_guard<std::mutex> lock(fStateLock);
    return fBackendName.c_str();
}

BRect DisplayServer::ScreenFrame() {
    std::lock_guard<std::mutex> lock(fStateLock);
    return fScreenFrame;
}

BRect DisplayServer::UsableFrame() {
    BRect frame;
    Call([&] { frame = fBackend->UsableFrame(); });
    return frame;
}

color_space DisplayServer::ScreenSpace() {
    std::lock_guard<std::mutex> lock(fStateLock);
    return fScreenSpace;
}

void DisplayServer::SetScreenSpace(color_space space) {
    Call([=] { SwitchScreenSpace(space); });
}

void DisplayServer::SwitchScreenSpace(color_space space) {
    BRect frame;
    {
        std::lock_guard<std::mutex> lock(fStateLock);
        fScreenFrame = fBackend->ScreenFrame();
        fScreenSpace = space == B_CMAP8 ? B_CMAP8 : B_RGB32;
        frame = fScreenFrame;
        space = fScreenSpace;
    }
    for (auto& entry : fWindows) {
        BMessage* message = new BMessage(B_SCREEN_CHANGED);
        message->AddInt64("when", system_time());
        message->AddRect("frame", frame);
        message->AddInt32("mode", (int32)space);
        Deliver(entry.second.get(), message);
    }
}

DisplayServer::Record* DisplayServer::Find(int32 id) {
    auto found = fWindows.find(id);
    return found == fWindows.end() ? nullptr : found->second.get();
}

DisplayServer::Record* DisplayServer::FindByHandle(uint32 handle) {
    for (auto& entry : fWindows)
        if (entry.second->handle == handle)
            return entry.second.get();
    return nullptr;
}

void DisplayServer::Deliver(Record* record, BMessage* message) {
    if (record && record->client)
        record->client->PostFromDisplay(message);
    else
        delete message;
}

int32 DisplayServer::CreateWindow(DisplayClient* client, const ServerWindowSettings& settings) {
    int32 result = B_ERROR;
    Call([&] {
        std::unique_ptr<Record> record(new Record());
        BackendWindowSettings backendSettings;
        backendSettings.x = (int32)std::lround(settings.frame.left);
        backendSettings.y = (int32)std::lround(settings.frame.top);
        backendSettings.width = pixels_of(settings.frame.Width());
        backendSettings.height = pixels_of(settings.frame.Height());
        backendSettings.title = manager_title(settings.title, settings.kind);
        backendSettings.kind = settings.kind;
        backendSettings.resizable = settings.resizable;
        record->handle = fBackend->CreateWindow(backendSettings);
        if (record->handle == 0)
            return;
        record->id = fNextId++;
        record->client = client;
        record->state.frame = settings.frame;
        record->state.title = settings.title;
        record->state.managerTitle = backendSettings.title;
        record->state.kind = settings.kind;
        record->state.dialog = settings.dialog;
        record->state.closable = settings.closable;
        record->state.zoomable = settings.zoomable;
        record->state.minimizable = settings.minimizable;
        record->state.resizable = settings.resizable;
        record->state.workspaces = settings.workspaces;
        record->state.minWidth = 0;
        record->state.minHeight = 0;
        record->state.maxWidth = record->state.maxHeight = 32766;
        record->requestedX = backendSettings.x;
        record->requestedY = backendSettings.y;
        record->requestedWidth = backendSettings.width;
        record->requestedHeight = backendSettings.height;
        result = record->id;
        fWindows[record->id] = std::move(record);
    });
    return result;
}

void DisplayServer::DestroyWindow(int32 id) {
    Call([&] {
        Record* record = Find(id);
        if (!record)
            return;
        fBackend->DestroyWindow(record->handle);
        fPopupOrder.erase(std::remove(fPopupOrder.begin(), fPopupOrder.end(), id), fPopupOrder.end());
        if (fGrabWindow == id)
            fGrabWindow = 0;
        LeaveFront(id);
        if (fFocusWindow == id)
            fFocusWindow = 0;
        fWindows.erase(id);
    });
}

void DisplayServer::ShowWindow(int32 id, bool show) {
    Post([=] {
        Record* record = Find(id);
        if (!record || record->state.visible == show)
            return;
        record->state.visible = show;
        if (record->state.kind == WindowKind::Popup) {
            fPopupOrder.erase(std::remove(fPopupOrder.begin(), fPopupOrder.end(), id), fPopupOrder.end());
            if (show)
                fPopupOrder.push_back(id);
            fBackend->ShowWindow(record->handle, show);
            return;
        }
        if (show) {
            ApplyRole(record);
            Record* above = record->shownBefore ? nullptr : ShownMadeAfter(id);
            record->shownBefore = true;
            if (above != nullptr) {
                auto place = std::find(fFrontOrder.begin(), fFrontOrder.end(), above->id);
                std::vector<uint32> handles;
                for (auto other = place; other != fFrontOrder.end(); ++other)
                    handles.push_back(HandleOf(*other));
                fFrontOrder.insert(place, id);
                fBackend->ShowWindowBelow(record->handle, handles);
                return;
            }
            BringToFront(id);
            fPendingFocus = id;
            fBackend->ShowWindow(record->handle, true);
            return;
        }
        fBackend->ShowWindow(record->handle, false);
        LeaveFront(id);
    });
}

void DisplayServer::BringToFront(int32 id) {
    fFrontOrder.erase(std::remove(fFrontOrder.begin(), fFrontOrder.end(), id), fFrontOrder.end());
    fFrontOrder.push_back(id);
}

// The lowest shown normal window that was made after window `id`.
DisplayServer::Record* DisplayServer::ShownMadeAfter(int32 id) {
    for (int32 shown : fFrontOrder)
        if (shown > id)
            return Find(shown);
    return nullptr;
}

// Called once the window is hidden or gone: when it held the focus, or a window of
// ours was about to get it, the top remaining window is raised and takes the focus,
// so that nothing comes up over a window shown after it.
void DisplayServer::LeaveFront(int32 id) {
    auto found = std::find(fFrontOrder.begin(), fFrontOrder.end(), id);
    if (found == fFrontOrder.end())
        return;
    fFrontOrder.erase(found);
    bool focusWasOurs = fFocusWindow == id || fPendingFocus != 0;
    if (fPendingFocus == id)
        fPendingFocus = 0;
    if (!focusWasOurs || fFrontOrder.empty())
        return;
    Record* top = Find(fFrontOrder.back());
    if (top && top->id != fFocusWindow)
        fBackend->Raise(top->handle);
}

void DisplayServer::MoveWindow(int32 id, BPoint leftTop) {
    Post([=] {
        Record* record = Find(id);
        if (!record)
            return;
        record->state.frame.OffsetTo(leftTop);
        record->requestedX = (int32)std::lround(leftTop.x);
        record->requestedY = (int32)std::lround(leftTop.y);
        fBackend->MoveWindow(record->handle, record->requestedX, record->requestedY);
    });
}

void DisplayServer::ResizeWindow(int32 id, float width, float height) {
    Post([=] {
        Record* record = Find(id);
        if (!record)
            return;
        record->state.frame.right = record->state.frame.left + width;
        record->state.frame.bottom = record->state.frame.top + height;
        record->requestedWidth = pixels_of(width);
        record->requestedHeight = pixels_of(height);
        fBackend->ResizeWindow(record->handle, record->requestedWidth, record->requestedHeight);
    });
}

void DisplayServer::SetTitle(int32 id, const char* title) {
    std::string copy(title ? title : "");
    Post([=] {
        Record* record = Find(id);
        if (!record)
            return;
        record->state.title = copy;
        UpdateManagerTitle(record);
    });
}

void DisplayServer::SetTitleFitsFrame(int32 id, bool fits) {
    Post([=] {
        Record* record = Find(id);
        if (!record || record->state.titleFitsFrame == fits)
            return;
        record->state.titleFitsFrame = fits;
        UpdateManagerTitle(record);
    });
}

void DisplayServer::UpdateManagerTitle(Record* record) {
    std::string title = manager_title(record->state.title, record->state.kind);
    if (record->state.titleFitsFrame)
        title = title_fitting(title, record->state.frame.Width() + 1);
    if (title == record->state.managerTitle)
        return;
    record->state.managerTitle = title;
    fBackend->SetTitle(record->handle, title.c_str());
}

void DisplayServer::SetParent(int32 id, int32 parentId) {
    Post([=] {
        Record* record = Find(id);
        if (!record)
            return;
        record->state.parent = parentId == id ? 0 : parentId;
        if (record->state.parent != 0)
            record->state.dialog = true;
    });
}

int32 DisplayServer::FrontWindow() {
    int32 front = 0;
    Call([&] { front = fFrontOrder.empty() ? 0 : fFrontOrder.back(); });
    return front;
}

// A dialog is kept over the window it belongs to only while that one is on the
// screen: a window manager would keep it hidden with a hidden owner.
void DisplayServer::ApplyRole(Record* record) {
    Record* parent = record->state.parent ? Find(record->state.parent) : nullptr;
    bool parentShown = parent && parent->state.visible && parent->state.kind == WindowKind::Normal;
    record->state.shownParent = parentShown ? parent->id : 0;
    WindowRole role;
    role.parent = parentShown ? parent->handle : 0;
    role.dialog = record->state.dialog;
    role.closable = record->state.closable;
    role.zoomable = record->state.zoomable;
    role.minimizable = record->state.minimizable;
    role.resizable = record->state.resizable;
    fBackend->SetWindowRole(record->handle, role);
}

void DisplayServer::SetSizeLimits(int32 id, float minWidth, float maxWidth, float minHeight, float maxHeight) {
    Post([=] {
        Record* record = Find(id);
        if (!record)
            return;
        record->state.minWidth = minWidth;
        record->state.maxWidth = maxWidth;
        record->state.minHeight = minHeight;
        record->state.maxHeight = maxHeight;
        int32 minW = pixels_of(minWidth), minH = pixels_of(minHeight);
        int32 maxW = std::max(minW, pixels_of(std::min(maxWidth, 32766.0f)));
        int32 maxH = std::max(minH, pixels_of(std::min(maxHeight, 32766.0f)));
        // The window system holds the window inside its limits at once and reports
        // that size, maybe only after the window's next resize was asked for. The
        // window keeps to its limits itself, so that report is not the user's.
        record->requestedWidth = std::clamp(record->requestedWidth, minW, maxW);
        record->requestedHeight = std::clamp(record->requestedHeight, minH, maxH);
        record->state.frame.right = record->state.frame.left + record->requestedWidth - 1;
        record->state.frame.bottom = record->state.frame.top + record->requestedHeight - 1;
        fBackend->SetSizeLimits(record->handle, minW, minH, maxW, maxH);
    });
}

void DisplayServer::Activate(int32 id) {
    Post([=] {
        Record* record = Find(id);
        if (!record)
            return;
        if (record->state.visible && record->state.kind == WindowKind::Normal) {
            BringToFront(id);
            fPendingFocus = id;
        }
        fBackend->Raise(record->handle);
    });
}

void DisplayServer::SetWorkspaces(int32 id, uint32 workspaces) {
    Post([=] {
        Record* record = Find(id);
        if (!record || record->state.workspaces == workspaces)
            return;
        uint32 old = record->state.workspaces;
        record->state.workspaces = workspaces;
        BMessage* message = new BMessage(B_WORKSPACES_CHANGED);
        message->AddInt64("when", system_time());
        message->AddInt32("old", (int32)old);
        message->AddInt32("new", (int32)workspaces);
        Deliver(record, message);
    });
}

status_t DisplayServer::Present(int32 id, const Surface& backingStore, const BRegion& dirty) {
    status_t result = B_BAD_VALUE;
    Call([&] {
        Record* record = Find(id);
        if (!record)
            return;
        PresentNow(record, backingStore, dirty);
        result = B_OK;
    });
    return result;
}

void DisplayServer::CopyToFramebuffer(const Surface& backingStore, const Framebuffer& framebuffer,
                                      clipping_rect rect) {
    bool reduceColors = ScreenSpace() == B_CMAP8;
    int32 count = rect.right - rect.left + 1;
    for (int32 y = rect.top; y <= rect.bottom; y++) {
        const uint32* source = backingStore.Row(y) + rect.left;
        uint32* target = (uint32*)(void*)(framebuffer.pixels + (size_t)y * framebuffer.bytesPerRow) + rect.left;
        if (!reduceColors) {
            memcpy(target, source, (size_t)count * 4);
            continue;
        }
        for (int32 i = 0; i < count; i++)
            target[i] = reduce(source[i]);
    }
}

void DisplayServer::PresentNow(Record* record, const Surface& backingStore, const BRegion& dirty) {
    Framebuffer framebuffer;
    if (fBackend->GetFramebuffer(record->handle, &framebuffer) != B_OK || backingStore.bits == nullptr)
        return;
    // A framebuffer that moved or changed size holds nothing yet: fill all of it.
    bool fresh = framebuffer.pixels != record->lastPixels || framebuffer.width != record->lastWidth
        || framebuffer.height != record->lastHeight;
    record->lastPixels = framebuffer.pixels;
    record->lastWidth = framebuffer.width;
    record->lastHeight = framebuffer.height;
    if (fresh)
        record->band.drawn = false;
    clipping_rect limit = {0, 0, std::min(framebuffer.width, backingStore.width) - 1,
                           std::min(framebuffer.height, backingStore.height) - 1};
    BRegion area;
    if (fresh)
        area.Set(limit);
    else {
        area = dirty;
        area.IntersectWith(limit);
    }
    std::vector<clipping_rect> updated;
    if (record->band.drawn)
        ToggleBand(record, framebuffer, &updated);
    for (int32 i = 0; i < area.CountRects(); i++) {
        clipping_rect rect = area.RectAtInt(i);
        CopyToFramebuffer(backingStore, framebuffer, rect);
        updated.push_back(rect);
    }
    if (record->band.active)
        ToggleBand(record, framebuffer, &updated);
    if (!updated.empty())
        fBackend->UpdateFramebuffer(record->handle, updated.data(), (int32)updated.size());
}

// The band is the inverted outline of its rectangle; inverting again takes it away,
// so it is drawn and erased the same way. A corner band runs from the kept corner to
// the pointer either way round.
void DisplayServer::ToggleBand(Record* record, const Framebuffer& framebuffer,
                               std::vector<clipping_rect>* updated) {
    Band& band = record->band;
    BRect rect = band.rect;
    BRect normal(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                 std::max(rect.left, rect.right), std::max(rect.top, rect.bottom));
    clipping_rect r = band.drawn ? band.shown : to_clipping_rect(normal);
    band.shown = r;
    band.drawn = !band.drawn;
    if (!is_valid(r))
        return;
    std::vector<clipping_rect> pieces;
    if (r.top == r.bottom || r.left == r.right) {
        pieces.push_back(r);
    } else {
        pieces.push_back({r.left, r.top, r.right, r.top});
        pieces.push_back({r.left, r.bottom, r.right, r.bottom});
        if (r.bottom - r.top > 1) {
            pieces.push_back({r.left, r.top + 1, r.left, r.bottom - 1});
            pieces.push_back({r.right, r.top + 1, r.right, r.bottom - 1});
        }
    }
    clipping_rect limit = {0, 0, framebuffer.width - 1, framebuffer.height - 1};
    for (const clipping_rect& outline : pieces) {
        clipping_rect piece = intersect(outline, limit);
        if (!is_valid(piece))
            continue;
        for (int32 y = piece.top; y <= piece.bottom; y++) {
            uint32* row = (uint32*)(void*)(framebuffer.pixels + (size_t)y * framebuffer.bytesPerRow);
            for (int32 x = piece.left; x <= piece.right; x++)
                row[x] ^= 0x00ffffffu;
        }
        updated->push_back(piece);
    }
}

void DisplayServer::BeginRectTracking(int32 id, BRect rect, uint32 how) {
    Post([=] {
        Record* record = Find(id);
        if (!record)
            return;
        Framebuffer framebuffer;
        std::vector<clipping_rect> updated;
        bool haveFramebuffer = fBackend->GetFramebuffer(record->handle, &framebuffer) == B_OK
            && framebuffer.pixels == record->lastPixels;
        if (record->band.drawn && haveFramebuffer)
            ToggleBand(record, framebuffer, &updated);
        Band& band = record->band;
        band.active = true;
        band.drawn = false;
        band.how = how;
        band.rect = rect;
        BPoint pointer;
        uint32 buttons;
        GetPointer(&pointer, &buttons);
        band.grab = BPoint(pointer.x - record->state.frame.left - rect.left,
                           pointer.y - record->state.frame.top - rect.top);
        if (haveFramebuffer)
            ToggleBand(record, framebuffer, &updated);
        if (!updated.empty())
            fBackend->UpdateFramebuffer(record->handle, updated.data(), (int32)updated.size());
    });
}

void DisplayServer::EndRectTracking(int32 id) {
    Post([=] {
        Record* record = Find(id);
        if (!record || !record->band.active)
            return;
        Framebuffer framebuffer;
        std::vector<clipping_rect> updated;
        if (record->band.drawn && fBackend->GetFramebuffer(record->handle, &framebuffer) == B_OK
            && framebuffer.pixels == record->lastPixels)
            ToggleBand(record, framebuffer, &updated);
        record->band = Band();
        if (!updated.empty())
            fBackend->UpdateFramebuffer(record->handle, updated.data(), (int32)updated.size());
    });
}

void DisplayServer::MoveBand(Record* record, BPoint where) {
    Band& band = record->band;
    BRect next = band.rect;
    if (band.how == B_TRACK_RECT_CORNER) {
        next.right = where.x;
        next.bottom = where.y;
    } else {
        next.OffsetTo(where.x - band.grab.x, where.y - band.grab.y);
    }
    if (next == band.rect)
        return;
    Framebuffer framebuffer;
    if (fBackend->GetFramebuffer(record->handle, &framebuffer) != B_OK || framebuffer.pixels != record->lastPixels) {
        band.rect = next;
        return;
    }
    std::vector<clipping_rect> updated;
    if (band.drawn)
        ToggleBand(record, framebuffer, &updated);
    band.rect = next;
    ToggleBand(record, framebuffer, &updated);
    fBackend->UpdateFramebuffer(record->handle, updated.data(), (int32)updated.size());
}

void DisplayServer::GetPointer(BPoint* screenWhere, uint32* buttons) {
    std::lock_guard<std::mutex> lock(fStateLock);
    if (screenWhere)
        *screenWhere = fPointer;
    if (buttons)
        *buttons = fButtons;
}

void DisplayServer::QueryPointer(BPoint* screenWhere, uint32* buttons) {
    Call([this] {
        int32 x = 0, y = 0;
        if (!fBackend || !fBackend->QueryPointer(&x, &y))
            return;
        std::lock_guard<std::mutex> lock(fStateLock);
        fPointer = BPoint(x, y);
    });
    GetPointer(screenWhere, buttons);
}

bool DisplayServer::PressBeganOnPopup() {
    std::lock_guard<std::mutex> lock(fStateLock);
    return fButtons != 0 && fPressOnPopup;
}

uint32 DisplayServer::Modifiers() {
    std::lock_guard<std::mutex> lock(fStateLock);
    return fModifiers;
}

void DisplayServer::Beep() {
    Post([this] { fBackend->Beep(); });
}

status_t DisplayServer::GetSnapshot(int32 id, WindowSnapshot* snapshot) {
    status_t result = B_BAD_VALUE;
    Call([&] {
        if (Record* record = Find(id)) {
            *snapshot = record->state;
            result = B_OK;
        }
    });
    return result;
}

void DisplayServer::SetListed(int32 id, bool listed) {
    Call([&] {
        if (Record* record = Find(id))
            record->listed = listed;
    });
}

std::vector<int32> DisplayServer::WindowIds() {
    std::vector<int32> ids;
    Call([&] {
        for (auto& entry : fWindows)
            if (entry.second->listed)
                ids.push_back(entry.first);
    });
    return ids;
}

std::vector<DisplayServer::ClientEntry> DisplayServer::Clients() {
    std::vector<ClientEntry> clients;
    for (auto& entry : fWindows)
        clients.push_back(ClientEntry{entry.first, entry.second->client, entry.second->listed});
    return clients;
}

status_t DisplayServer::ReadPixels(int32 id, std::vector<uint32>* pixels, int32* width, int32* height) {
    status_t result = B_BAD_VALUE;
    Call([&] {
        Record* record = Find(id);
        Framebuffer framebuffer;
        if (!record || fBackend->GetFramebuffer(record->handle, &framebuffer) != B_OK)
            return;
        *width = framebuffer.width;
        *height = framebuffer.height;
        pixels->resize((size_t)framebuffer.width * framebuffer.height);
        for (int32 y = 0; y < framebuffer.height; y++) {
            const uint32* row = (const uint32*)(const void*)(framebuffer.pixels + (size_t)y * framebuffer.bytesPerRow);
            for (int32 x = 0; x < framebuffer.width; x++)
                (*pixels)[(size_t)y * framebuffer.width + x] = row[x] | 0xff000000u;
        }
        result = B_OK;
    });
    return result;
}

// --- input ---------------------------------------------------------------

DisplayServer::Record* DisplayServer::TopPopup() {
    return fPopupOrder.empty() ? nullptr : Find(fPopupOrder.back());
}

// Where a pointer event goes: while a pop-up is open, the pop-up under the pointer or
// the top one (so that a click outside a menu reaches the menu, and a menu opened by a
// press follows the drag and the release of that press); else the window holding the
// grab while buttons are down; else the window it happened in.
DisplayServer::Record* DisplayServer::PointerTarget(Record* source, BPoint screenWhere) {
    if (!fPopupOrder.empty()) {
        for (auto id = fPopupOrder.rbegin(); id != fPopupOrder.rend(); ++id) {
            Record* popup = Find(*id);
            if (popup && popup->state.frame.Contains(screenWhere))
                return popup;
        }
        return TopPopup();
    }
    if (fGrabWindow)
        if (Record* grab = Find(fGrabWindow))
            return grab;
    return source;
}

void DisplayServer::PostMouse(Record* target, uint32 what, BPoint screenWhere, int32 clicks) {
    if (!target)
        return;
    BPoint where(screenWhere.x - target->state.frame.left, screenWhere.y - target->state.frame.top);
    uint32 buttons, modifiers;
    {
        std::lock_guard<std::mutex> lock(fStateLock);
        buttons = fButtons;
        modifiers = fModifiers;
    }
    BMessage* message = new BMessage(what);
    message->AddInt64("when", system_time());
    message->AddPoint("where", where);
    message->AddPoint("screen_where", screenWhere);
    message->AddInt32("buttons", (int32)buttons);
    message->AddInt32("modifiers", (int32)modifiers);
    if (what == B_MOUSE_DOWN)
        message->AddInt32("clicks", clicks);
    Deliver(target, message);
}

void DisplayServer::MouseMoved(uint32 window, int32 x, int32 y) {
    Record* source = FindByHandle(window);
    if (!source)
        return;
    BPoint screenWhere(source->state.frame.left + x, source->state.frame.top + y);
    {
        std::lock_guard<std::mutex> lock(fStateLock);
        fPointer = screenWhere;
    }
    Record* target = PointerTarget(source, screenWhere);
    if (target && target->band.active)
        MoveBand(target, BPoint(screenWhere.x - target->state.frame.left, screenWhere.y - target->state.frame.top));
    PostMouse(target, B_MOUSE_MOVED, screenWhere, 0);
}

void DisplayServer::MouseButton(uint32 window, int32 x, int32 y, uint32 button, bool down, int32 clicks) {
    Record* source = FindByHandle(window);
    if (!source)
        return;
    BPoint screenWhere(source->state.frame.left + x, source->state.frame.top + y);
    Record* target = PointerTarget(source, screenWhere);
    uint32 buttons;
    {
        std::lock_guard<std::mutex> lock(fStateLock);
        if (down && fButtons == 0)
            fPressOnPopup = target && target->state.kind == WindowKind::Popup;
        fPointer = screenWhere;
        fButtons = down ? (fButtons | button) : (fButtons & ~button);
        buttons = fButtons;
        if (buttons == 0)
            fPressOnPopup = false;
    }
    Record* grab = fGrabWindow ? Find(fGrabWindow) : nullptr;
    if (down && target && fGrabWindow == 0)
        fGrabWindow = target->id;
    if (buttons == 0)
        fGrabWindow = 0;
    PostMouse(target, down ? B_MOUSE_DOWN : B_MOUSE_UP, screenWhere, clicks);
    // A press whose release a pop-up took (a menu opened by it) ends in its own
    // window too, which would otherwise wait for that release.
    if (!down && buttons == 0 && grab && grab != target)
        PostMouse(grab, B_MOUSE_UP, screenWhere, clicks);
}

void DisplayServer::MouseWheel(uint32 window, float dx, float dy) {
    Record* source = FindByHandle(window);
    if (!source)
        return;
    BPoint screenWhere;
    GetPointer(&screenWhere, nullptr);
    Record* target = PointerTarget(source, screenWhere);
    if (!target)
        return;
    BMessage* message = new BMessage(B_MOUSE_WHEEL_CHANGED);
    message->AddInt64("when", system_time());
    message->AddFloat("be:wheel_delta_x", dx);
    message->AddFloat("be:wheel_delta_y", dy);
    message->AddPoint("where", BPoint(screenWhere.x - target->state.frame.left, screenWhere.y - target->state.frame.top));
    Deliver(target, message);
}

void DisplayServer::Key(uint32 window, const KeyEvent& event) {
    ModifiersChanged(event.modifiers);
    // The screen-depth chord belongs to the display, like a screen preference. (Not
    // Ctrl+Alt+F8: the X server keeps that for switching consoles.)
    bool chord = (event.modifiers & B_COMMAND_KEY) && (event.modifiers & B_OPTION_KEY)
        && event.rawChar == '8';
    if (chord) {
        if (event.down && !event.repeat)
            SwitchScreenSpace(ScreenSpace() == B_CMAP8 ? B_RGB32 : B_CMAP8);
        return;
    }
    Record* target = TopPopup();
    if (!target)
        target = FindByHandle(window);
    if (!target)
        target = Find(fFocusWindow);
    if (!target)
        return;
    BMessage* message = new BMessage(event.down ? B_KEY_DOWN : B_KEY_UP);
    message->AddInt64("when", system_time());
    message->AddInt32("modifiers", (int32)event.modifiers);
    message->AddInt32("key", event.key);
    message->AddInt32("raw_char", event.rawChar);
    message->AddString("bytes", event.bytes.c_str());
    for (char byte : event.bytes)
        message->AddInt8("byte", (int8)byte);
    if (event.repeat)
        message->AddInt32("be:key_repeat", 1);
    Deliver(target, message);
}

void DisplayServer::ModifiersChanged(uint32 modifiers) {
    std::lock_guard<std::mutex> lock(fStateLock);
    fModifiers = modifiers;
}

void DisplayServer::CloseRequested(uint32 window) {
    Record* record = FindByHandle(window);
    if (!record)
        return;
    BMessage* message = new BMessage(B_QUIT_REQUESTED);
    message->AddInt64("when", system_time());
    message->AddBool("be:close_box", true);
    Deliver(record, message);
}

void DisplayServer::WindowMoved(uint32 window, int32 x, int32 y) {
    Record* record = FindByHandle(window);
    if (!record || (x == record->requestedX && y == record->requestedY))
        return;
    record->requestedX = x;
    record->requestedY = y;
    record->state.frame.OffsetTo(x, y);
    BMessage* message = new BMessage(B_WINDOW_MOVED);
    message->AddInt64("when", system_time());
    message->AddPoint("where", BPoint(x, y));
    Deliver(record, message);
}

void DisplayServer::WindowResized(uint32 window, int32 width, int32 height) {
    Record* record = FindByHandle(window);
    if (!record || (width == record->requestedWidth && height == record->requestedHeight))
        return;
    record->requestedWidth = width;
    record->requestedHeight = height;
    record->state.frame.right = record->state.frame.left + width - 1;
    record->state.frame.bottom = record->state.frame.top + height - 1;
    BMessage* message = new BMessage(B_WINDOW_RESIZED);
    message->AddInt64("when", system_time());
    message->AddFloat("width", width - 1);
    message->AddFloat("height", height - 1);
    Deliver(record, message);
}

void DisplayServer::FocusChanged(uint32 window, bool focused) {
    Record* record = FindByHandle(window);
    if (!record)
        return;
    if (focused) {
        fFocusWindow = record->id;
        fPendingFocus = 0;  // the window manager has chosen
        // Focused by the user (a click), it came to the front, where focus raises.
        if (record->state.visible && record->state.kind == WindowKind::Normal && fBackend->FocusRaises(window))
            BringToFront(record->id);
    } else if (fFocusWindow == record->id) {
        fFocusWindow = 0;
    }
    BMessage* message = new BMessage(B_WINDOW_ACTIVATED);
    message->AddInt64("when", system_time());
    message->AddBool("active", focused);
    Deliver(record, message);
}

void DisplayServer::WindowExposed(uint32 window) {
    Record* record = FindByHandle(window);
    if (record)
        Deliver(record, new BMessage(kMessagePresentAll));
}

void DisplayServer::WindowPlaced(uint32 window, int32 x, int32 y, const FrameExtents& extents) {
    Record* record = FindByHandle(window);
    if (!record)
        return;
    WindowMoved(window, x, y);
    record->state.extents = extents;
    BMessage* message = new BMessage(kMessageWindowPlaced);
    message->AddInt32("left", extents.left);
    message->AddInt32("top", extents.top);
    message->AddInt32("right", extents.right);
    message->AddInt32("bottom", extents.bottom);
    Deliver(record, message);
}

void DisplayServer::FilesDropped(uint32 window, const std::vector<std::string>& paths) {
    Record* record = FindByHandle(window);
    if (!record || paths.empty())
        return;
    BMessage* message = new BMessage(B_SIMPLE_DATA);
    for (const std::string& path : paths) {
        entry_ref ref;
        if (get_ref_for_path(path.c_str(), &ref) == B_OK)
            message->AddRef("refs", &ref);
    }
    BPoint pointer;
    GetPointer(&pointer, nullptr);
    message->AddPoint("_drop_point_", pointer);
    Deliver(record, message);
}

}  // namespace kit
