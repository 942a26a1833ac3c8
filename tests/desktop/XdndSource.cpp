/*
 * Plays the source side of one XDND drop over a display connection of its own, which is opened and
 * closed within a single DropFiles call. The target's XdndAware property gives the version; a tiny
 * window then takes the XdndSelection, and enter and position messages go out. The target's status
 * reply decides between drop and leave. While waiting for a reply, the code also answers requests
 * for the selection, so the target can fetch the list at either wait. Failures travel back as
 * text, and an empty string means the target reported that it finished.
 */
#include "XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstring>

namespace desktop {

namespace {

const int kXdndVersion = 5;
const int kReplyTimeoutMs = 5000;

// Atom numbers belong to the X server, so they are looked up again for each drop. False makes the
// server create a name that it does not know yet.
struct Atoms {
    explicit Atoms(Display* d)
        : aware(XInternAtom(d, "XdndAware", False)),
          enter(XInternAtom(d, "XdndEnter", False)),
          position(XInternAtom(d, "XdndPosition", False)),
          status(XInternAtom(d, "XdndStatus", False)),
          drop(XInternAtom(d, "XdndDrop", False)),
          finished(XInternAtom(d, "XdndFinished", False)),
          leave(XInternAtom(d, "XdndLeave", False)),
          selection(XInternAtom(d, "XdndSelection", False)),
          actionCopy(XInternAtom(d, "XdndActionCopy", False)),
          uriList(XInternAtom(d, "text/uri-list", False))
    {
    }
    Atom aware, enter, position, status, drop, finished, leave, selection, actionCopy, uriList;
};

std::string UriList(const std::vector<std::string>& paths)
{
    std::string list;
    for (const std::string& path : paths) {
        list += "file://";
        // Unsigned, so that bytes of UTF-8 names stay in the range isalnum accepts and print as
        // two hex digits, 0xC3 as %C3.
        for (unsigned char c : path) {
            if (isalnum(c) || strchr("/-._~", c)) {
                list += char(c);
            } else {
                char escaped[4];
                snprintf(escaped, sizeof(escaped), "%%%02X", c);
                list += escaped;
            }
        }
        list += "\r\n";
    }
    return list;
}

void SendClientMessage(Display* display, Window target, Atom type, const long data[5])
{
    XEvent event;
    memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    // Format 32 means five longs in Xlib's interface, even where a long has 64 bits.
    event.xclient.format = 32;
    for (int i = 0; i < 5; i++)
        event.xclient.data.l[i] = data[i];
    // With an empty event mask the server delivers the event to the client that created the target
    // window.
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// Answers a request for the selection with the file list.
void AnswerSelectionRequest(Display* display, const Atoms& atoms, const XSelectionRequestEvent& request,
                            const std::string& list)
{
    XEvent reply;
    memset(&reply, 0, sizeof(reply));
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None tells the requestor that the conversion was refused. It stays so for any target but
    // text/uri-list, and the requestor still gets its answer.
    reply.xselection.property = None;
    if (request.target == atoms.uriList && request.property != None) {
        // The property has to be written before the notification goes out, since the requestor
        // reads it on being notified.
        XChangeProperty(display, request.requestor, request.property, atoms.uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
        reply.xselection.property = request.property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

// Handles events until a client message of `type` comes (true) or the time is up.
bool AwaitMessage(Display* display, const Atoms& atoms, Atom type, const std::string& list, XEvent* got)
{
    // Each call gets the full five seconds, so a drop can wait twice that long in all.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // The queue is emptied before polling, because events Xlib has already read no longer make
        // the socket readable. Other events are discarded.
        while (XPending(display) > 0) {
            XNextEvent(display, got);
            if (got->type == SelectionRequest)
                AnswerSelectionRequest(display, atoms, got->xselectionrequest, list);
            else if (got->type == ClientMessage && got->xclient.message_type == type)
                return true;
        }
        struct pollfd descriptor = {ConnectionNumber(display), POLLIN, 0};
        // The short wait lets the loop look at the deadline again even when nothing arrives.
        poll(&descriptor, 1, 20);
    }
    return false;
}

std::string Drop(Display* display, Window target, int x, int y, const std::vector<std::string>& paths)
{
    Atoms atoms(display);
    Atom actualType;
    int actualFormat;
    unsigned long count, remaining;
    unsigned char* version = nullptr;
    if (XGetWindowProperty(display, target, atoms.aware, 0, 1, False, XA_ATOM, &actualType, &actualFormat, &count,
                           &remaining, &version)
            != Success
        || version == nullptr || count == 0) {
        if (version != nullptr)
            XFree(version);
        return "the window does not take drops (no XdndAware)";
    }
    // Xlib hands out format 32 properties as an array of longs, hence the cast.
    long targetVersion = *reinterpret_cast<long*>(version);
    XFree(version);
    // Both sides speak the lower version: a target with 4 gets 4, one with 6 gets 5.
    long used = targetVersion < kXdndVersion ? targetVersion : kXdndVersion;

    Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // Ownership comes before the first message, as the target may ask for the list as soon as it
    // hears of the drag.
    XSetSelectionOwner(display, atoms.selection, source, CurrentTime);
    std::string list = UriList(paths);

    // The version sits in the top byte, 5 giving 0x05000000. The clear lowest bit says that the
    // types offered are all in this message.
    long enter[5] = {long(source), used << 24, long(atoms.uriList), 0, 0};
    SendClientMessage(display, target, atoms.enter, enter);
    // The screen point is packed with x in the upper 16 bits: (300, 200) becomes 0x012C00C8.
    long position[5] = {long(source), 0, (long(x) << 16) | long(y), CurrentTime, long(atoms.actionCopy)};
    SendClientMessage(display, target, atoms.position, position);
    XEvent reply;
    std::string failure;
    if (!AwaitMessage(display, atoms, atoms.status, list, &reply)) {
        failure = "no XdndStatus from the window";
    } else if ((reply.xclient.data.l[1] & 1) == 0) {
        long leave[5] = {long(source), 0, 0, 0, 0};
        SendClientMessage(display, target, atoms.leave, leave);
        failure = "the window refused the files";
    } else {
        long drop[5] = {long(source), 0, CurrentTime, 0, 0};
        SendClientMessage(display, target, atoms.drop, drop);
        // The target usually fetches the list during this wait, after the drop message.
        if (!AwaitMessage(display, atoms, atoms.finished, list, &reply))
            failure = "no XdndFinished from the window";
    }
    // Destroying the owner gives up the selection, so it must outlive the wait for the target to
    // finish.
    XDestroyWindow(display, source);
    XFlush(display);
    return failure;
}

}  // namespace

std::string DropFiles(const std::string& displayName, unsigned long target, int x, int y,
                      const std::vector<std::string>& paths)
{
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr)
        return "cannot open the display " + displayName;
    std::string failure = Drop(display, Window(target), x, y, paths);
    XCloseDisplay(display);
    return failure;
}

}  // namespace desktop
