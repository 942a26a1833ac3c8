// entry_ref names a file system entry by its folder and its leaf name; the entry
// itself need not exist. BEntry is an entry that can be asked about and changed.
#pragma once

#include <string>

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
// not exist, but its folder must; "." and ".." are resolved.
status_t get_ref_for_path(const char* path, entry_ref* ref);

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
    status_t GetName(char* buffer) const;
    status_t GetSize(off_t* size) const;
    status_t GetModificationTime(time_t* mtime) const;
    status_t Rename(const char* path, bool clobber = false);
    status_t Remove();

private:
    std::string fPath;
    status_t fStatus;
};
