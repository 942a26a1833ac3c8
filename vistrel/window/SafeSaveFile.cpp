#include "SafeSaveFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Directory.h"
#include "Entry.h"
#include "Errors.h"
#include "Path.h"

namespace {

// The temporary file's name starts with as much of the old name as leaves room for
// the rest within the file system's limit on one name.
const size_t kTemporaryLeafRoom = 200;
const int kTemporaryNameAttempts = 100;

std::atomic<uint32> temporaryCounter(0);

bool IsPlainName(const char* name)
{
    return name != NULL && name[0] != '\0' && strchr(name, '/') == NULL && strcmp(name, ".") != 0
        && strcmp(name, "..") != 0;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string LeafOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

std::string TemporaryNameFor(const std::string& target, int attempt)
{
    char suffix[64];
    snprintf(suffix, sizeof(suffix), ".vistrel-%ld-%lu-%d", (long)getpid(),
             (unsigned long)temporaryCounter.fetch_add(1), attempt);
    std::string folder = FolderOf(target);
    std::string leaf = LeafOf(target).substr(0, kTemporaryLeafRoom);
    return (folder == "/" ? std::string() : folder) + "/." + leaf + suffix;
}

// Makes the rename itself last: without it a crash could leave the folder naming
// the old file still, or neither.
void SyncFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// The regular file a path names, following links, or an empty string when there is
// none (a new name, a folder, a device).
std::string ExistingRegularFile(const std::string& path, mode_t* permissions)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::string();
    char* resolved = realpath(path.c_str(), NULL);
    if (resolved == NULL)
        return std::string();
    std::string target(resolved);
    free(resolved);
    *permissions = st.st_mode & 07777;
    return target;
}

}  // namespace

SafeSaveFile::SafeSaveFile()
    : finished(false)
{
}

SafeSaveFile::~SafeSaveFile()
{
    Abandon();
}

status_t SafeSaveFile::CreateIn(const entry_ref* directory, const char* name)
{
    Unset();
    RemoveTemporaryFile();
    targetPath.clear();
    finished = false;
    if (!IsPlainName(name))
        return B_BAD_VALUE;
    BDirectory folder(directory);
    status_t status = folder.InitCheck();
    if (status != B_OK)
        return status;
    BPath folderPath(directory);
    if ((status = folderPath.InitCheck()) != B_OK)
        return status;
    mode_t permissions = 0;
    std::string existing = ExistingRegularFile(std::string(folderPath.Path()) + "/" + name, &permissions);
    if (existing.empty())
        return folder.CreateFile(name, this, false);
    // A file the user may not write stays protected, although the folder would let a
    // new file take its place.
    if (faccessat(AT_FDCWD, existing.c_str(), W_OK, AT_EACCESS) != 0)
        return status_from_errno(errno);
    return CreateBeside(existing, permissions);
}

status_t SafeSaveFile::CreateBeside(const std::string& target, mode_t permissions)
{
    for (int attempt = 0; attempt < kTemporaryNameAttempts; attempt++) {
        std::string candidate = TemporaryNameFor(target, attempt);
        status_t status = SetTo(candidate.c_str(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
        if (status == B_FILE_EXISTS)
            continue;
        if (status != B_OK)
            return status;
        temporaryPath = candidate;
        targetPath = target;
        if (fchmod(fFd, permissions) != 0) {
            status = status_from_errno(errno);
            RemoveTemporaryFile();
            targetPath.clear();
            return status;
        }
        return B_OK;
    }
    return B_FILE_EXISTS;
}

bool SafeSaveFile::ReplacesExistingFile() const
{
    return !temporaryPath.empty();
}

status_t SafeSaveFile::Commit()
{
    if (finished)
        return B_NOT_ALLOWED;
    finished = true;
    status_t status = Sync();
    if (temporaryPath.empty())
        return status;
    if (status == B_OK && rename(temporaryPath.c_str(), targetPath.c_str()) != 0)
        status = status_from_errno(errno);
    if (status != B_OK) {
        RemoveTemporaryFile();
        return status;
    }
    temporaryPath.clear();
    SyncFolder(FolderOf(targetPath));
    return B_OK;
}

void SafeSaveFile::Abandon()
{
    if (finished)
        return;
    finished = true;
    RemoveTemporaryFile();
}

void SafeSaveFile::RemoveTemporaryFile()
{
    if (temporaryPath.empty())
        return;
    Unset();
    unlink(temporaryPath.c_str());
    temporaryPath.clear();
}
