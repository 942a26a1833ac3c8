// SafeSaveFile: the file that Save As writes, made so that saving never costs the
// user a file that was there before.
//
// A name that is new in its folder is created and written directly; if the save
// fails or is stopped, that file stays as far as it was written. A name that belongs
// to an existing regular file (or to a link to one) that the user may write is
// written into a temporary file in the same folder, with the old file's permissions,
// and only Commit, after flushing it to disk, renames it over the old file: until
// then the old file is untouched, and Abandon (or destruction without Commit) removes
// the temporary file and leaves the old one byte for byte as it was. A file the user
// may not write is refused, as writing it in place would be.
//
// Threads: one thread at a time, like any BFile; the image window creates it and its
// save worker writes, commits or abandons it.
#pragma once

#include <string>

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
    // The translation failed or was stopped: removes the temporary file; a new file
    // stays as far as it was written.
    void Abandon();

private:
    status_t CreateBeside(const std::string& target, mode_t permissions);
    void RemoveTemporaryFile();

    std::string targetPath;     // the existing file being replaced; empty for a new name
    std::string temporaryPath;  // what is written meanwhile; empty for a new name
    bool finished;
};
