// BNode: an open node and its extended attributes.
#include "Node.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Directory.h"
#include "Entry.h"
#include "StoragePaths.h"

using namespace storage_paths;

static const char kUserNamespace[] = "user.";
// Linux limits a full attribute name, namespace included, to 255 bytes.
static const size_t kMaxFullAttributeName = 255;

// The attribute's name in the user namespace, for a node that is open.
static status_t full_attribute_name(status_t nodeStatus, const char* name, std::string* fullName)
{
    if (nodeStatus != B_OK)
        return B_NO_INIT;
    if (name == nullptr || name[0] == '\0')
        return B_BAD_VALUE;
    *fullName = std::string(kUserNamespace) + name;
    // The prefix takes 5 bytes: a name of 250 gives 255 and passes, one of 251 gives 256 and is
    // refused here.
    if (fullName->size() > kMaxFullAttributeName)
        return B_NAME_TOO_LONG;
    return B_OK;
}

// Extended attribute calls say ENODATA for an attribute that is not there.
static status_t attribute_error(int error)
{
    // Kept apart from other errors so that callers can tell a missing attribute from a failed
    // call: WriteAttr then starts from an empty value, and BNodeInfo::SetType counts the removal
    // as done.
    return error == ENODATA ? B_ENTRY_NOT_FOUND : status_from_errno(error);
}

// What ReadAttr and WriteAttr refuse before touching the attribute.
static status_t check_attribute_call(status_t nodeStatus, const char* name, off_t offset, const void* buffer,
                                     size_t length, std::string* fullName)
{
    status_t status = full_attribute_name(nodeStatus, name, fullName);
    if (status != B_OK)
        return status;
    if (offset < 0 || (buffer == nullptr && length > 0))
        return B_BAD_VALUE;
    return B_OK;
}

BNode::BNode() : fFd(-1), fStatus(B_NO_INIT) {}

BNode::BNode(const entry_ref* ref) : fFd(-1), fStatus(B_NO_INIT)
{
    SetTo(ref);
}

BNode::BNode(const BEntry* entry) : fFd(-1), fStatus(B_NO_INIT)
{
    SetTo(entry);
}

BNode::BNode(const char* path) : fFd(-1), fStatus(B_NO_INIT)
{
    SetTo(path);
}

BNode::BNode(const BDirectory* dir, const char* path) : fFd(-1), fStatus(B_NO_INIT)
{
    SetTo(dir, path);
}

BNode::~BNode()
{
    BNode::Unset();
}

status_t BNode::SetTo(const entry_ref* ref)
{
    std::string path;
    // OpenNode takes path by reference, so it sees what PathOfRef wrote in whatever order the
    // arguments are evaluated. A failure goes in as a status, which OpenNode stores for InitCheck.
    return OpenNode(PathOfRef(ref, &path), path, O_RDONLY);
}

status_t BNode::SetTo(const BEntry* entry)
{
    std::string path;
    return OpenNode(PathOfEntry(entry, &path), path, O_RDONLY);
}

status_t BNode::SetTo(const char* path)
{
    return SetTo(nullptr, path);
}

status_t BNode::SetTo(const BDirectory* dir, const char* path)
{
    std::string absolute;
    return OpenNode(ResolvePath(dir, path, &absolute), absolute, O_RDONLY);
}

void BNode::Unset()
{
    // Descriptor 0 is a valid one, so -1 stands for none. Resetting fFd keeps a second Unset, such
    // as the destructor's, from closing a number that may by then belong to another file.
    if (fFd >= 0)
        close(fFd);
    fFd = -1;
    fPath.clear();
    fStatus = B_NO_INIT;
}

status_t BNode::InitCheck() const
{
    return fStatus;
}

status_t BNode::ResolvePath(const BDirectory* dir, const char* path, std::string* absolute)
{
    if (path == nullptr)
        return B_BAD_VALUE;
    std::string joined;
    // An absolute path ignores the folder, though the folder must still be valid. Folder "/a" with
    // "b/c" gives "/a/b/c", and with "" the folder itself, because Join drops an empty leaf.
    if (dir != nullptr) {
        if (dir->InitCheck() != B_OK)
            return B_BAD_VALUE;
        joined = path[0] == '/' ? std::string(path) : Join(dir->fPath, path);
        // joined is declared outside this block because path points into it until get_ref_for_path
        // returns.
        path = joined.c_str();
    }
    entry_ref ref;
    status_t status = get_ref_for_path(path, &ref);
    if (status != B_OK)
        return status;
    return PathOfRef(&ref, absolute);
}

status_t BNode::PathOfEntry(const BEntry* entry, std::string* path)
{
    if (entry == nullptr || entry->InitCheck() != B_OK)
        return B_BAD_VALUE;
    *path = entry->fPath;
    return B_OK;
}

