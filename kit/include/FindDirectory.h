// find_directory: where the user's and the system's standard folders are on this
// Linux system. The user's folders follow the XDG base directory rules (a variable
// that is unset, empty or not an absolute path falls back to its default under the
// home folder, which is $HOME or, without it, the password database's entry).
// With createIt, a missing folder is made (mode 0700 for the user's own folders).
#pragma once

#include "SupportDefs.h"

class BPath;

enum directory_which {
    B_USER_DIRECTORY = 3000,         // the home folder
    B_USER_SETTINGS_DIRECTORY,       // $XDG_CONFIG_HOME, else ~/.config
    B_USER_CONFIG_DIRECTORY,         // the same folder
    B_USER_DATA_DIRECTORY,           // $XDG_DATA_HOME, else ~/.local/share
    B_USER_CACHE_DIRECTORY,          // $XDG_CACHE_HOME, else ~/.cache
    B_SYSTEM_TEMP_DIRECTORY = 1100,  // $TMPDIR when absolute, else /tmp
};

status_t find_directory(directory_which which, BPath* path, bool createIt = false);
// The same into a caller's buffer of length bytes; volume is not used (one tree on Linux).
status_t find_directory(directory_which which, dev_t volume, bool createIt, char* path, int32 length);
