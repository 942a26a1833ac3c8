// AnimationTicker: tells the owner of an AnimationPlayer when to call Advance. A
// thread of its own sleeps until the player's next frame is due (or until Wake) and
// then calls `due`, which posts a message to the window; the window's handler
// calls Advance and draws. While the frame that is due is not composited yet, `due`
// comes again every few milliseconds until Advance shows it (Wake, from the
// player's frameReady, makes it come at once). Destroying the ticker stops it
// promptly; it must go before its player.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "SupportDefs.h"

class AnimationClock;
class AnimationPlayer;

class AnimationTicker {
public:
    AnimationTicker(const AnimationPlayer& player, const AnimationClock& clock, std::function<void()> due);
    ~AnimationTicker();

    // The schedule changed: a frame came, or the player was paused, resumed or stepped.
    void Wake();

private:
    void Run();

    const AnimationPlayer& fPlayer;
    const AnimationClock& fClock;
    std::function<void()> fDue;
    std::mutex fLock;
    std::condition_variable fWoken;
    bool fWake = false;
    bool fQuit = false;
    std::thread fThread;
};
