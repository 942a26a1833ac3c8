// Moving a file or folder to the desktop's trash, as the file manager does: the
// freedesktop.org Trash, through GLib. The file lands in the trash of its own file
// system (the user's trash under $XDG_DATA_HOME/Trash when it is on the same one),
// with a .trashinfo beside it that remembers where it came from, so the file
// manager can put it back. Nothing is ever unlinked: where GLib cannot trash the
// file (a system-internal mount, a file system without a trash folder, no right to
// write the folder), the file stays where it is and the call says why.
//
// Blocking file system work; safe to call from any thread.
#pragma once

#include <string>

#include "SupportDefs.h"

// B_OK once the file is in the trash. Otherwise B_ENTRY_NOT_FOUND, B_PERMISSION_DENIED,
// B_UNSUPPORTED (this file system has no trash) or B_ERROR; when reason is given it
// gets GLib's explanation, a sentence for a person.
status_t move_to_trash(const char* path, std::string* reason = nullptr);
