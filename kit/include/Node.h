// BNode: an open file system node (file, folder, or whatever a link leads to) and
// its attributes. It holds a file descriptor, closed when the node is unset or
// destroyed; opening never blocks (a FIFO without a writer opens at once).
//
// Attributes are Linux extended attributes in the "user." namespace: the attribute
// "mime_type" is the extended attribute "user.mime_type". Extended attributes carry
// no type, so the type given to WriteAttr is not kept and GetAttrInfo reports
// B_RAW_TYPE. A missing attribute is B_ENTRY_NOT_FOUND; a file system that keeps no
// user attributes answers B_UNSUPPORTED and is left as it was.
// Not locked: one thread uses a node at a time.
#pragma once

#include <string>
#include <sys/stat.h>

#include "StorageDefs.h"
#include "SupportDefs.h"

class BDirectory;
class BEntry;
struct entry_ref;

class BNode {
public:
    BNode();
    BNode(const entry_ref* ref);
    BNode(const BEntry* entry);
    BNode(const char* path);
    BNode(const BDirectory* dir, const char* path);
    virtual ~BNode();

    BNode(const BNode&) = delete;
    BNode& operator=(const BNode&) = delete;

    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const BEntry* entry);
    status_t SetTo(const char* path);
    status_t SetTo(const BDirectory* dir, const char* path);
    virtual void Unset();
    status_t InitCheck() const;

    status_t GetStat(struct stat* st) const;
    status_t Sync();

    // Reads up to length bytes of the attribute from offset on; returns the bytes
    // read (0 past its end) or a negative error.
    ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer, size_t length);
    // Writing at offset 0 replaces the whole attribute; a later offset keeps what is
    // before it (gaps are zero bytes). Returns the bytes written or a negative error.
    ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer, size_t length);
    status_t RemoveAttr(const char* name);
    status_t GetAttrInfo(const char* name, attr_info* info);

    // Linux keeps at most this many bytes in one extended attribute.
    static constexpr size_t kMaxAttributeSize = 65536;

protected:
    // Resolves path (relative ones from the current folder, or from dir when given)
    // to an absolute path whose folder exists.
    static status_t ResolvePath(const BDirectory* dir, const char* path, std::string* absolute);
    // The absolute path an initialised entry holds; B_BAD_VALUE otherwise.
    static status_t PathOfEntry(const BEntry* entry, std::string* path);
    // Takes over fd as this node's descriptor, named by path.
    void Adopt(int fd, const std::string& path);
    // Unsets the node, then opens path; found is how working out path went, and a
    // failure there becomes the node's status.
    status_t OpenNode(status_t found, const std::string& path, int flags);

    int fFd;
    std::string fPath;  // absolute path the node was opened by
    status_t fStatus;

private:
    status_t ReadWholeAttr(const std::string& name, std::string* value) const;
};
