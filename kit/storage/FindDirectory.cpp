// find_directory: the standard folders of a Linux desktop.
#include "FindDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Path.h"
#include "StoragePaths.h"

using namespace storage_paths;

// Applies to each folder create_folders makes, missing parents included; the umask can narrow it
// further.
static const mode_t kPrivateFolderMode = 0700;

static bool absolute_variable(const char* name, std::string* value)
{
    const char* text = getenv(name);
    if (text == nullptr || text[0] != '/')
        return false;
    *value = text;
    return true;
}

static status_t home_folder(std::string* home)
{
    if (absolute_variable("HOME", home))
        return B_OK;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr
        || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return B_ENTRY_NOT_FOUND;
    }
    *home = found->pw_dir;
    return B_OK;
}

// An XDG base folder: the variable when it holds an absolute path, else the
// default below the home folder.
static status_t xdg_folder(const char* variable, const char* homeDefault, std::string* folder)
{
    if (absolute_variable(variable, folder))
        return B_OK;
    std::string home;
    status_t status = home_folder(&home);
    if (status != B_OK)
        return status;
    *folder = Join(home, homeDefault);
    return B_OK;
}

static status_t folder_for(directory_which which, std::string* folder)
{
    switch (which) {
        case B_USER_DIRECTORY:
            return home_folder(folder);
        case B_USER_SETTINGS_DIRECTORY:
        case B_USER_CONFIG_DIRECTORY:
            return xdg_folder("XDG_CONFIG_HOME", ".config", folder);
        case B_USER_DATA_DIRECTORY:
            return xdg_folder("XDG_DATA_HOME", ".local/share", folder);
        case B_USER_CACHE_DIRECTORY:
            return xdg_folder("XDG_CACHE_HOME", ".cache", folder);
        case B_SYSTEM_TEMP_DIRECTORY:
            if (!absolute_variable("TMPDIR", folder))
                *folder = "/tmp";
            return B_OK;
    }
    // Reached for a value of which that no case above names.
    return B_BAD_VALUE;
}

// Makes folder and the folders above it that are missing.
static status_t create_folders(const std::string& folder)
{
    // For "/a/b" the first round makes "/a"; the next find gives npos, so substr yields the whole
    // "/a/b" and the loop ends. Starting at 1 skips the root.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        // EEXIST also comes back when the name belongs to a plain file; the stat below tells the
        // two apart.
        if (mkdir(part.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
            return status_from_errno(errno);
        if (slash == std::string::npos)
            break;
    }
    struct stat st;
    // stat follows symbolic links, so a link to a folder is accepted.
    if (stat(folder.c_str(), &st) != 0)
        return status_from_errno(errno);
    if (!S_ISDIR(st.st_mode))
        return B_NOT_A_DIRECTORY;
    return B_OK;
}

status_t find_directory(directory_which which, BPath* path, bool createIt)
{
    if (path == nullptr)
        return B_BAD_VALUE;
    std::string folder;
    status_t status = folder_for(which, &folder);
    if (status == B_OK && createIt)
        status = create_folders(folder);
    if (status != B_OK) {
        path->Unset();
        return status;
    }
    return path->SetTo(folder.c_str());
}

status_t find_directory(directory_which which, dev_t, bool createIt, char* path, int32 length)
{
    if (path == nullptr || length <= 0)
        return B_BAD_VALUE;
    BPath found;
    status_t status = find_directory(which, &found, createIt);
    if (status != B_OK)
        return status;
    size_t size = strlen(found.Path()) + 1;
    if (size > (size_t)length)
        return B_NAME_TOO_LONG;
    memcpy(path, found.Path(), size);
    return B_OK;
}
