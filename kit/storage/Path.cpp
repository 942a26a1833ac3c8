// BPath: an absolute path name.
#include "Path.h"

#include <cstring>

#include "Directory.h"
#include "Entry.h"
#include "StoragePaths.h"

using namespace storage_paths;

static bool ends_with(const std::string& text, const char* tail)
{
    size_t length = strlen(tail);
    return text.size() >= length && text.compare(text.size() - length, length, tail) == 0;
}

// A path that is already in its plain form needs no look at the file system.
static bool needs_normalizing(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return true;
    // The root has to pass here, or the test for a trailing '/' below would send it to the file
    // system.
    if (path == "/")
        return false;
    // "/a/../b", "/a/" and "/a/.." match; "/a/..b" and "/a/.b" do not, as dots count only when
    // they make up a whole component.
    return path.find("//") != std::string::npos || path.find("/./") != std::string::npos
           || path.find("/../") != std::string::npos || ends_with(path, "/.") || ends_with(path, "/..")
           || path.back() == '/';
}

static status_t normalize(const std::string& path, std::string* normalized)
{
    entry_ref ref;
    status_t status = get_ref_for_path(path.c_str(), &ref);
    if (status != B_OK)
        return status;
    return PathOfRef(&ref, normalized);
}

BPath::BPath() : fStatus(B_NO_INIT) {}

BPath::BPath(const BPath& path) : fPath(path.fPath), fStatus(path.fStatus) {}

BPath::BPath(const entry_ref* ref) : fStatus(B_NO_INIT)
{
    SetTo(ref);
}

BPath::BPath(const BEntry* entry) : fStatus(B_NO_INIT)
{
    SetTo(entry);
}

BPath::BPath(const char* dir, const char* leaf, bool normalize) : fStatus(B_NO_INIT)
{
    SetTo(dir, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize) : fStatus(B_NO_INIT)
{
    SetTo(dir, leaf, normalize);
}

BPath::~BPath() {}

BPath& BPath::operator=(const BPath& path)
{
    fPath = path.fPath;
    fStatus = path.fStatus;
    return *this;
}

BPath& BPath::operator=(const char* path)
{
    if (path == nullptr)
        Unset();
    else
        SetTo(path);
    return *this;
}

status_t BPath::SetTo(const char* dir, const char* leaf, bool normalizeIt)
{
    Unset();
    if (dir == nullptr || dir[0] == '\0' || (leaf != nullptr && leaf[0] == '/'))
        return fStatus = B_BAD_VALUE;
    std::string path = dir;
    // With leaf "b", both "/a" and "/a/" give "/a/b". dir is not empty here, so back() has a
    // character to look at.
    if (leaf != nullptr && leaf[0] != '\0')
        path = path.back() == '/' ? path + leaf : path + "/" + leaf;

    if (normalizeIt || needs_normalizing(path)) {
        std::string normalized;
        status_t status = normalize(path, &normalized);
        if (status != B_OK)
            return fStatus = status;
        path = normalized;
    }
    return SetToChecked(path);
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalizeIt)
{
    Unset();
    if (dir == nullptr || dir->InitCheck() != B_OK)
        return fStatus = B_BAD_VALUE;
    return SetTo(dir->fPath.c_str(), leaf, normalizeIt);
}

status_t BPath::SetTo(const entry_ref* ref)
{
    Unset();
    std::string path;
    status_t status = PathOfRef(ref, &path);
    if (status != B_OK)
        return fStatus = status;
    // PathOfRef checks the name for '/' but not for dots: a ref to ".." in "/a" comes out as
    // "/a/.." and has to go through the full SetTo.
    if (needs_normalizing(path))
        return SetTo(path.c_str());
    return SetToChecked(path);
}

status_t BPath::SetTo(const BEntry* entry)
{
    Unset();
    if (entry == nullptr || entry->InitCheck() != B_OK)
        return fStatus = B_BAD_VALUE;
    return SetToChecked(entry->fPath);
}

status_t BPath::SetToChecked(std::string path)
{
    // Leaves room for a terminating zero: the longest path accepted has B_PATH_NAME_LENGTH - 1
    // bytes.
    if (path.size() >= B_PATH_NAME_LENGTH)
        return fStatus = B_NAME_TOO_LONG;
    fPath = std::move(path);
    return fStatus = B_OK;
}

void BPath::Unset()
{
    fPath.clear();
    fStatus = B_NO_INIT;
}

status_t BPath::InitCheck() const
{
    return fStatus;
}

status_t BPath::Append(const char* path, bool normalizeIt)
{
    if (fStatus != B_OK)
        return B_BAD_VALUE;
    if (path == nullptr || path[0] == '/')
        return B_BAD_VALUE;
    // Built in a second BPath for two reasons: SetTo clears its target first, which would empty
    // the fPath handed in as dir, and a failure must leave this path as it was.
    BPath appended;
    status_t status = appended.SetTo(fPath.c_str(), path, normalizeIt);
    if (status == B_OK)
        *this = appended;
    return status;
}

const char* BPath::Path() const
{
    return fStatus == B_OK ? fPath.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
    if (fStatus != B_OK)
        return nullptr;
    // The result points into fPath, so it lasts only until this path changes. "/a/b" gives "b",
    // and the root gives "".
    return fPath.c_str() + fPath.rfind('/') + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (parent == nullptr)
        return B_BAD_VALUE;
    if (fPath == "/")
        return B_ENTRY_NOT_FOUND;
    // FolderOf returns a new string, so parent may be this same object. The folder's path is never
    // longer than fPath, which has passed the length check already.
    return parent->SetToChecked(FolderOf(fPath));
}

bool BPath::operator==(const BPath& path) const
{
    // The status counts too: two unset paths are equal, but an unset one and one that failed with
    // B_BAD_VALUE are not, though both are empty.
    return fStatus == path.fStatus && fPath == path.fPath;
}

bool BPath::operator==(const char* path) const
{
    // An object without a path equals nullptr and no string, not even "".
    if (fStatus != B_OK || path == nullptr)
        return fStatus != B_OK && path == nullptr;
    return fPath == path;
}

bool BPath::operator!=(const BPath& path) const
{
    return !(*this == path);
}

bool BPath::operator!=(const char* path) const
{
    return !(*this == path);
}
