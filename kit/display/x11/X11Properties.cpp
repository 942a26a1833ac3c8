#include "X11Properties.h"

#include <X11/Xatom.h>

#include "ValidUTF8.h"
#include "X11Atoms.h"

namespace kit {

namespace {

// The text in Latin-1 when every character of it has a Latin-1 byte.
bool ToLatin1(const std::string& utf8, std::string* latin1)
{
    latin1->clear();
    for (size_t at = 0; at < utf8.size();) {
        unsigned char lead = (unsigned char)utf8[at];
        if (lead < 0x80) {
            *latin1 += (char)lead;
            at++;
        } else if ((lead == 0xC2 || lead == 0xC3) && at + 1 < utf8.size()) {
            *latin1 += (char)(((lead & 0x03) << 6) | ((unsigned char)utf8[at + 1] & 0x3F));
            at += 2;
        } else {
            return false;
        }
    }
    return true;
}

void SetText(Display* display, Window window, Atom property, Atom type, const std::string& text)
{
    XChangeProperty(display, window, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), (int)text.size());
}

// The Motif hints that window managers read for the functions a frame offers.
struct MotifHints {
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};
const unsigned long kMotifHintsFunctions = 1;
const unsigned long kMotifFunctionResize = 2, kMotifFunctionMove = 4, kMotifFunctionMinimize = 8,
                    kMotifFunctionMaximize = 16, kMotifFunctionClose = 32;

int ReadLongs(Display* display, Window window, Atom property, Atom wanted, long* values, int count)
{
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, count, False, wanted, &type, &format, &items, &after, &data)
            != Success
        || data == nullptr)
        return 0;
    int read = 0;
    if (type == wanted && format == 32) {
        const long* longs = reinterpret_cast<const long*>(data);
        for (; read < count && (unsigned long)read < items; read++)
            values[read] = longs[read];
    }
    XFree(data);
    return read;
}

}  // namespace

void x11_set_title(Display* display, Window window, const std::string& title)
{
    if (!is_valid_utf8(title))
        return;
    const X11Atoms& atoms = X11Atoms::Of(display);
    SetText(display, window, atoms.netWmName, atoms.utf8String, title);
    std::string latin1;
    if (ToLatin1(title, &latin1))
        SetText(display, window, XA_WM_NAME, XA_STRING, latin1);
    else
        SetText(display, window, XA_WM_NAME, atoms.utf8String, title);
}

void x11_set_role(Display* display, Window window, const X11WindowRole& role)
{
    const X11Atoms& atoms = X11Atoms::Of(display);
    if (role.parent != 0) {
        long owner = (long)role.parent;
        XChangeProperty(display, window, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&owner), 1);
    } else {
        XDeleteProperty(display, window, XA_WM_TRANSIENT_FOR);
    }
    if (role.dialog) {
        long type = (long)atoms.netWmWindowTypeDialog;
        XChangeProperty(display, window, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&type), 1);
    }
    MotifHints hints = {};
    hints.flags = kMotifHintsFunctions;
    hints.functions = kMotifFunctionMove | (role.resizable ? kMotifFunctionResize : 0)
                      | (role.minimizable ? kMotifFunctionMinimize : 0) | (role.zoomable ? kMotifFunctionMaximize : 0)
                      | (role.closable ? kMotifFunctionClose : 0);
    XChangeProperty(display, window, atoms.motifWmHints, atoms.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&hints), 5);
}

int x11_read_cardinals(Display* display, Window window, Atom property, long* values, int count)
{
    return ReadLongs(display, window, property, XA_CARDINAL, values, count);
}

int x11_read_windows(Display* display, Window window, Atom property, long* values, int count)
{
    return ReadLongs(display, window, property, XA_WINDOW, values, count);
}

bool x11_read_text(Display* display, Window window, Atom property, std::string* text)
{
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &items, &after,
                           &data)
            != Success
        || data == nullptr)
        return false;
    bool read = format == 8;
    if (read)
        text->assign(reinterpret_cast<const char*>(data), items);
    XFree(data);
    return read;
}

std::vector<Atom> x11_drag_types(Display* display, const XClientMessageEvent& enter)
{
    std::vector<Atom> types;
    if ((enter.data.l[1] & 1) == 0) {
        for (int i = 2; i < 5; i++) {
            if (enter.data.l[i] != None)
                types.push_back((Atom)enter.data.l[i]);
        }
        return types;
    }
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    Atom typeList = XInternAtom(display, "XdndTypeList", False);
    if (XGetWindowProperty(display, (Window)enter.data.l[0], typeList, 0, 1024, False, XA_ATOM, &type, &format, &items,
                           &after, &data)
            == Success
        && data != nullptr) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        types.assign(atoms, atoms + items);
    }
    if (data)
        XFree(data);
    return types;
}

void x11_send_drop_reply(Display* display, Window source, Window target, Atom type, long accepted, Atom action)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = source;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)target;
    event.xclient.data.l[1] = accepted;
    event.xclient.data.l[4] = (long)action;
    if (type == X11Atoms::Of(display).xdndFinished)
        event.xclient.data.l[2] = (long)action;
    XSendEvent(display, source, False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace kit
