// Start-up on a real X server (Xvfb): a viewer is launched on the small flat-coloured
// JPEG, and the screen is read back every millisecond or so until the picture's
// colour covers nine tenths of its area. Reports that time and the viewer's resident
// memory one second later, when it is idle; then ends the viewer.
#pragma once

#include <string>
#include <vector>

struct StartupResult {
    bool ok = false;
    double seconds = 0;
    double idleBytes = 0;
};

// Whether an X display can be opened (DISPLAY is set and answers).
bool XDisplayAvailable();
StartupResult MeasureStartup(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                             double timeoutSeconds);
