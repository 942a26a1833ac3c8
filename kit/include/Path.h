// BPath: an absolute path name as a string. It does not need to name an existing
// entry; only normalising (asked for, or forced by a relative path or one with ".",
// "..", "//" or a trailing '/') looks at the file system, and then the folder must
// exist: ".." and symbolic links in the folder part are resolved. Paths are kept
// below B_PATH_NAME_LENGTH bytes (B_NAME_TOO_LONG otherwise), since callers size
// their buffers by it. Not locked: one thread uses a path at a time.
#pragma once

#include <string>

#include "SupportDefs.h"

class BDirectory;
class BEntry;
struct entry_ref;

class BPath {
public:
    BPath();
    BPath(const BPath& path);
    BPath(const entry_ref* ref);
    BPath(const BEntry* entry);
    BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
    BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
    virtual ~BPath();
    BPath& operator=(const BPath& path);
    BPath& operator=(const char* path);

    // leaf, when given, must be relative; it is appended to dir with one '/'.
    status_t SetTo(const char* dir, const char* leaf = nullptr, bool normalize = false);
    status_t SetTo(const BDirectory* dir, const char* leaf, bool normalize = false);
    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const BEntry* entry);
    void Unset();
    status_t InitCheck() const;

    // Adds a relative path at the end.
    status_t Append(const char* path, bool normalize = false);

    // The full path, or nullptr when not initialised.
    const char* Path() const;
    // The part after the last '/', empty for "/"; nullptr when not initialised.
    const char* Leaf() const;
    // The folder the path lies in; B_ENTRY_NOT_FOUND for "/".
    status_t GetParent(BPath* parent) const;

    bool operator==(const BPath& path) const;
    bool operator==(const char* path) const;
    bool operator!=(const BPath& path) const;
    bool operator!=(const char* path) const;

private:
    status_t SetToChecked(std::string path);

    std::string fPath;
    status_t fStatus;
};
