/*
 * Keeps one folder path as a line of text on disk and turns it back into an entry_ref. Remember
 * writes the line, Remembered reads it, and StartFolder tries Remembered before its fallbacks;
 * writer and reader meet because both take the path from StateFile. Nothing is held in memory
 * between calls, and failures show only as false or as a Remember that changes nothing.
 */
#include "PanelFolderMemory.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FindDirectory.h"
#include "Path.h"

namespace kit {

namespace {

bool IsFolder(const std::string& path)
{
    struct stat st;
    return !path.empty() && path[0] == '/' && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string StateHome()
{
    const char* state = getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME counts as unset, as for the other XDG folders.
    if (state != nullptr && state[0] == '/')
        return state;
    BPath home;
    if (find_directory(B_USER_DIRECTORY, &home) != B_OK)
        return "";
    return std::string(home.Path()) + "/.local/state";
}

// Makes each ancestor in turn, as mkdir makes one level at a time: for "/a/b" first "/a", then
// "/a/b" once find returns npos. A failed mkdir is fine where the folder already exists. The path
// must be absolute, since IsFolder refuses others.
bool MakeFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && !IsFolder(part))
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

bool RefFor(const std::string& path, entry_ref* ref)
{
    return IsFolder(path) && get_ref_for_path(path.c_str(), ref) == B_OK;
}

}  // namespace

std::string PanelFolderMemory::ProgramName()
{
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (length <= 0)
        return "";
    // readlink adds no terminating zero, so the returned length bounds the string.
    std::string path(exe, size_t(length));
    return path.substr(path.rfind('/') + 1);
}

std::string PanelFolderMemory::StateFile()
{
    std::string home = StateHome();
    std::string program = ProgramName();
    if (home.empty() || program.empty())
        return "";
    return home + "/" + program + "/panel-folder";
}

bool PanelFolderMemory::Remembered(entry_ref* folder)
{
    std::string file = StateFile();
    if (file.empty())
        return false;
    std::ifstream in(file);
    std::string path;
    return std::getline(in, path) && RefFor(path, folder);
}

bool PanelFolderMemory::StartFolder(entry_ref* folder)
{
    if (Remembered(folder))
        return true;
    char current[PATH_MAX];
    if (getcwd(current, sizeof(current)) != nullptr && std::string(current) != "/" && RefFor(current, folder))
        return true;
    BPath home;
    return find_directory(B_USER_DIRECTORY, &home) == B_OK && RefFor(home.Path(), folder);
}

void PanelFolderMemory::Remember(const entry_ref& folder)
{
    BPath path(&folder);
    std::string file = StateFile();
    if (path.Path() == nullptr || file.empty() || !MakeFolders(file.substr(0, file.rfind('/'))))
        return;
    std::string written = file + ".new-" + std::to_string(getpid());
    {
        std::ofstream out(written, std::ios::trunc);
        out << path.Path() << "\n";
        // Flushing here brings a full disk to light before the rename can replace the good file.
        if (!out.flush()) {
            unlink(written.c_str());
            return;
        }
    }
    if (rename(written.c_str(), file.c_str()) != 0)
        unlink(written.c_str());
}

}  // namespace kit
