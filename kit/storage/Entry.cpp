// BEntry: an entry named by its absolute path.
#include "Entry.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "Directory.h"
#include "Path.h"
#include "StatField.h"
#include "StoragePaths.h"

using namespace storage_paths;

// Links followed before a traversal gives up with B_LINK_LIMIT, as the kernel does.
static const int kMaxLinksFollowed = 40;

BEntry::BEntry() : fStatus(B_NO_INIT) {}

BEntry::BEntry(const char* path, bool traverse) : fStatus(B_NO_INIT)
{
    SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse) : fStatus(B_NO_INIT)
{
    SetTo(ref, traverse);
}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) : fStatus(B_NO_INIT)
{
    SetTo(dir, path, traverse);
}

BEntry::BEntry(const BEntry& entry) : fPath(entry.fPath), fStatus(entry.fStatus) {}

BEntry::~BEntry() {}

BEntry& BEntry::operator=(const BEntry& entry)
{
    fPath = entry.fPath;
    fStatus = entry.fStatus;
    return *this;
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
    std::string absolute;
    return SetToFound(MakeAbsolute(path, &absolute), absolute, traverse);
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
    std::string path;
    return SetToFound(PathOfRef(ref, &path), path, traverse);
}

status_t BEntry::SetToFound(status_t found, const std::string& path, bool traverse)
{
    Unset();
    if (found != B_OK)
        return fStatus = found;
    return SetToAbsolute(path.c_str(), traverse);
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
    Unset();
    if (dir == nullptr || dir->InitCheck() != B_OK)
        return fStatus = B_BAD_VALUE;
    if (path == nullptr)
        return SetToAbsolute(dir->fPath.c_str(), traverse);
    if (path[0] == '/')
        return SetToAbsolute(path, traverse);
    return SetToAbsolute(Join(dir->fPath, path).c_str(), traverse);
}

// Reads one link and makes its target absolute. A relative target starts at the link's own folder:
// /a/b/link with ../c gives /a/b/../c.
static status_t read_link(const std::string& link, std::string* target)
{
    std::string buffer(PATH_MAX, '\0');
    ssize_t length = readlink(link.c_str(), &buffer[0], buffer.size());
    if (length < 0)
        return status_from_errno(errno);
    // readlink cuts a long target silently and adds no terminator, so a full buffer may hold a cut
    // one and counts as too long.
    if ((size_t)length >= buffer.size())
        return B_NAME_TOO_LONG;
    buffer.resize(length);
    *target = buffer[0] == '/' ? buffer : Join(FolderOf(link), buffer);
    return B_OK;
}

// Settles the entry on a path whose folder is resolved. With traverse, a link in the leaf is
// replaced by its target and the new path goes round again, until the leaf is no link. The leaf
// need not exist, so an entry can name a file yet to be made.
status_t BEntry::SetToAbsolute(const char* path, bool traverse)
{
    for (int links = 0;; links++) {
        entry_ref ref;
        status_t status = get_ref_for_path(path, &ref);
        if (status != B_OK)
            return fStatus = status;
        std::string resolved;
        PathOfRef(&ref, &resolved);

        struct stat st;
        if (!traverse || lstat(resolved.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            fPath = resolved;
            return fStatus = B_OK;
        }
        // links counts those already followed: 40 are followed and the 41st fails. Two links that
        // point at each other end here.
        if (links == kMaxLinksFollowed)
            return fStatus = B_LINK_LIMIT;
        std::string target;
        status = read_link(resolved, &target);
        if (status != B_OK)
            return fStatus = status;
        // fPath holds the text that path points to in the next round, as target ends with this
        // one. After a failure it may keep such a halfway path; fStatus is what counts.
        fPath = target;
        path = fPath.c_str();
    }
}

void BEntry::Unset()
{
    fPath.clear();
    fStatus = B_NO_INIT;
}

status_t BEntry::InitCheck() const
{
    return fStatus;
}

status_t BEntry::GetStat(struct stat* st) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (st == nullptr)
        return B_BAD_VALUE;
    return lstat(fPath.c_str(), st) == 0 ? B_OK : status_from_errno(errno);
}

bool BEntry::Exists() const
{
    // Any failure gives false, such as a folder that may not be searched, not just a missing
    // entry.
    struct stat st;
    return GetStat(&st) == B_OK;
}

bool BEntry::IsFile() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}

bool BEntry::IsDirectory() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

bool BEntry::IsSymLink() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}

status_t BEntry::GetRef(entry_ref* ref) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    return get_ref_for_path(fPath.c_str(), ref);
}

status_t BEntry::GetPath(BPath* path) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (path == nullptr)
        return B_BAD_VALUE;
    return path->SetTo(fPath.c_str());
}

status_t BEntry::GetParent(BEntry* entry) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (entry == nullptr)
        return B_BAD_VALUE;
    if (fPath == "/")
        return B_ENTRY_NOT_FOUND;
    return entry->SetTo(FolderOf(fPath).c_str());
}

status_t BEntry::GetParent(BDirectory* dir) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (dir == nullptr)
        return B_BAD_VALUE;
    if (fPath == "/")
        return B_ENTRY_NOT_FOUND;
    return dir->SetTo(FolderOf(fPath).c_str());
}

status_t BEntry::GetName(char* buffer) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (buffer == nullptr)
        return B_BAD_VALUE;
    std::string leaf = LeafOf(fPath);
    if (leaf.size() >= B_FILE_NAME_LENGTH)
        return B_NAME_TOO_LONG;
    memcpy(buffer, leaf.c_str(), leaf.size() + 1);
    return B_OK;
}

status_t BEntry::GetSize(off_t* size) const
{
    return GetStatField(*this, size, [](const struct stat& st) { return st.st_size; });
}

status_t BEntry::GetModificationTime(time_t* mtime) const
{
    return GetStatField(*this, mtime, [](const struct stat& st) { return st.st_mtime; });
}

static status_t rename_without_clobber(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return B_OK;
    // These two can mean that the file system or the kernel does not know the flag. Other errors,
    // such as a name already taken, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return status_from_errno(errno);
    // The file system cannot refuse to replace by itself: look first.
    struct stat st;
    if (lstat(to.c_str(), &st) == 0)
        return B_FILE_EXISTS;
    return rename(from.c_str(), to.c_str()) == 0 ? B_OK : status_from_errno(errno);
}

status_t BEntry::Rename(const char* path, bool clobber)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    std::string destination = path[0] == '/' ? std::string(path) : Join(FolderOf(fPath), path);
    entry_ref ref;
    status_t status = get_ref_for_path(destination.c_str(), &ref);
    if (status != B_OK)
        return status;
    PathOfRef(&ref, &destination);
    if (destination == fPath)
        return B_OK;

    if (clobber)
        status = rename(fPath.c_str(), destination.c_str()) == 0 ? B_OK : status_from_errno(errno);
    else
        status = rename_without_clobber(fPath, destination);
    if (status == B_OK)
        fPath = destination;
    return status;
}

status_t BEntry::Remove()
{
    struct stat st;
    status_t status = GetStat(&st);
    if (status != B_OK)
        return status;
    // GetStat does not follow links, so a link to a folder is unlinked and its target left alone.
    // rmdir refuses a folder that is not empty.
    int result = S_ISDIR(st.st_mode) ? rmdir(fPath.c_str()) : unlink(fPath.c_str());
    return result == 0 ? B_OK : status_from_errno(errno);
}
