// entry_ref and get_ref_for_path.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "Entry.h"
#include "StoragePaths.h"

using namespace storage_paths;

entry_ref::entry_ref() : device(0), directory(0), name(nullptr) {}

entry_ref::entry_ref(dev_t device, ino_t directory, const char* name)
    : device(device), directory(directory), name(nullptr)
{
    set_name(name);
}

entry_ref::entry_ref(const entry_ref& ref)
    : device(ref.device), directory(ref.directory), name(nullptr), folder(ref.folder)
{
    set_name(ref.name);
}

entry_ref::~entry_ref()
{
    free(name);
}

entry_ref& entry_ref::operator=(const entry_ref& ref)
{
    if (this != &ref) {
        device = ref.device;
        directory = ref.directory;
        folder = ref.folder;
        set_name(ref.name);
    }
    return *this;
}

status_t entry_ref::set_name(const char* newName)
{
    char* copy = nullptr;
    if (newName != nullptr) {
        copy = strdup(newName);
        if (copy == nullptr)
            return B_NO_MEMORY;
    }
    free(name);
    name = copy;
    return B_OK;
}

static int compare_names(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return (a != nullptr) - (b != nullptr);
    return strcmp(a, b);
}

bool entry_ref::operator==(const entry_ref& ref) const
{
    // folder plays no part: the same directory reached under another path still gives an equal
    // ref.
    return device == ref.device && directory == ref.directory && compare_names(name, ref.name) == 0;
}

bool entry_ref::operator!=(const entry_ref& ref) const
{
    return !(*this == ref);
}

// Orders by device, then directory, then name, the same fields that == compares, so two refs of
// which neither is less are equal.
bool entry_ref::operator<(const entry_ref& ref) const
{
    if (device != ref.device)
        return device < ref.device;
    if (directory != ref.directory)
        return directory < ref.directory;
    return compare_names(name, ref.name) < 0;
}

static status_t real_path(const std::string& path, std::string* resolved)
{
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return status_from_errno(errno);
    *resolved = real;
    free(real);
    return B_OK;
}

static std::string without_trailing_slashes(std::string path)
{
    // "/a/b//" becomes "/a/b", while "///" stops at "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Splits path into its resolved folder and its leaf. A leaf of "." or ".." (or the
// root itself) names a folder, which is resolved as a whole first.
static status_t resolve_folder_and_leaf(const std::string& path, std::string* folder, std::string* leaf)
{
    *leaf = LeafOf(path);
    // For /a/b/.. that resolves to /a, the result is folder / and leaf a.
    if (path == "/" || *leaf == "." || *leaf == "..") {
        std::string real;
        status_t status = real_path(path, &real);
        if (status != B_OK)
            return status;
        // The root has no name in a parent folder, so it stands as "." in itself.
        if (real == "/") {
            *folder = "/";
            *leaf = ".";
            return B_OK;
        }
        *folder = FolderOf(real);
        *leaf = LeafOf(real);
        return B_OK;
    }
    // Only the folder is resolved: the leaf may be missing, and a link there is kept as a link.
    return real_path(FolderOf(path), folder);
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    std::string absolute;
    status_t status = MakeAbsolute(path, &absolute);
    if (status != B_OK)
        return status;
    if (absolute.size() >= PATH_MAX)
        return B_NAME_TOO_LONG;

    std::string folder, leaf;
    status = resolve_folder_and_leaf(without_trailing_slashes(absolute), &folder, &leaf);
    if (status != B_OK)
        return status;
    if (leaf.size() >= B_FILE_NAME_LENGTH)
        return B_NAME_TOO_LONG;

    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
        return status_from_errno(errno);
    if (!S_ISDIR(st.st_mode))
        return B_NOT_A_DIRECTORY;

    entry_ref result(st.st_dev, st.st_ino, leaf.c_str());
    if (result.name == nullptr)
        return B_NO_MEMORY;
    result.folder = folder;
    *ref = result;
    return ref->name != nullptr ? B_OK : B_NO_MEMORY;
}
