// DirectoryModel: what a file panel shows of one folder: its entries, folders
// first and then files, each group by name (ignoring case, then exactly), with the
// size and date shown for each, and the folder's parents for the path menu. It
// reads the folder when asked and keeps nothing open.
//
// Entries whose name starts with '.' are left out unless asked for; a ref filter
// decides on the rest. A symbolic link counts as what it leads to.
#pragma once

#include <string>
#include <sys/types.h>
#include <time.h>
#include <vector>

#include "Entry.h"

class BRefFilter;

namespace kit {

struct DirectoryEntry {
    std::string name;
    entry_ref ref;
    bool isDirectory = false;
    bool isLink = false;
    off_t size = 0;
    time_t modified = 0;
};

class DirectoryModel {
public:
    // B_OK, or why the folder cannot be read (the entries are then empty).
    status_t Read(const entry_ref& folder, BRefFilter* filter, bool showHidden = false);
    const std::vector<DirectoryEntry>& Entries() const { return fEntries; }
    const entry_ref& Folder() const { return fFolder; }

    // The first entry at or after `start` (going round) whose name starts with
    // `prefix`, ignoring case; -1 when none has it.
    int32 FindPrefix(const std::string& prefix, int32 start) const;
    int32 FindName(const std::string& name) const;

    static bool Before(const DirectoryEntry& a, const DirectoryEntry& b);
    // "834 bytes", "12.3 KiB", "4.0 MiB" ...; empty for folders.
    static std::string SizeText(const DirectoryEntry& entry);
    static std::string DateText(time_t when);
    // The folder and each folder above it, up to the root, nearest first, with the
    // path each shows in the menu.
    static status_t Parents(const entry_ref& folder, std::vector<entry_ref>* refs, std::vector<std::string>* paths);
    static std::string PathOf(const entry_ref& folder);

private:
    entry_ref fFolder;
    std::vector<DirectoryEntry> fEntries;
};

}  // namespace kit
