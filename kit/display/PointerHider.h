// PointerHider: hides the pointer while it rests over a full-screen window, as
// picture and video viewers do, and shows it again as soon as it moves or the
// window leaves full screen. It lives on the display server's thread: the router
// tells it of every move, the registry of full-screen changes, and the server's
// loop calls Tick between its waits, waiting no longer than Tick says.
#pragma once

#include "DisplayBackend.h"

namespace kit {

class PointerHider {
public:
    // How long the pointer must rest before it hides.
    static constexpr bigtime_t kRestTime = 2000000;

    explicit PointerHider(DisplayBackend& backend) : fBackend(backend) {}

    // The pointer is now at rest over a full-screen window, or not.
    void PointerMoved(bool overFullScreen, bigtime_t now);
    // Hides the pointer when it has rested long enough; returns how long until it
    // needs to be called again (B_INFINITE_TIMEOUT when nothing is due).
    bigtime_t Tick(bigtime_t now);

private:
    void Show();

    DisplayBackend& fBackend;
    bool fArmed = false;
    bool fHidden = false;
    bigtime_t fDue = 0;
};

}  // namespace kit
