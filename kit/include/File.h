// BFile: a regular file opened for reading and/or writing, a positionable stream.
// The open mode is one of B_READ_ONLY, B_WRITE_ONLY, B_READ_WRITE, with any of
// B_CREATE_FILE, B_FAIL_IF_EXISTS, B_ERASE_FILE, B_OPEN_AT_END (StorageDefs.h).
// Read and Write move the file's position; ReadAt and WriteAt do not (pread and
// pwrite), except that with B_OPEN_AT_END every write lands at the end. A folder
// cannot be opened as a file (B_IS_A_DIRECTORY). New files get mode 0666 less the
// umask. The descriptor is closed on Unset and on destruction.
// Not locked: one thread uses a file at a time, or only ReadAt/WriteAt from several.
#pragma once

#include "DataIO.h"
#include "Node.h"

class BFile : public BNode, public BPositionIO {
public:
    BFile();
    BFile(const entry_ref* ref, uint32 openMode);
    BFile(const BEntry* entry, uint32 openMode);
    BFile(const char* path, uint32 openMode);
    BFile(const BDirectory* dir, const char* path, uint32 openMode);
    virtual ~BFile();

    status_t SetTo(const entry_ref* ref, uint32 openMode);
    status_t SetTo(const BEntry* entry, uint32 openMode);
    status_t SetTo(const char* path, uint32 openMode);
    status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);
    virtual void Unset();

    bool IsReadable() const;
    bool IsWritable() const;

    virtual ssize_t Read(void* buffer, size_t size);
    virtual ssize_t Write(const void* buffer, size_t size);
    virtual ssize_t ReadAt(off_t position, void* buffer, size_t size);
    virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size);
    virtual off_t Seek(off_t position, uint32 mode);
    virtual off_t Position() const;
    virtual status_t SetSize(off_t size);
    virtual status_t GetSize(off_t* size) const;

protected:
    // Takes over fd, a file already open as openMode says, named by path (for a
    // file made without a name: its folder).
    void AdoptOpenFile(int fd, const std::string& path, uint32 openMode);

private:
    // As BNode::OpenNode, with the flags openMode asks for.
    status_t OpenFile(status_t found, const std::string& path, uint32 openMode);

    uint32 fOpenMode;
};
