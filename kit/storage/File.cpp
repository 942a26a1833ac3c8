// BFile: a regular file as a positionable stream.
#include "File.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Directory.h"
#include "Entry.h"
#include "StatField.h"
#include "StoragePaths.h"

using namespace storage_paths;

static const mode_t kNewFileMode = 0666;

static status_t open_flags_for(uint32 openMode, int* flags)
{
    switch (openMode & B_ACCESS_MODE_MASK) {
        case B_READ_ONLY:
            *flags = O_RDONLY;
            break;
        case B_WRITE_ONLY:
            *flags = O_WRONLY;
            break;
        case B_READ_WRITE:
            *flags = O_RDWR;
            break;
        default:
            return B_BAD_VALUE;
    }
    // Linux would cut a file opened read-only with O_TRUNC: refuse rather than lose it.
    if ((openMode & B_ERASE_FILE) != 0 && (openMode & B_ACCESS_MODE_MASK) == B_READ_ONLY)
        return B_BAD_VALUE;
    if ((openMode & B_CREATE_FILE) != 0) {
        *flags |= O_CREAT;
        if ((openMode & B_FAIL_IF_EXISTS) != 0)
            *flags |= O_EXCL;
    }
    if ((openMode & B_ERASE_FILE) != 0)
        *flags |= O_TRUNC;
    if ((openMode & B_OPEN_AT_END) != 0)
        *flags |= O_APPEND;
    return B_OK;
}

BFile::BFile() : fOpenMode(0) {}

BFile::BFile(const entry_ref* ref, uint32 openMode) : fOpenMode(0)
{
    SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode) : fOpenMode(0)
{
    SetTo(entry, openMode);
}

BFile::BFile(const char* path, uint32 openMode) : fOpenMode(0)
{
    SetTo(path, openMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode) : fOpenMode(0)
{
    SetTo(dir, path, openMode);
}

BFile::~BFile() {}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
    std::string path;
    return OpenFile(PathOfRef(ref, &path), path, openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
    std::string path;
    return OpenFile(PathOfEntry(entry, &path), path, openMode);
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
    return SetTo(nullptr, path, openMode);
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
    std::string absolute;
    return OpenFile(ResolvePath(dir, path, &absolute), absolute, openMode);
}

status_t BFile::OpenFile(status_t found, const std::string& path, uint32 openMode)
{
    Unset();
    if (found != B_OK)
        return fStatus = found;
    int flags;
    status_t status = open_flags_for(openMode, &flags);
    if (status != B_OK)
        return fStatus = status;
    // O_NONBLOCK only for the open itself: a FIFO must not hold it up, but reads and
    // writes should wait as usual.
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, kNewFileMode);
    if (fd < 0)
        return fStatus = status_from_errno(errno);
    struct stat st;
    if (fstat(fd, &st) != 0)
        status = status_from_errno(errno);
    else if (S_ISDIR(st.st_mode))
        status = B_IS_A_DIRECTORY;
    if (status != B_OK) {
        close(fd);
        return fStatus = status;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    AdoptOpenFile(fd, path, openMode);
    return B_OK;
}

void BFile::AdoptOpenFile(int fd, const std::string& path, uint32 openMode)
{
    Unset();
    Adopt(fd, path);
    fOpenMode = openMode;
}

void BFile::Unset()
{
    BNode::Unset();
    fOpenMode = 0;
}

bool BFile::IsReadable() const
{
    // fOpenMode is 0 in an unset file, so the access bits count only while fStatus is B_OK.
    uint32 access = fOpenMode & B_ACCESS_MODE_MASK;
    return fStatus == B_OK && (access == B_READ_ONLY || access == B_READ_WRITE);
}

bool BFile::IsWritable() const
{
    uint32 access = fOpenMode & B_ACCESS_MODE_MASK;
    return fStatus == B_OK && (access == B_WRITE_ONLY || access == B_READ_WRITE);
}

// Interrupted or short transfers are carried on, so that a caller gets all it asked
// for unless the file ends or fails.
template <typename Transfer>
static ssize_t transfer_all(size_t size, Transfer transfer)
{
    // The count is returned as ssize_t, which holds no more than this.
    size = min_c(size, (size_t)SSIZE_MAX);
    size_t done = 0;
    while (done < size) {
        // The callback gets the bytes done and those left: after 60 of 100 it is called with 60
        // and 40.
        ssize_t result = transfer(done, size - done);
        if (result < 0) {
            if (errno == EINTR)
                continue;
            // Bytes already moved are reported rather than the error: 60 read before a failure
            // gives 60. The error is returned only if nothing was moved.
            return done > 0 ? (ssize_t)done : status_from_errno(errno);
        }
        // For a read, zero is the end of the file. Stopping also keeps a write that makes no
        // progress from looping for ever.
        if (result == 0)
            break;
        done += result;
    }
    return done;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (buffer == nullptr && size > 0)
        return B_BAD_VALUE;
    char* bytes = (char*)buffer;
    return transfer_all(size, [&](size_t done, size_t left) { return read(fFd, bytes + done, left); });
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (buffer == nullptr && size > 0)
        return B_BAD_VALUE;
    const char* bytes = (const char*)buffer;
    return transfer_all(size, [&](size_t done, size_t left) { return write(fFd, bytes + done, left); });
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (position < 0 || (buffer == nullptr && size > 0))
        return B_BAD_VALUE;
    char* bytes = (char*)buffer;
    return transfer_all(
        size, [&](size_t done, size_t left) { return pread(fFd, bytes + done, left, position + (off_t)done); });
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (position < 0 || (buffer == nullptr && size > 0))
        return B_BAD_VALUE;
    const char* bytes = (const char*)buffer;
    return transfer_all(
        size, [&](size_t done, size_t left) { return pwrite(fFd, bytes + done, left, position + (off_t)done); });
}

off_t BFile::Seek(off_t position, uint32 mode)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    // Keeps out the further modes that lseek knows on Linux, such as SEEK_DATA.
    if (mode != SEEK_SET && mode != SEEK_CUR && mode != SEEK_END)
        return B_BAD_VALUE;
    off_t result = lseek(fFd, position, (int)mode);
    return result < 0 ? status_from_errno(errno) : result;
}

off_t BFile::Position() const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    // A move by 0 only reports the position, so the method can be const.
    off_t result = lseek(fFd, 0, SEEK_CUR);
    return result < 0 ? status_from_errno(errno) : result;
}

status_t BFile::SetSize(off_t size)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (size < 0)
        return B_BAD_VALUE;
    // Growing fills with zeros. The file position stays where it is, even when that is now past
    // the end.
    return ftruncate(fFd, size) == 0 ? B_OK : status_from_errno(errno);
}

status_t BFile::GetSize(off_t* size) const
{
    return GetStatField(*this, size, [](const struct stat& st) { return st.st_size; });
}
