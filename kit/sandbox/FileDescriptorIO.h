// FileDescriptorIO: a positionable stream over a file descriptor that it does not
// own, read with pread so that nothing else moves the file's offset. Writing fails.
#pragma once

#include "DataIO.h"

class FileDescriptorIO : public BPositionIO {
public:
    explicit FileDescriptorIO(int fd);

    virtual ssize_t ReadAt(off_t position, void* buffer, size_t size);
    virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size);
    virtual off_t Seek(off_t position, uint32 mode);
    virtual off_t Position() const;
    virtual status_t GetSize(off_t* size) const;

private:
    int fFd;
    off_t fPosition = 0;
};
