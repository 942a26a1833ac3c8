/*
 * Reads one folder into a sorted vector of entries and answers lookups in it by index. Read lists
 * the directory, looks at each name, asks the filter and sorts at the end; FindPrefix and FindName
 * then return positions in that order, which the list uses as row numbers. The static helpers
 * format sizes and dates and walk up to the root without touching the stored entries.
 */
#include "DirectoryModel.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>
#include <sys/stat.h>

#include "Directory.h"
#include "FilePanel.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Path.h"

namespace kit {

namespace {

bool StartsWithIgnoringCase(const std::string& name, const std::string& prefix)
{
    return name.size() >= prefix.size() && strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// Fills the entry's kind, size and date; false when it cannot be looked at.
bool Describe(const std::string& path, DirectoryEntry* entry)
{
    struct stat own;
    // lstat comes first so that a link is noticed as one; stat then follows it, and kind, size and
    // date come from what it leads to.
    if (lstat(path.c_str(), &own) != 0)
        return false;
    entry->isLink = S_ISLNK(own.st_mode);
    struct stat target = own;
    if (entry->isLink && stat(path.c_str(), &target) != 0)
        target = own;  // a broken link shows as itself
    entry->isDirectory = S_ISDIR(target.st_mode);
    entry->size = target.st_size;
    entry->modified = target.st_mtime;
    return true;
}

bool PassesFilter(BRefFilter* filter, DirectoryEntry* entry, const std::string& path)
{
    if (!filter)
        return true;
    BNode node(&entry->ref);
    struct stat st;
    // A broken link fails stat, so lstat stands in and the filter still gets to decide on it.
    if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0)
        return false;
    char type[B_MIME_TYPE_LENGTH] = "";
    if (!entry->isDirectory) {
        BNodeInfo info(&node);
        // Folders, and files whose type cannot be read, reach the filter with an empty type
        // string.
        if (info.GetType(type) != B_OK)
            type[0] = '\0';
    }
    return filter->Filter(&entry->ref, &node, &st, type);
}

}  // namespace

std::string DirectoryModel::PathOf(const entry_ref& folder)
{
    BPath path(&folder);
    return path.InitCheck() == B_OK && path.Path() ? path.Path() : std::string();
}

status_t DirectoryModel::Read(const entry_ref& folder, BRefFilter* filter, bool showHidden)
{
    // Both members change before anything can fail, so a failed Read leaves no entries but the new
    // folder's ref. A caller that wants to keep its old contents must read into another model.
    fEntries.clear();
    fFolder = folder;
    BDirectory directory(&folder);
    if (directory.InitCheck() != B_OK)
        return directory.InitCheck();
    std::string base = PathOf(folder);
    if (base.empty())
        return B_ENTRY_NOT_FOUND;
    // The root's path already ends in a slash: "/" stays as it is, while "/home" becomes "/home/".
    if (base.back() != '/')
        base += '/';
    BEntry each;
    while (directory.GetNextEntry(&each, false) == B_OK) {
        char name[B_FILE_NAME_LENGTH];
        if (each.GetName(name) != B_OK || (!showHidden && name[0] == '.'))
            continue;
        DirectoryEntry entry;
        entry.name = name;
        std::string path = base + name;
        // An entry that disappears between the listing and this look is skipped and does not fail
        // the whole read. Describe must come before the filter, which relies on isDirectory.
        if (!Describe(path, &entry) || each.GetRef(&entry.ref) != B_OK)
            continue;
        if (!PassesFilter(filter, &entry, path))
            continue;
        fEntries.push_back(entry);
    }
    std::sort(fEntries.begin(), fEntries.end(), Before);
    return B_OK;
}

bool DirectoryModel::Before(const DirectoryEntry& a, const DirectoryEntry& b)
{
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    int order = strcasecmp(a.name.c_str(), b.name.c_str());
    if (order != 0)
        return order < 0;
    // Names that differ only in case, such as "README" and "readme", are equal to strcasecmp; the
    // exact comparison gives them a fixed order, which std::sort alone would not.
    return a.name < b.name;
}

int32 DirectoryModel::FindPrefix(const std::string& prefix, int32 start) const
{
    int32 count = (int32)fEntries.size();
    if (prefix.empty() || count == 0)
        return -1;
    start = std::max<int32>(0, std::min<int32>(start, count - 1));
    for (int32 i = 0; i < count; i++) {
        // The search wraps round: with 5 entries and a start of 3, the rows tried are 3, 4, 0, 1
        // and 2.
        int32 index = (start + i) % count;
        if (StartsWithIgnoringCase(fEntries[index].name, prefix))
            return index;
    }
    return -1;
}

int32 DirectoryModel::FindName(const std::string& name) const
{
    for (size_t i = 0; i < fEntries.size(); i++)
        if (fEntries[i].name == name)
            return (int32)i;
    return -1;
}

std::string DirectoryModel::SizeText(const DirectoryEntry& entry)
{
    if (entry.isDirectory)
        return "";
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    if (entry.size < 1024)
        return std::to_string((long long)entry.size) + (entry.size == 1 ? " byte" : " bytes");
    double value = entry.size / 1024.0;
    size_t unit = 0;
    // 5242880 bytes start as 5120 KiB and one more division gives "5.0 MiB". The second test stops
    // at the last unit, so larger sizes simply become large TiB numbers.
    while (value >= 1024 && unit + 1 < sizeof(kUnits) / sizeof(kUnits[0])) {
        value /= 1024;
        unit++;
    }
    char text[32];
    snprintf(text, sizeof(text), "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string DirectoryModel::DateText(time_t when)
{
    struct tm local;
    if (localtime_r(&when, &local) == nullptr)
        return "";
    char text[32];
    strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local);
    return text;
}

status_t DirectoryModel::Parents(const entry_ref& folder, std::vector<entry_ref>* refs, std::vector<std::string>* paths)
{
    refs->clear();
    paths->clear();
    std::string path = PathOf(folder);
    if (path.empty())
        return B_ENTRY_NOT_FOUND;
    BPath at(path.c_str());
    // For /home/me this stores /home/me, /home and /, and ends when the root has no parent to
    // give.
    while (at.InitCheck() == B_OK) {
        entry_ref ref;
        if (get_ref_for_path(at.Path(), &ref) != B_OK)
            break;
        refs->push_back(ref);
        paths->push_back(at.Path());
        BPath parent;
        if (at.GetParent(&parent) != B_OK)
            break;
        at = parent;
    }
    return refs->empty() ? (status_t)B_ENTRY_NOT_FOUND : (status_t)B_OK;
}

}  // namespace kit
