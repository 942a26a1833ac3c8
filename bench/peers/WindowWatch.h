// A viewer watched in a real window, as a user sees it: the program is launched
// unchanged on the X server of DISPLAY, its top-level window found as it is mapped,
// and the screen watched through the DAMAGE extension. After each change the rows
// the job checks are read back (XGetImage) and compared with the reference decode
// of the picture's first rows. Times are seconds from fork.
#pragma once

#include <string>
#include <vector>

// The picture's first rows as libjpeg decodes them: the reference the window is
// held to. Empty when the file cannot be read.
struct ReferenceRows {
    int width = 0;
    int rows = 0;
    std::vector<unsigned char> rgb;  // rows × width × 3
};
ReferenceRows DecodeFirstRows(const std::string& jpegPath, int rows);

enum class ShownTest {
    TopRowsMatch,  // the window's top-left rows are the reference's (a 1:1 view)
    AreaMatches,   // nine tenths of the reference's area shows its colours anywhere in the window (flat pictures)
    AnyPicture     // the window holds more than one colour (a viewer that scales)
};

struct WatchResult {
    bool ok = false;
    double firstShown = 0;  // the test first passed
    double loaded = 0;      // the window's title first changed after it was shown (NaN if never)
    double peakBytes = 0;   // the viewer's peak resident size (VmHWM) once shown and settled
};

// Runs argv with extraEnv added; waits for the test to pass, then up to
// `titleWait` seconds more for the title to change, then `settle` seconds, then
// ends the viewer.
WatchResult WatchViewer(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                        const ReferenceRows& reference, ShownTest test, double timeout, double titleWait,
                        double settle);

// Whether an X display can be opened (DISPLAY is set and answers).
bool XDisplayAvailable();
