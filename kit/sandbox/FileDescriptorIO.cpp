/*
 * Serves reads, seeks and size queries from a descriptor; ReadAt goes by the position it is given,
 * so only Seek changes fPosition.
 */
#include "FileDescriptorIO.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

FileDescriptorIO::FileDescriptorIO(int fd) : fFd(fd) {}

ssize_t FileDescriptorIO::ReadAt(off_t position, void* buffer, size_t size)
{
    if (position < 0)
        return B_BAD_VALUE;
    ssize_t got;
    // A read interrupted by a signal is tried again; a short count, or 0 at the end, is returned
    // as it is.
    do
        got = pread(fFd, buffer, size, position);
    while (got < 0 && errno == EINTR);
    return got < 0 ? (ssize_t)B_IO_ERROR : got;
}

ssize_t FileDescriptorIO::WriteAt(off_t, const void*, size_t)
{
    return B_NOT_ALLOWED;
}

off_t FileDescriptorIO::Seek(off_t position, uint32 mode)
{
    off_t base = 0;
    if (mode == SEEK_CUR)
        base = fPosition;
    else if (mode == SEEK_END && GetSize(&base) != B_OK)
        return B_IO_ERROR;
    else if (mode != SEEK_SET && mode != SEEK_END)
        return B_BAD_VALUE;
    // Positions past the end are allowed, those before the start are not: SEEK_END with -10 on a
    // 100-byte file gives 90.
    if (base + position < 0)
        return B_BAD_VALUE;
    fPosition = base + position;
    return fPosition;
}

off_t FileDescriptorIO::Position() const
{
    return fPosition;
}

status_t FileDescriptorIO::GetSize(off_t* size) const
{
    struct stat st;
    if (fstat(fFd, &st) != 0)
        return B_IO_ERROR;
    *size = st.st_size;
    return B_OK;
}
