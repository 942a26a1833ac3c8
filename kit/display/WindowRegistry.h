// WindowRegistry: the display server's windows by id, what it asked of the backend
// for each, and the messages it posts to them. Every operation runs on the server's
// thread (and checks it); a window's id is never given out again.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ServerWindow.h"
#include "ThreadAffinity.h"

class BMessage;

namespace kit {

class WindowRegistry {
public:
    WindowRegistry(const ThreadAffinity& thread, DisplayBackend& backend);

    // Records the window under `id`; nothing is asked of the backend yet.
    void Create(int32 id, DisplayClient* client, const ServerWindowSettings& settings);
    // Has the backend make the real window, once, at the frame, title and limits the
    // window has now (when it first presents or is shown): a window sized to its
    // contents before it is shown is made at that size. False when the backend
    // cannot make it.
    bool Realize(ServerWindow* window);
    // Forgets the window once the backend has destroyed it.
    void Erase(int32 id);
    // `caller` is who is named when the thread is wrong.
    ServerWindow* Find(int32 id, const char* caller = __builtin_FUNCTION());
    ServerWindow* FindByHandle(uint32 handle, const char* caller = __builtin_FUNCTION());

    void Move(int32 id, BPoint leftTop);
    void Resize(int32 id, float width, float height);  // frame units: pixels - 1
    void SetTitle(int32 id, const std::string& title);
    void SetTitleFitsFrame(int32 id, bool fits);
    void SetParent(int32 id, int32 parentId);
    void SetSizeLimits(int32 id, float minWidth, float maxWidth, float minHeight, float maxHeight);
    void SetWorkspaces(int32 id, uint32 workspaces);
    // While full screen the window has no size limits; they return when it leaves.
    void SetFullScreen(int32 id, bool fullScreen);
    // Tells the backend how the window manager is to treat the window about to be shown.
    void ApplyRole(ServerWindow* window);

    // Changes the window manager made, as the backend reports them.
    void UserMoved(uint32 handle, int32 x, int32 y);
    void UserResized(uint32 handle, int32 width, int32 height);
    void Placed(uint32 handle, int32 x, int32 y, const FrameExtents& extents);
    void CloseRequested(uint32 handle);
    void Exposed(uint32 handle);

    void Deliver(ServerWindow* window, std::unique_ptr<BMessage> message);
    // A copy of `message` to every window, listed or not.
    void Broadcast(const BMessage& message);

    status_t GetSnapshot(int32 id, WindowSnapshot* snapshot);
    void SetListed(int32 id, bool listed);
    std::vector<int32> ListedIds();
    struct ClientEntry {
        int32 id;
        DisplayClient* client;
        bool listed;
    };
    std::vector<ClientEntry> Clients();

private:
    void ApplySizeLimits(ServerWindow* window);

    void UpdateManagerTitle(ServerWindow* window);

    const ThreadAffinity& fThread;
    DisplayBackend& fBackend;
    std::map<int32, std::unique_ptr<ServerWindow>> fWindows;
    int32 fNextId = 1;
};

// A size in frame units (pixels - 1) as whole pixels, at least one.
int32 pixels_of(float frameUnits);

}  // namespace kit
