/*
 * Interns a fixed table of atom names in one XInternAtoms call and writes the results straight
 * over the members of X11Atoms, so the table and the struct must keep the same order and length.
 */
#include "X11Atoms.h"

#include <mutex>

namespace kit {

namespace {

// In the order of X11Atoms' members.
const char* const kNames[] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TAKE_FOCUS",
    "_NET_WM_PING",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_USER_TIME",
    "_NET_WM_STATE",
    "_NET_FRAME_EXTENTS",
    "_NET_WORKAREA",
    "_NET_ACTIVE_WINDOW",
    "_NET_SUPPORTING_WM_CHECK",
    "_MOTIF_WM_HINTS",
    "UTF8_STRING",
    "CLIPBOARD",
    "TARGETS",
    "VISTREL_SELECTION",
    "XdndAware",
    "XdndEnter",
    "XdndPosition",
    "XdndStatus",
    "XdndLeave",
    "XdndDrop",
    "XdndFinished",
    "XdndSelection",
    "XdndActionCopy",
    "text/uri-list",
    "COMPOUND_TEXT",
    "_NET_WM_STATE_FULLSCREEN",
};

constexpr int kCount = sizeof(kNames) / sizeof(kNames[0]);
// Catches a name added without its member, or the reverse; two swapped names would still compile
// and give wrong atoms.
static_assert(sizeof(X11Atoms) == kCount * sizeof(Atom), "one name for each atom");

}  // namespace

const X11Atoms& X11Atoms::Of(Display* display)
{
    // One connection per process uses these; a second display gets its own set.
    static std::mutex lock;
    static Display* known = nullptr;
    static X11Atoms atoms;
    std::lock_guard<std::mutex> guard(lock);
    // Atoms do not change during a connection, so later calls for it cost no round trip.
    if (known != display) {
        XInternAtoms(display, const_cast<char**>(kNames), kCount, False, reinterpret_cast<Atom*>(&atoms));
        known = display;
    }
    return atoms;
}

}  // namespace kit
