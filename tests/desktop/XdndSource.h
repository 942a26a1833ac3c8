// Drops files on an X window the way a file manager does, through the XDND
// protocol (enter, position, drop; the target then asks for the file list as
// text/uri-list and says when it is finished). xdotool cannot drag between
// programs, so the desktop tests play the file manager's part themselves.
#pragma once

#include <string>
#include <vector>

namespace desktop {

// Drops `paths` on the top-level window `target` of the X display `display`, at
// the screen point (x, y). Returns an empty string on success, else what failed.
std::string DropFiles(const std::string& display, unsigned long target, int x, int y,
                      const std::vector<std::string>& paths);

}  // namespace desktop
