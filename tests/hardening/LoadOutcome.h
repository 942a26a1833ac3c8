// What became of a file opened in an image window, as the user sees it: the load
// alert, or a picture (as far as it came); and the memory the process used on the
// way. Built on the image window tests' support: the headless screen, a (not
// running) application and waits with deadlines.
#pragma once

#include <memory>
#include <string>

#include "Bitmap.h"
#include "SupportDefs.h"

namespace hardening {

struct LoadOutcome {
    bool ended = false;    // the load ended and its window closed or showed, in time
    bool alerted = false;  // the load alert came up (and was dismissed)
    std::string alertText;
    std::unique_ptr<BBitmap> picture;  // a copy of what the window holds, when it loaded
    std::string title;                 // the window's title once loaded
    uint64 peakMemory = 0;             // PeakMemory() when the load had ended, before the copy
};

// Opens `path` in a new image window, as the open panel or the command line would,
// waits until its load has ended, and closes what came up: the alert (as the user
// would, with Enter) or the window. A load that does not end before the deadline is
// stopped with the close box and reported as not ended.
LoadOutcome OpenInWindow(const std::string& path);

// Whether resident memory tells what the program keeps: not under a sanitizer,
// whose shadow memory and quarantine of freed blocks grow it (LeakSanitizer checks
// what is kept there instead).
bool MemoryIsMeasurable();

// The highest resident memory of the process since the last ResetPeakMemory, and
// what it holds now, in bytes (the kernel's VmHWM and VmRSS).
void ResetPeakMemory();
uint64 PeakMemory();
uint64 CurrentMemory();

// The whole file, or its first `length` bytes, written beside the test's other files.
std::string CopyOfFile(const std::string& source, const std::string& name, size_t length = SIZE_MAX);
std::string FileBytes(const std::string& path);

}  // namespace hardening
