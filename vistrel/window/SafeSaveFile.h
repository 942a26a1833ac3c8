// SafeSaveFile: the file that Save As writes, made so that saving never costs the
// user a file that was there before, and never leaves one behind that nobody asked for.
//
// A name that is new in its folder is created and written directly; if the save
// fails or is stopped, that file stays as far as it was written. A name that belongs
// to an existing regular file (or to a link to one) that the user may write is
// written into a temporary file in the same folder, with the old file's permissions.
// The temporary file has no name while it is written (O_TMPFILE), so a crash or a kill
// leaves nothing behind; only Commit, after flushing it to disk and copying the old
// file's user attributes, gives it a hidden name and at once renames it over the old
// file. Until then the old file is untouched, and Abandon (or destruction without
// Commit) drops the temporary file and leaves the old one byte for byte as it was.
// Where the file system cannot make a file without a name, the temporary file is
// named from the start (".<name>.vistrel-<process>-<n>-<attempt>"); such leftovers of
// processes that are gone are removed whenever something is saved into that folder.
//
// Refused: a file the user may not write, as writing it in place would be, and any
// name that is not a regular file or a link to one (a folder, a FIFO, a device):
// writing into those would block for good or throw the picture away.
//
// Threads: one thread at a time, like any BFile; the image window creates it and its
// save worker writes, commits or abandons it.
#pragma once

#include <string>
#include <sys/types.h>

#include "File.h"

struct entry_ref;

class SafeSaveFile : public BFile {
public:
    SafeSaveFile();
    // Abandons the file unless it was committed.
    virtual ~SafeSaveFile();

    // Opens the file to write for `name` in the folder `directory`.
    status_t CreateIn(const entry_ref* directory, const char* name);
    // Whether an existing file is being replaced (and a temporary file written).
    bool ReplacesExistingFile() const;
    // The translation succeeded: flushes the file to disk and, when replacing, puts it
    // in the old file's place. A failure is reported and leaves the old file as it was.
    status_t Commit();
    // The translation failed or was stopped: drops the temporary file; a new file
    // stays as far as it was written.
    void Abandon();

    // How the unnamed temporary file is opened: open(2)'s arguments and result. Tests
    // put in one that refuses, as some file systems do; nullptr restores open(2).
    typedef int (*UnnamedFileOpener)(const char* folder, int flags, mode_t mode);
    static void SetUnnamedFileOpener(UnnamedFileOpener opener);

private:
    status_t CreateBeside(const std::string& target, mode_t permissions);
    status_t CreateNamedBeside();
    status_t NameTemporaryFile();
    void CopyUserAttributes();
    void RemoveTemporaryFile();

    std::string targetPath;     // the existing file being replaced; empty for a new name
    std::string temporaryPath;  // the temporary file's name, once it has one
    bool finished;
};
