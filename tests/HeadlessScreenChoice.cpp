// Linked into every test executable. The in-process tests draw on the kit's headless
// screen and read its pixels back, so they choose it here, before anything can start
// the display server: neither a desktop session (DISPLAY set) nor the lack of one
// decides for them. Programs a test starts get the environment of the test process
// unless the test sets another (the desktop tests choose "sdl" for theirs).
#include <cstdlib>

namespace {

const bool kHeadlessChosen = [] { return setenv("VISTREL_DISPLAY", "headless", 1) == 0; }();

}  // namespace
