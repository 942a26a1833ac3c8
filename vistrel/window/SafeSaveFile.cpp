#include "SafeSaveFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "Errors.h"
#include "Path.h"

namespace {

// The temporary file's name starts with as much of the old name as leaves room for
// the rest within the file system's limit on one name.
const size_t kTemporaryLeafRoom = 200;
const int kTemporaryNameAttempts = 100;
const char* const kTemporaryMark = ".vistrel-";
// The save sets the new file's type itself: the old file's must not come back.
const char* const kTypeAttribute = "user.mime_type";
const char* const kUserAttributePrefix = "user.";

std::atomic<uint32> temporaryCounter(0);

int OpenUnnamedFile(const char* folder, int flags, mode_t mode)
{
    return open(folder, flags, mode);
}

SafeSaveFile::UnnamedFileOpener unnamedFileOpener = OpenUnnamedFile;

bool IsPlainName(const char* name)
{
    return name != nullptr && name[0] != '\0' && strchr(name, '/') == nullptr && strcmp(name, ".") != 0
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
    snprintf(suffix, sizeof(suffix), "%s%ld-%lu-%d", kTemporaryMark, (long)getpid(),
             (unsigned long)temporaryCounter.fetch_add(1), attempt);
    std::string folder = FolderOf(target);
    std::string leaf = LeafOf(target).substr(0, kTemporaryLeafRoom);
    return (folder == "/" ? std::string() : folder) + "/." + leaf + suffix;
}

bool IsNumber(const std::string& text)
{
    return !text.empty() && text.size() < 20 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Whether `name` is one of our temporary names, and which process made it.
bool IsTemporaryName(const std::string& name, pid_t* owner)
{
    size_t mark = name.rfind(kTemporaryMark);
    if (name[0] != '.' || mark == std::string::npos || mark == 0)
        return false;
    std::string numbers = name.substr(mark + strlen(kTemporaryMark));
    size_t first = numbers.find('-');
    size_t second = first == std::string::npos ? first : numbers.find('-', first + 1);
    if (second == std::string::npos || !IsNumber(numbers.substr(0, first))
        || !IsNumber(numbers.substr(first + 1, second - first - 1)) || !IsNumber(numbers.substr(second + 1)))
        return false;
    *owner = (pid_t)strtol(numbers.c_str(), nullptr, 10);
    return *owner > 0;
}

bool ProcessIsRunning(pid_t process)
{
    return kill(process, 0) == 0 || errno == EPERM;
}

// A save that was killed or crashed while it wrote a named temporary file left it
// behind: ours, by its name and owner, and its process is gone.
void RemoveLeftoversIn(const std::string& folder)
{
    DIR* entries = opendir(folder.c_str());
    if (entries == nullptr)
        return;
    while (dirent* entry = readdir(entries)) {
        pid_t owner;
        struct stat st;
        if (IsTemporaryName(entry->d_name, &owner) && !ProcessIsRunning(owner)
            && fstatat(dirfd(entries), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && st.st_uid == geteuid())
            unlinkat(dirfd(entries), entry->d_name, 0);
    }
    closedir(entries);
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

// What a name in the folder holds now: nothing (B_OK, *exists false), a regular file
// or a link to one (B_OK, its permissions), or something no picture can be written
// over: a folder, a FIFO, a device, a link that leads nowhere.
status_t ExamineName(const std::string& path, bool* exists, mode_t* permissions)
{
    struct stat st;
    *exists = lstat(path.c_str(), &st) == 0;
    if (!*exists)
        return errno == ENOENT ? B_OK : status_from_errno(errno);
    if (stat(path.c_str(), &st) != 0)
        return B_NOT_ALLOWED;
    if (S_ISDIR(st.st_mode))
        return B_IS_A_DIRECTORY;
    if (!S_ISREG(st.st_mode))
        return B_NOT_ALLOWED;
    *permissions = st.st_mode & 07777;
    return B_OK;
}

std::string RealPathOf(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return std::string();
    std::string real(resolved);
    free(resolved);
    return real;
}

std::vector<char> AttributeNames(const std::string& path)
{
    ssize_t size = listxattr(path.c_str(), nullptr, 0);
    std::vector<char> names(size > 0 ? size_t(size) : 0);
    size = names.empty() ? 0 : listxattr(path.c_str(), names.data(), names.size());
    names.resize(size > 0 ? size_t(size) : 0);
    return names;
}

}  // namespace

void SafeSaveFile::SetUnnamedFileOpener(UnnamedFileOpener opener)
{
    unnamedFileOpener = opener != nullptr ? opener : OpenUnnamedFile;
}

SafeSaveFile::SafeSaveFile() : finished(false) {}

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
    RemoveLeftoversIn(folderPath.Path());
    bool exists = false;
    mode_t permissions = 0;
    std::string path = std::string(folderPath.Path()) + "/" + name;
    if ((status = ExamineName(path, &exists, &permissions)) != B_OK)
        return status;
    // Failing if the name was taken meanwhile: it could be a FIFO now.
    if (!exists)
        return folder.CreateFile(name, this, true);
    std::string existing = RealPathOf(path);
    if (existing.empty())
        return B_NOT_ALLOWED;
    // A file the user may not write stays protected, although the folder would let a
    // new file take its place.
    if (faccessat(AT_FDCWD, existing.c_str(), W_OK, AT_EACCESS) != 0)
        return status_from_errno(errno);
    return CreateBeside(existing, permissions);
}

status_t SafeSaveFile::CreateBeside(const std::string& target, mode_t permissions)
{
    targetPath = target;
    status_t status = B_OK;
    int fd = unnamedFileOpener(FolderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, permissions);
    if (fd >= 0)
        AdoptOpenFile(fd, FolderOf(target), B_READ_WRITE);
    else if (errno == EOPNOTSUPP || errno == EISDIR)  // no unnamed files on this file system
        status = CreateNamedBeside();
    else
        status = status_from_errno(errno);
    // The mode given at creation lost what the umask takes away.
    if (status == B_OK && fchmod(fFd, permissions) != 0)
        status = status_from_errno(errno);
    if (status != B_OK) {
        RemoveTemporaryFile();
        targetPath.clear();
    }
    return status;
}

status_t SafeSaveFile::CreateNamedBeside()
{
    for (int attempt = 0; attempt < kTemporaryNameAttempts; attempt++) {
        std::string candidate = TemporaryNameFor(targetPath, attempt);
        status_t status = SetTo(candidate.c_str(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
        if (status == B_FILE_EXISTS)
            continue;
        if (status == B_OK)
            temporaryPath = candidate;
        return status;
    }
    return B_FILE_EXISTS;
}

// Names the unnamed temporary file, just before the rename: only the instant between
// the two can leave it behind.
status_t SafeSaveFile::NameTemporaryFile()
{
    char descriptorPath[64];
    snprintf(descriptorPath, sizeof(descriptorPath), "/proc/self/fd/%d", fFd);
    for (int attempt = 0; attempt < kTemporaryNameAttempts; attempt++) {
        std::string candidate = TemporaryNameFor(targetPath, attempt);
        // linkat never replaces a name; without /proc only AT_EMPTY_PATH can name it.
        if (linkat(AT_FDCWD, descriptorPath, AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0
            || (errno == ENOENT && linkat(fFd, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0)) {
            temporaryPath = candidate;
            return B_OK;
        }
        if (errno != EEXIST)
            return status_from_errno(errno);
    }
    return B_FILE_EXISTS;
}

// What a file manager or the user attached to the old file (comments, tags, ratings)
// goes on with the picture. A file system that keeps none loses none.
void SafeSaveFile::CopyUserAttributes()
{
    std::vector<char> names = AttributeNames(targetPath);
    for (size_t at = 0; at < names.size(); at += strlen(&names[at]) + 1) {
        const char* name = &names[at];
        if (strncmp(name, kUserAttributePrefix, strlen(kUserAttributePrefix)) != 0 || strcmp(name, kTypeAttribute) == 0)
            continue;
        ssize_t length = getxattr(targetPath.c_str(), name, nullptr, 0);
        std::vector<char> value(length > 0 ? size_t(length) : 0);
        if (length >= 0)
            length = getxattr(targetPath.c_str(), name, value.data(), value.size());
        if (length >= 0)
            fsetxattr(fFd, name, value.data(), size_t(length), 0);
    }
}

bool SafeSaveFile::ReplacesExistingFile() const
{
    return !targetPath.empty();
}

status_t SafeSaveFile::Commit()
{
    if (finished)
        return B_NOT_ALLOWED;
    finished = true;
    if (targetPath.empty())
        return Sync();
    CopyUserAttributes();
    status_t status = Sync();
    if (status == B_OK && temporaryPath.empty())
        status = NameTemporaryFile();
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

// An unnamed temporary file goes with its descriptor; a named one is removed.
void SafeSaveFile::RemoveTemporaryFile()
{
    if (targetPath.empty())
        return;
    Unset();
    if (!temporaryPath.empty())
        unlink(temporaryPath.c_str());
    temporaryPath.clear();
}
