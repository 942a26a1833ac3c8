// Byte streams. BDataIO reads and writes sequentially; BPositionIO adds a
// position, and its Read and Write go through ReadAt and WriteAt at that position.
// BMallocIO is a growable memory stream; BMemoryIO wraps a caller's buffer.
#pragma once

#include <sys/types.h>

#include "SupportDefs.h"

class BDataIO {
public:
    BDataIO();
    virtual ~BDataIO();

    virtual ssize_t Read(void* buffer, size_t size) = 0;
    virtual ssize_t Write(const void* buffer, size_t size) = 0;

    BDataIO(const BDataIO&) = delete;
    BDataIO& operator=(const BDataIO&) = delete;
};

class BPositionIO : public BDataIO {
public:
    BPositionIO();
    virtual ~BPositionIO();

    // ReadAt at Position(), then the position moves on by what was read.
    virtual ssize_t Read(void* buffer, size_t size);
    // WriteAt at Position(), then the position moves on by what was written.
    virtual ssize_t Write(const void* buffer, size_t size);

    virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
    virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;

    // mode is SEEK_SET, SEEK_CUR or SEEK_END; returns the new position or a negative error.
    virtual off_t Seek(off_t position, uint32 mode) = 0;
    virtual off_t Position() const = 0;
    virtual status_t SetSize(off_t size);
    virtual status_t GetSize(off_t* size) const;
};

class BMallocIO : public BPositionIO {
public:
    BMallocIO();
    virtual ~BMallocIO();

    virtual ssize_t ReadAt(off_t position, void* buffer, size_t size);
    virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size);
    virtual off_t Seek(off_t position, uint32 mode);
    virtual off_t Position() const;
    virtual status_t SetSize(off_t size);

    void SetBlockSize(size_t blockSize);
    const void* Buffer() const;
    size_t BufferLength() const;

private:
    size_t fBlockSize;
    size_t fMallocSize;
    size_t fLength;
    char* fData;
    off_t fPosition;
};

class BMemoryIO : public BPositionIO {
public:
    BMemoryIO(void* data, size_t length);
    BMemoryIO(const void* data, size_t length);  // read-only
    virtual ~BMemoryIO();

    virtual ssize_t ReadAt(off_t position, void* buffer, size_t size);
    virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size);
    virtual off_t Seek(off_t position, uint32 mode);
    virtual off_t Position() const;
    virtual status_t SetSize(off_t size);

private:
    bool fReadOnly;
    char* fBuffer;
    size_t fLength;
    size_t fBufferSize;
    off_t fPosition;
};
