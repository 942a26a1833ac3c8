// PanelFolderMemory: the folder where the program's open and save panels were last
// used (a file opened, a file saved), kept across runs so that a panel the program
// makes without naming a folder starts there, as it does in the desktop's own
// programs. It lives in the file "panel-folder" of the program's state folder,
// $XDG_STATE_HOME/<program>/ (else ~/.local/state/<program>/), <program> being the
// executable's name; the file holds the folder's absolute path on one line.
//
// With nothing remembered yet, or a remembered folder that has gone, a panel starts
// in the current folder, unless that is the root (as it is for a program the
// desktop started), and then in the home folder.
//
// Called on panel windows' threads; every call reads or writes the file anew, so
// what one panel remembers is what the next one finds. Writing replaces the file
// whole (a new file renamed over it), so a reader never sees half a path; a state
// folder that cannot be written leaves the panels as they would be without it.
#pragma once

#include <string>

#include "Entry.h"

namespace kit {

class PanelFolderMemory {
public:
    static std::string StateFile();
    // The folder a panel starts in; false when not even the home folder is there.
    static bool StartFolder(entry_ref* folder);
    // The folder remembered, when there is one and it is still a folder.
    static bool Remembered(entry_ref* folder);
    static void Remember(const entry_ref& folder);

private:
    static std::string ProgramName();
};

}  // namespace kit
