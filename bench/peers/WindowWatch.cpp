/*
 * Launches a viewer, watches its window through X events and pixels read back, and times when the
 * picture is up. WatchViewer builds a Watcher before the launch, so that the map event of the
 * viewer's window cannot be missed. In its loop Drain takes in the queued events, a change on the
 * screen leads to Shown comparing pixels with the reference rows, and the title is followed until
 * it changes or the wait for it runs out. Memory is read while the viewer is still alive, since
 * End then stops and reaps it. An empty reference gives a failed result without a launch.
 */
#include "WindowWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// JPEG decoders differ a little in their upsampling and rounding.
const int kTolerance = 12;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Xlib's default handler ends the process on a protocol error. The viewer's window can vanish
// between an event and the request about it, so errors are dropped here and callers go by what the
// Xlib calls return.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// Returns the child's pid to the caller at once; the program is looked up in PATH by argv[0].
// Entries of extraEnv have the form NAME=value and replace inherited ones of the same name.
pid_t Launch(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv)
{
    pid_t child = fork();
    if (child != 0)
        return child;
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    // putenv keeps the pointer it is given, so each entry gets a copy that is not freed.
    for (const std::string& entry : extraEnv)
        putenv(strdup(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp failed. _exit skips the exit handlers and stdio buffers inherited
    // from the parent, which would otherwise run or be written twice.
    _exit(127);
}

// Gives the viewer 200 tries of 10 ms, about two seconds, to leave on SIGTERM before it is killed.
// Both ways out collect the exit status, so no zombie stays behind.
void End(pid_t child)
{
    kill(child, SIGTERM);
    for (int i = 0; i < 200; i++) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// The kernel gives VmHWM in kB: 2048 becomes 2097152 bytes. The result is NaN when the process is
// gone or the line is absent, so call it before End.
double PeakResidentBytes(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof(path), "/proc/%d/status", (int)pid);
    FILE* status = fopen(path, "r");
    if (status == nullptr)
        return NAN;
    char line[256];
    double bytes = NAN;
    while (fgets(line, sizeof(line), status) != nullptr) {
        long kib;
        if (sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            bytes = (double)kib * 1024;
    }
    fclose(status);
    return bytes;
}

struct Rgb {
    int red, green, blue;
};

Rgb PixelAt(XImage* image, int x, int y)
{
    unsigned long pixel = XGetPixel(image, x, y);
    // Shifts by the mask's trailing zeros: with mask 0xff0000, pixel 0x123456 gives 0x12, or 18.
    auto channel = [&](unsigned long mask) { return (int)((pixel & mask) >> __builtin_ctzl(mask)); };
    return {channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
}

// The tolerance is inclusive and holds for each channel alone: 100 against 112 matches, against
// 113 does not.
bool Near(const Rgb& a, const unsigned char* b)
{
    return abs(a.red - b[0]) <= kTolerance && abs(a.green - b[1]) <= kTolerance && abs(a.blue - b[2]) <= kTolerance;
}

// Nineteen in twenty of the top rows' pixels match, so that a row still arriving
// does not count.
bool TopRowsMatch(XImage* image, const ReferenceRows& reference)
{
    int width = std::min(image->width, reference.width), rows = std::min(image->height, reference.rows);
    // Turns away a window narrower than both limits, where a few matching pixels would prove
    // little. For a reference 4000 wide the limits are 500 and 64, so a window 100 wide is still
    // compared.
    if (width < reference.width / 8 && width < 64)
        return false;
    long matched = 0;
    for (int y = 0; y < rows; y++) {
        for (int x = 0; x < width; x++)
            matched += Near(PixelAt(image, x, y), &reference.rgb[((size_t)y * reference.width + x) * 3]) ? 1 : 0;
    }
    // Multiplied out to stay in integers: of 10000 pixels compared, 9500 must match.
    return matched * 20 >= (long)width * rows * 19;
}

// Compares with the reference's first pixel alone, so it suits a picture of one colour. Every
// second pixel both ways is a quarter of them, hence the factor 4: a reference of 800 x 600 needs
// 432000 pixels covered, which is 108000 samples.
bool AreaMatches(XImage* image, const ReferenceRows& reference)
{
    long covered = 0;
    for (int y = 0; y < image->height; y += 2) {
        for (int x = 0; x < image->width; x += 2)
            covered += Near(PixelAt(image, x, y), reference.rgb.data()) ? 1 : 0;
    }
    return covered * 4 >= (long)reference.width * reference.rows * 9 / 10;
}

// A tenth of the window differs from its corner: a picture, not a background.
bool AnyPicture(XImage* image)
{
    Rgb corner = PixelAt(image, 0, 0);
    long differing = 0, sampled = 0;
    for (int y = 0; y < image->height; y += 4) {
        for (int x = 0; x < image->width; x += 4) {
            Rgb p = PixelAt(image, x, y);
            differing += (p.red != corner.red || p.green != corner.green || p.blue != corner.blue) ? 1 : 0;
            sampled++;
        }
    }
    return sampled > 0 && differing * 10 >= sampled;
}

// Follows one viewer: the first mapped window that is not override-redirect (as menus and tooltips
// are) is adopted, and later ones are ignored. The display must stay open for as long as this
// object lives.
class Watcher {
public:
    Watcher(Display* display, const ReferenceRows& reference, ShownTest test)
        : display(display), reference(reference), test(test), root(DefaultRootWindow(display))
    {
        XSelectInput(display, root, SubstructureNotifyMask);
        int error;
        XDamageQueryExtension(display, &damageEvent, &error);
        // This report level sends one event when the damage goes from empty to non-empty, then
        // nothing until Drain subtracts it.
        damage = XDamageCreate(display, root, XDamageReportNonEmpty);
        nameAtom = XInternAtom(display, "_NET_WM_NAME", False);
        // Makes the server act on the requests above before the viewer is launched.
        XSync(display, False);
    }

    ~Watcher()
    {
        XDamageDestroy(display, damage);
        XSelectInput(display, root, NoEventMask);
        if (window != 0)
            XSelectInput(display, window, NoEventMask);
        XSync(display, True);
    }

    // Reads every event there is; true when something changed on the screen.
    bool Drain()
    {
        bool damaged = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + XDamageNotify)
                damaged = true;
            else if (event.type == MapNotify && window == 0 && !event.xmap.override_redirect)
                Adopt(event.xmap.window);
            else if (event.type == PropertyNotify && event.xproperty.window == window)
                titleChanged = titleChanged || Title() != firstTitle;
        }
        // Empties the damage so that the next drawing is reported. As this comes before Shown
        // reads the pixels, anything drawn during that read raises a new event.
        if (damaged)
            XDamageSubtract(display, damage, None, None);
        return damaged;
    }

    bool Shown()
    {
        if (window == 0)
            return false;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
            return false;
        int width = attributes.width, height = attributes.height;
        // Only the rows to be compared are fetched, which keeps the read short; the other tests
        // need the whole window.
        if (test == ShownTest::TopRowsMatch) {
            width = std::min(width, reference.width);
            height = std::min(height, reference.rows);
        }
        XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        bool shown = test == ShownTest::TopRowsMatch  ? TopRowsMatch(image, reference)
                     : test == ShownTest::AreaMatches ? AreaMatches(image, reference)
                                                      : AnyPicture(image);
        XDestroyImage(image);
        return shown;
    }

    bool TitleChanged() const { return titleChanged; }
    int Connection() const { return ConnectionNumber(display); }

private:
    void Adopt(Window mapped)
    {
        window = mapped;
        // Selected before the title is read, so a change after that reading is sure to send an
        // event.
        XSelectInput(display, window, PropertyChangeMask);
        firstTitle = Title();
    }

    std::string Title()
    {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(display, window, nameAtom, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                               &after, &data)
                == Success
            && data != nullptr)
            title.assign((const char*)data, count);
        if (data != nullptr)
            XFree(data);
        return title;
    }

    Display* display;
    // Held by reference: the caller's rows must outlive the watcher.
    const ReferenceRows& reference;
    ShownTest test;
    Window root;
    Window window = 0;
    Damage damage = 0;
    int damageEvent = 0;
    Atom nameAtom;
    std::string firstTitle;
    // Stays true once set, even if the first title comes back.
    bool titleChanged = false;
};

// Returns early when the server sends something. The time limit lets the caller's loop notice an
// exited viewer or a passed deadline on a quiet screen.
void WaitForEvents(int connection, double seconds)
{
    pollfd watched = {connection, POLLIN, 0};
    poll(&watched, 1, std::max(1, (int)(seconds * 1000)));
}

}  // namespace