void BNode::Adopt(int fd, const std::string& path)
{
    // Takes over fd without closing an earlier one, so Unset must come first, as in OpenNode.
    fFd = fd;
    fPath = path;
    fStatus = B_OK;
}

status_t BNode::OpenNode(status_t found, const std::string& path, int flags)
{
    // The old node is let go even when the new one was not found: after a failed SetTo the object
    // holds no node.
    Unset();
    if (found != B_OK)
        return fStatus = found;
    // O_NONBLOCK keeps a FIFO or a device from holding the open up.
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return fStatus = status_from_errno(errno);
    Adopt(fd, path);
    return B_OK;
}

status_t BNode::GetStat(struct stat* st) const
{
    // The reason why opening failed stays in fStatus, for InitCheck; calls on such a node answer
    // B_NO_INIT.
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (st == nullptr)
        return B_BAD_VALUE;
    return fstat(fFd, st) == 0 ? B_OK : status_from_errno(errno);
}

status_t BNode::Sync()
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    return fsync(fFd) == 0 ? B_OK : status_from_errno(errno);
}

status_t BNode::ReadWholeAttr(const std::string& name, std::string* value) const
{
    // The attribute may grow between asking its size and reading it: ask again.
    for (int attempt = 0; attempt < 4; attempt++) {
        ssize_t size = fgetxattr(fFd, name.c_str(), nullptr, 0);
        if (size < 0)
            return attribute_error(errno);
        value->resize(size);
        ssize_t read = fgetxattr(fFd, name.c_str(), &(*value)[0], value->size());
        if (read >= 0) {
            value->resize(read);
            return B_OK;
        }
        // ERANGE means that the value outgrew the buffer since it was measured, the one error
        // worth another round. After four such rounds the caller gets B_BUSY.
        if (errno != ERANGE)
            return attribute_error(errno);
    }
    return B_BUSY;
}

ssize_t BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer, size_t length)
{
    std::string fullName, value;
    status_t status = check_attribute_call(fStatus, name, offset, buffer, length, &fullName);
    if (status == B_OK)
        status = ReadWholeAttr(fullName, &value);
    if (status != B_OK)
        return status;
    // Reading at or past the end is not an error. With a value of 10 bytes, 8 bytes asked for at
    // offset 6 give 4, and at offset 10 they give 0.
    if ((uint64)offset >= value.size())
        return 0;
    size_t count = min_c(length, value.size() - (size_t)offset);
    memcpy(buffer, value.data() + offset, count);
    return count;
}

ssize_t BNode::WriteAttr(const char* name, type_code, off_t offset, const void* buffer, size_t length)
{
    std::string fullName, value;
    status_t status = check_attribute_call(fStatus, name, offset, buffer, length, &fullName);
    if (status != B_OK)
        return status;
    // Subtracting offset from the limit, instead of adding it to length, avoids an overflow; the
    // first test keeps the subtraction from going below zero.
    if ((uint64)offset > kMaxAttributeSize || length > kMaxAttributeSize - (size_t)offset)
        return B_BAD_VALUE;

    // fsetxattr replaces the whole value, so a write further in has to start from the old one. A
    // write at offset 0 skips this and leaves just the new bytes: 4 bytes written over a value of
    // 10 make it 4 long.
    if (offset > 0) {
        status = ReadWholeAttr(fullName, &value);
        if (status != B_OK && status != B_ENTRY_NOT_FOUND)
            return status;
    }
    // With an old value of 10 bytes, 4 bytes at offset 2 leave the size at 10, while 4 at offset
    // 12 make it 16, with bytes 10 and 11 zero.
    if (value.size() < (size_t)offset + length)
        value.resize((size_t)offset + length, '\0');
    if (length > 0)
        memcpy(&value[offset], buffer, length);
    if (fsetxattr(fFd, fullName.c_str(), value.data(), value.size(), 0) != 0)
        return attribute_error(errno);
    return length;
}

status_t BNode::RemoveAttr(const char* name)
{
    std::string fullName;
    status_t status = full_attribute_name(fStatus, name, &fullName);
    if (status != B_OK)
        return status;
    return fremovexattr(fFd, fullName.c_str()) == 0 ? B_OK : attribute_error(errno);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info)
{
    std::string fullName;
    status_t status = full_attribute_name(fStatus, name, &fullName);
    if (status != B_OK)
        return status;
    if (info == nullptr)
        return B_BAD_VALUE;
    ssize_t size = fgetxattr(fFd, fullName.c_str(), nullptr, 0);
    if (size < 0)
        return attribute_error(errno);
    // WriteAttr does not store the type it is given, so there is none to give back.
    info->type = B_RAW_TYPE;
    info->size = size;
    return B_OK;
}
