/*
 * Reads and writes the remembered choices as lines of text. Loading finds the path, reads a
 * bounded amount and hands it to the parser, which starts from the defaults and changes only what
 * a valid line states. Saving takes the same folder and writes every setting afresh, so lines the
 * program does not know are not carried over.
 */
#include "ViewerSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Errors.h"
#include "FindDirectory.h"
#include "Path.h"

namespace {

const char* const kFolderName = "vistrel";
const char* const kFileName = "settings";
const char* const kFitLargePictures = "fit-large-pictures";
// A settings file is a few lines; anything much longer is not one.
const std::streamsize kLargestFile = 64 * 1024;

std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string SettingsFolder()
{
    BPath path;
    // The last argument has the directory created if it is absent, so only the program's own
    // folder is left for saving to make.
    if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, true) != B_OK)
        return "";
    return std::string(path.Path()) + "/" + kFolderName;
}

}  // namespace

std::string ViewerSettingsPath()
{
    std::string folder = SettingsFolder();
    return folder.empty() ? folder : folder + "/" + kFileName;
}

ViewerSettings ParseViewerSettings(const std::string& text)
{
    ViewerSettings settings;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The first equals sign splits the line; later ones belong to the value.
        // "fit-large-pictures = yes" changes nothing, and of several valid lines the last wins.
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string name = Trimmed(line.substr(0, equals));
        std::string value = Trimmed(line.substr(equals + 1));
        if (name == kFitLargePictures && (value == "true" || value == "false"))
            settings.fitLargePictures = value == "true";
    }
    return settings;
}

ViewerSettings LoadViewerSettings()
{
    std::string path = ViewerSettingsPath();
    std::ifstream file(path, std::ios::binary);
    if (path.empty() || !file)
        return ViewerSettings();
    std::string text(size_t(kLargestFile), '\0');
    file.read(&text[0], kLargestFile);
    // A short file ends the read with eof and fail set but not bad, which is the normal case. A
    // full buffer means too long: 65535 bytes are accepted, 65536 are not.
    if (file.bad() || file.gcount() >= kLargestFile)
        return ViewerSettings();
    text.resize(size_t(file.gcount()));
    return ParseViewerSettings(text);
}

status_t SaveViewerSettings(const ViewerSettings& settings)
{
    std::string folder = SettingsFolder();
    if (folder.empty())
        return B_ENTRY_NOT_FOUND;
    // From the second save on the folder exists, so EEXIST is no error.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return status_from_errno(errno);
    std::string path = folder + "/" + kFileName;
    std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << kFitLargePictures << " = " << (settings.fitLargePictures ? "true" : "false") << "\n";
        // Buffered text may fail only when it is written out, so the flush must precede the check.
        // The block then closes the file before the rename.
        file.flush();
        if (!file) {
            unlink(temporary.c_str());
            return B_IO_ERROR;
        }
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        // Taken before unlink, which may overwrite errno.
        status_t error = status_from_errno(errno);
        unlink(temporary.c_str());
        return error;
    }
    return B_OK;
}
