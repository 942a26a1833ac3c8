/*
 * Takes path names apart and puts them together for the storage classes, working on the text
 * alone: nothing here asks whether a path exists, and links are not followed. MakeAbsolute is the
 * one function that calls the system, for the current folder. It and PathOfRef build their results
 * with Join, so both treat the root and the leaf "." alike.
 */
#include "StoragePaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "Entry.h"

namespace storage_paths {

status_t MakeAbsolute(const char* path, std::string* absolute)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    if (path[0] == '/') {
        *absolute = path;
        return B_OK;
    }
    // With a null buffer getcwd allocates one of the right length, freed below once Join has
    // copied it.
    char* cwd = getcwd(nullptr, 0);
    if (cwd == nullptr)
        return status_from_errno(errno);
    *absolute = Join(cwd, path);
    free(cwd);
    return B_OK;
}

std::string Join(const std::string& folder, const std::string& leaf)
{
    if (leaf.empty() || leaf == ".")
        return folder;
    if (!folder.empty() && folder.back() == '/')
        return folder + leaf;
    return folder + "/" + leaf;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string LeafOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

status_t CheckPlainName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || strcmp(name, ".") == 0 || strcmp(name, "..") == 0
        || strchr(name, '/') != nullptr) {
        return B_BAD_VALUE;
    }
    if (strlen(name) >= B_FILE_NAME_LENGTH)
        return B_NAME_TOO_LONG;
    return B_OK;
}

status_t PathOfRef(const entry_ref* ref, std::string* path)
{
    if (ref == nullptr || ref->name == nullptr || ref->name[0] == '\0' || strchr(ref->name, '/') != nullptr)
        return B_BAD_VALUE;
    if (ref->folder.empty() || ref->folder[0] != '/')
        return B_ENTRY_NOT_FOUND;
    *path = Join(ref->folder, ref->name);
    return B_OK;
}

bool IsWithin(const std::string& path, const std::string& folder)
{
    // The root already ends in '/', so the test below for a '/' after the folder would miss "/a".
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    // The '/' required after the folder keeps "/ab" out of "/a".
    return path == folder
           || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
               && path[folder.size()] == '/');
}

}  // namespace storage_paths
