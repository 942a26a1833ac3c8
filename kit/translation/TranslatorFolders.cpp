/*
 * Works out which folders may hold add-ons and lists the add-on files in one of them. The folders
 * come from the environment or from the executable's own place, and are returned without checking
 * that they exist; add_on_files_in gives an empty list for one it cannot open.
 */
#include "TranslatorFolders.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace translation {

std::vector<std::string> split_folder_list(const std::string& list)
{
    std::vector<std::string> folders;
    size_t start = 0;
    // For "a::b" the passes start at 0, 2 and 3, and the middle one is empty and dropped. The loop
    // ends when start passes the list's size.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

static std::string executable_folder()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    std::string exe(path, (size_t)length);
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::vector<std::string> default_translator_folders()
{
    const char* list = getenv("TRANSLATORS");
    // A variable that is set replaces the defaults entirely, even if it names no folder.
    if (list != nullptr)
        return split_folder_list(list);

    std::vector<std::string> folders;
    std::string exeFolder = executable_folder();
    if (exeFolder.empty())
        return folders;
    folders.push_back(exeFolder + "/../translators");
    folders.push_back(exeFolder + "/../lib/vistrel/translators");
#ifdef VISTREL_INSTALL_LIBDIR
    std::string installed = exeFolder + "/../" VISTREL_INSTALL_LIBDIR "/vistrel/translators";
    // With a library folder of "lib" this equals the entry just added, and its add-ons would be
    // listed twice.
    if (installed != folders.back())
        folders.push_back(installed);
#endif
    return folders;
}

static bool is_add_on_name(const std::string& name)
{
    return name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0 && name[0] != '.';
}

std::vector<std::string> add_on_files_in(const std::string& folder)
{
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return files;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!is_add_on_name(name))
            continue;
        std::string path = folder + "/" + name;
        struct stat st;
        // stat follows symbolic links, so a link to a regular file counts and a dangling one is
        // skipped.
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.push_back(path);
    }
    closedir(dir);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace translation
