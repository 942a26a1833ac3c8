// The X atoms the desktop backends use, interned for a connection in one round trip
// rather than one each time a property is set or read.
#pragma once

#include <X11/Xlib.h>

namespace kit {

struct X11Atoms {
    Atom wmProtocols, wmDeleteWindow, wmTakeFocus, netWmPing, netWmName, netWmPid, netWmWindowType,
        netWmWindowTypeNormal, netWmWindowTypeDialog, netWmUserTime, netWmState, netFrameExtents, netWorkarea,
        netActiveWindow, netSupportingWmCheck, motifWmHints, utf8String, clipboard, targets, kitSelection, xdndAware,
        xdndEnter, xdndPosition, xdndStatus, xdndLeave, xdndDrop, xdndFinished, xdndSelection, xdndActionCopy,
        textUriList, compoundText, netWmStateFullscreen;

    // Interned on the first call for `display`; the display's connection only.
    static const X11Atoms& Of(Display* display);
};

}  // namespace kit