ReferenceRows DecodeFirstRows(const std::string& jpegPath, int rows)
{
    ReferenceRows reference;
    FILE* file = fopen(jpegPath.c_str(), "rb");
    if (file == nullptr)
        return reference;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Asks for three bytes a pixel, which the buffer size and the comparisons count on, for
    // greyscale files too.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    reference.width = (int)info.output_width;
    reference.rows = std::min(rows, (int)info.output_height);
    reference.rgb.resize((size_t)reference.width * reference.rows * 3);
    // output_scanline advances with each row read, so it serves as both loop counter and row
    // index.
    while ((int)info.output_scanline < reference.rows) {
        JSAMPROW row = &reference.rgb[(size_t)info.output_scanline * reference.width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    // Decoding stops before the last row as a rule, and jpeg_finish_decompress treats that as an
    // error; aborting does not.
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    fclose(file);
    return reference;
}

WatchResult WatchViewer(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                        const ReferenceRows& reference, ShownTest test, double timeout, double titleWait, double settle)
{
    WatchResult result;
    result.loaded = NAN;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || reference.rgb.empty())
        return result;
    XSetErrorHandler(IgnoreXError);
    {
        // The inner scope makes the destructor run before XCloseDisplay, whose connection it still
        // uses.
        Watcher watcher(display, reference, test);
        auto start = Clock::now();
        pid_t child = Launch(argv, extraEnv);
        while (SecondsSince(start) < timeout && waitpid(child, nullptr, WNOHANG) != child) {
            // Drain runs on every turn, also once the picture is shown, because it tracks the
            // title. The costly pixel read happens only after a change and until the first
            // success.
            if (watcher.Drain() && !result.ok && watcher.Shown()) {
                result.ok = true;
                result.firstShown = SecondsSince(start);
            }
            // A title that changed before the picture was seen is counted here too, so loaded is
            // never earlier than firstShown.
            if (result.ok && watcher.TitleChanged() && std::isnan(result.loaded))
                result.loaded = SecondsSince(start);
            // With firstShown at 0.8 s and titleWait of 2 s, the loop ends at 2.8 s, or as soon as
            // the title changes.
            bool waitingForTitle = std::isnan(result.loaded) && SecondsSince(start) < result.firstShown + titleWait;
            if (result.ok && !waitingForTitle)
                break;
            WaitForEvents(watcher.Connection(), 0.05);
        }
        if (result.ok) {
            usleep((useconds_t)(settle * 1e6));
            result.peakBytes = PeakResidentBytes(child);
        }
        End(child);
    }
    XCloseDisplay(display);
    // Let the server forget the window before the next launch.
    usleep(200000);
    return result;
}

bool XDisplayAvailable()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}
