/*
 * Gives a test process its own scratch folder and helpers for whole files. The first call to
 * scratch_path or settings_folder makes the folder and points XDG_CONFIG_HOME at it, so one of
 * them must run before anything reads the configuration home. Later calls reuse the same folder,
 * and the other functions work without it.
 */
#include "ScratchFiles.h"

#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace test {

namespace {

const std::string& private_folder()
{
    static std::string folder = [] {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/vistrel-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        std::string path = made != nullptr ? made : "/tmp";
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        return path;
    }();
    return folder;
}

}  // namespace

std::string scratch_path(const std::string& name)
{
    return private_folder() + "/" + name;
}

std::string settings_folder()
{
    return private_folder() + "/vistrel/translators";
}

std::string testdata_path(const std::string& relative)
{
    return std::string(VISTREL_SOURCE_DIR) + "/tests/testdata/" + relative;
}

std::vector<std::string> files_in(const std::string& folder, const std::string& suffix)
{
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened gives an empty list, as one without matches does.
    if (dir == nullptr)
        return files;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // Strictly longer, so a file named just ".png" is left out; for "a.png" the comparison
        // starts at 5 - 4 = 1.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(folder + "/" + name);
    }
    closedir(dir);
    // readdir promises no order.
    std::sort(files.begin(), files.end());
    return files;
}

std::string leaf_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<uint8> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::vector<uint8>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

std::vector<uint8> bytes_of(const BMallocIO& stream)
{
    const uint8* data = (const uint8*)stream.Buffer();
    return std::vector<uint8>(data, data + stream.BufferLength());
}

}  // namespace test
