/*
 * Works as a one-shot timer: each move shows the pointer and restarts the rest time, and Tick
 * hides it once that time has run out.
 */
#include "PointerHider.h"

namespace kit {

void PointerHider::PointerMoved(bool overFullScreen, bigtime_t now)
{
    Show();
    fArmed = overFullScreen;
    fDue = now + kRestTime;
}

bigtime_t PointerHider::Tick(bigtime_t now)
{
    if (!fArmed)
        return B_INFINITE_TIMEOUT;
    if (now < fDue)
        return fDue - now;
    // Disarmed, so later ticks have nothing due until a move arms it again.
    fArmed = false;
    fHidden = true;
    fBackend.SetPointerVisible(false);
    return B_INFINITE_TIMEOUT;
}

void PointerHider::Show()
{
    if (!fHidden)
        return;
    fHidden = false;
    fBackend.SetPointerVisible(true);
}

}  // namespace kit
