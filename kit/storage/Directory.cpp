// BDirectory: an open folder, its listing and the entries made in it.
#include "Directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Entry.h"
#include "File.h"
#include "StoragePaths.h"

using namespace storage_paths;

static const mode_t kNewDirectoryMode = 0777;

BDirectory::BDirectory() : fListing(nullptr), fDevice(0), fInode(0) {}

BDirectory::BDirectory(const entry_ref* ref) : fListing(nullptr), fDevice(0), fInode(0)
{
    SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry) : fListing(nullptr), fDevice(0), fInode(0)
{
    SetTo(entry);
}

BDirectory::BDirectory(const char* path) : fListing(nullptr), fDevice(0), fInode(0)
{
    SetTo(path);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path) : fListing(nullptr), fDevice(0), fInode(0)
{
    SetTo(dir, path);
}

BDirectory::~BDirectory()
{
    BDirectory::Unset();
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
    std::string path;
    return OpenDirectory(PathOfRef(ref, &path), path);
}

status_t BDirectory::SetTo(const BEntry* entry)
{
    std::string path;
    return OpenDirectory(PathOfEntry(entry, &path), path);
}

status_t BDirectory::SetTo(const char* path)
{
    return SetTo(nullptr, path);
}

// dir may be this very object: its path is taken before OpenDirectory unsets it.
status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
    std::string absolute;
    return OpenDirectory(ResolvePath(dir, path, &absolute), absolute);
}

void BDirectory::Unset()
{
    if (fListing != nullptr)
        closedir(fListing);
    fListing = nullptr;
    fDevice = 0;
    fInode = 0;
    BNode::Unset();
}

status_t BDirectory::OpenDirectory(status_t found, const std::string& path)
{
    Unset();
    if (found != B_OK)
        return fStatus = found;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fStatus = status_from_errno(errno);
    struct stat st;
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr || fstat(fd, &st) != 0) {
        status_t status = status_from_errno(errno);
        free(real);
        close(fd);
        return fStatus = status;
    }
    // Entries listed here carry the folder's resolved path in their refs.
    Adopt(fd, real);
    free(real);
    fDevice = st.st_dev;
    fInode = st.st_ino;
    return B_OK;
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (entry == nullptr)
        return B_BAD_VALUE;
    return entry->SetTo(fPath.c_str());
}

bool BDirectory::IsRootDirectory() const
{
    return fStatus == B_OK && fPath == "/";
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (path == nullptr || entry == nullptr)
        return B_BAD_VALUE;
    status_t status = entry->SetTo(this, path, traverse);
    if (status == B_OK && !entry->Exists()) {
        entry->Unset();
        status = B_ENTRY_NOT_FOUND;
    }
    return status;
}

// Sorts a mode into one flag bit; FIFOs, sockets and devices count as files.
static int32 flavor_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return B_DIRECTORY_NODE;
    if (S_ISLNK(mode))
        return B_SYMLINK_NODE;
    return B_FILE_NODE;
}

bool BDirectory::Contains(const char* path, int32 nodeFlags) const
{
    if (fStatus != B_OK || path == nullptr || path[0] == '\0')
        return false;
    std::string absolute = path[0] == '/' ? std::string(path) : Join(fPath, path);
    entry_ref ref;
    std::string resolved;
    if (get_ref_for_path(absolute.c_str(), &ref) != B_OK || PathOfRef(&ref, &resolved) != B_OK)
        return false;
    struct stat st;
    if (resolved == fPath || !IsWithin(resolved, fPath) || lstat(resolved.c_str(), &st) != 0)
        return false;
    return (flavor_of(st.st_mode) & nodeFlags) != 0;
}

bool BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
    std::string path;
    if (PathOfEntry(entry, &path) != B_OK)
        return false;
    return Contains(path.c_str(), nodeFlags);
}

status_t BDirectory::NextName(const char** name)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (fListing == nullptr) {
        int fd = dup(fFd);
        if (fd < 0)
            return status_from_errno(errno);
        fListing = fdopendir(fd);
        if (fListing == nullptr) {
            status_t status = status_from_errno(errno);
            close(fd);
            return status;
        }
        rewinddir(fListing);
    }
    for (;;) {
        errno = 0;
        struct dirent* dirent = readdir(fListing);
        if (dirent == nullptr)
            return errno != 0 ? status_from_errno(errno) : B_ENTRY_NOT_FOUND;
        if (strcmp(dirent->d_name, ".") != 0 && strcmp(dirent->d_name, "..") != 0) {
            *name = dirent->d_name;
            return B_OK;
        }
    }
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
    if (entry == nullptr)
        return B_BAD_VALUE;
    const char* name;
    status_t status = NextName(&name);
    if (status != B_OK)
        return status;
    std::string path = Join(fPath, name);
    status = entry->SetTo(path.c_str(), traverse);
    // A link that cannot be followed (a loop) is listed as the link itself, so that
    // a listing never stops short.
    if (status != B_OK && traverse)
        status = entry->SetTo(path.c_str(), false);
    return status;
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    const char* name;
    status_t status = NextName(&name);
    if (status != B_OK)
        return status;
    entry_ref next(fDevice, fInode, name);
    if (next.name == nullptr)
        return B_NO_MEMORY;
    next.folder = fPath;
    *ref = next;
    return ref->name != nullptr ? B_OK : B_NO_MEMORY;
}

status_t BDirectory::Rewind()
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (fListing != nullptr)
        rewinddir(fListing);
    return B_OK;
}

int32 BDirectory::CountEntries()
{
    // Counting uses the same listing as GetNextEntry and GetNextRef, so it starts from the top and
    // rewinds afterwards: a listing under way begins again.
    if (Rewind() != B_OK)
        return fStatus;
    int32 count = 0;
    const char* name;
    while (NextName(&name) == B_OK)
        count++;
    Rewind();
    return count;
}

status_t BDirectory::CreateFile(const char* name, BFile* file, bool failIfExists)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    status_t status = CheckPlainName(name);
    if (status != B_OK)
        return status;
    BFile created;
    if (file == nullptr)
        file = &created;
    uint32 mode = B_READ_WRITE | B_CREATE_FILE | (failIfExists ? B_FAIL_IF_EXISTS : B_ERASE_FILE);
    return file->SetTo(this, name, mode);
}

status_t BDirectory::CreateDirectory(const char* name, BDirectory* dir)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    status_t status = CheckPlainName(name);
    if (status != B_OK)
        return status;
    if (mkdirat(fFd, name, kNewDirectoryMode) != 0)
        return status_from_errno(errno);
    return dir != nullptr ? dir->SetTo(this, name) : B_OK;
}
