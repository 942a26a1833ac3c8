// entry_ref names a file system entry by its folder and its leaf name; the entry
// itself need not exist. BEntry is an entry that can be asked about and changed.
//
// Two refs are equal when they name the same leaf in the same folder, told by the
// folder's device and inode; the folder's path is carried along so that a ref can be
// opened again (a ref made from device and inode alone cannot be, on Linux). Neither
// class is locked: one thread uses an object at a time.
#pragma once

#include <string>
#include <sys/stat.h>

#include "SupportDefs.h"

class BDirectory;
class BPath;

struct entry_ref {
    entry_ref();
    entry_ref(dev_t device, ino_t directory, const char* name);
    entry_ref(const entry_ref& ref);
    ~entry_ref();
    entry_ref& operator=(const entry_ref& ref);

    status_t set_name(const char* name);

    bool operator==(const entry_ref& ref) const;
    bool operator!=(const entry_ref& ref) const;
    bool operator<(const entry_ref& ref) const;

    dev_t device;
    ino_t directory;
    char* name;  // owned, the leaf name

    // The folder's absolute path, kept so that a ref can be turned back into a path
    // without searching the file system.
    std::string folder;
};

// Turns a path (relative ones from the current directory) into a ref. The leaf need
// not exist, but its folder must; "." and ".." are resolved, symbolic links in the
// folder part are followed, a link as the leaf is named itself. An empty path is
// B_BAD_VALUE, a missing folder B_ENTRY_NOT_FOUND, a leaf of 256 bytes or more
// B_NAME_TOO_LONG. The root folder is the ref named "." in "/".
status_t get_ref_for_path(const char* path, entry_ref* ref);

// A BEntry holds the absolute path of one entry; with traverse set, a symbolic link
// given to it is followed to the entry it names. Relative paths given with a
// BDirectory start at that folder. The entry need not exist (Exists tells).
class BEntry {
public:
    BEntry();
    BEntry(const char* path, bool traverse = false);
    BEntry(const entry_ref* ref, bool traverse = false);
    BEntry(const BDirectory* dir, const char* path, bool traverse = false);
    BEntry(const BEntry& entry);
    virtual ~BEntry();
    BEntry& operator=(const BEntry& entry);

    status_t SetTo(const char* path, bool traverse = false);
    status_t SetTo(const entry_ref* ref, bool traverse = false);
    status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
    void Unset();
    status_t InitCheck() const;

    bool Exists() const;
    bool IsFile() const;
    bool IsDirectory() const;
    bool IsSymLink() const;
    status_t GetRef(entry_ref* ref) const;
    status_t GetPath(BPath* path) const;
    status_t GetParent(BEntry* entry) const;
    status_t GetParent(BDirectory* dir) const;
    // buffer holds at least B_FILE_NAME_LENGTH bytes.
    status_t GetName(char* buffer) const;
    // Facts about the entry itself; a symbolic link is not followed.
    status_t GetStat(struct stat* st) const;
    status_t GetSize(off_t* size) const;
    status_t GetModificationTime(time_t* mtime) const;
    // path is relative to the entry's folder unless absolute; without clobber an
    // existing entry of that name is kept and B_FILE_EXISTS returned.
    status_t Rename(const char* path, bool clobber = false);
    // Removes a file, link or empty folder; the object still names the entry.
    status_t Remove();

private:
    friend class BNode;
    friend class BPath;

    // Unsets the entry, then takes path; found is how working out path went, and a
    // failure there becomes the entry's status.
    status_t SetToFound(status_t found, const std::string& path, bool traverse);
    status_t SetToAbsolute(const char* path, bool traverse);

    std::string fPath;
    status_t fStatus;
};
