// BDirectory: an open folder. It lists its entries (never "." and ".."), finds and
// creates entries in itself, and tells whether an entry lies inside it.
//
// CreateFile and CreateDirectory take a plain name: an empty name, "." and "..", or a
// name holding '/' is refused with B_BAD_VALUE. Listing reads the folder as it is
// while it is read; Rewind starts again. Not locked: one thread uses it at a time.
#pragma once

#include <dirent.h>

#include "Node.h"

class BEntry;
class BFile;
struct entry_ref;

class BDirectory : public BNode {
public:
    BDirectory();
    BDirectory(const entry_ref* ref);
    BDirectory(const BEntry* entry);
    BDirectory(const char* path);
    BDirectory(const BDirectory* dir, const char* path);
    virtual ~BDirectory();

    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const BEntry* entry);
    status_t SetTo(const char* path);
    status_t SetTo(const BDirectory* dir, const char* path);
    virtual void Unset();

    // The folder's own entry.
    status_t GetEntry(BEntry* entry) const;
    bool IsRootDirectory() const;

    // path relative to this folder, or absolute; B_ENTRY_NOT_FOUND when nothing is there.
    status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
    // Whether path (relative to this folder, or absolute) names an existing entry
    // inside this folder, at any depth, of one of the kinds in nodeFlags.
    bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
    bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;

    // The next entry of the listing; B_ENTRY_NOT_FOUND after the last. With traverse,
    // a link that cannot be followed is given as the link itself.
    status_t GetNextEntry(BEntry* entry, bool traverse = false);
    status_t GetNextRef(entry_ref* ref);
    status_t Rewind();
    // Counts the entries, and leaves the listing at its start.
    int32 CountEntries();

    // Creates (or, without failIfExists, opens and erases) the file name in this
    // folder, opened B_READ_WRITE in file when file is not nullptr.
    status_t CreateFile(const char* name, BFile* file, bool failIfExists = false);
    // Creates the folder name in this folder (B_FILE_EXISTS if there is an entry of
    // that name), opened in dir when dir is not nullptr.
    status_t CreateDirectory(const char* name, BDirectory* dir);

private:
    friend class BEntry;
    friend class BPath;

    // As BNode::OpenNode, for a folder.
    status_t OpenDirectory(status_t found, const std::string& path);
    status_t NextName(const char** name);

    DIR* fListing;
    dev_t fDevice;
    ino_t fInode;
};
