// A fresh folder under the system's temporary folder for one test, removed with
// everything in it afterwards; and a guard that changes the current folder for a
// test and changes it back.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vistrel-storage-XXXXXX").string();
        char* made = mkdtemp(&pattern[0]);
        if (made == NULL)
            ADD_FAILURE() << "cannot make a temporary folder";
        // Resolved, so that it compares equal to the paths the kit hands back.
        fPath = std::filesystem::canonical(pattern).string();
    }

    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }

    const std::string& Path() const { return fPath; }
    std::string Path(const std::string& leaf) const { return fPath + "/" + leaf; }

    void WriteFile(const std::string& leaf, const std::string& contents) const
    {
        std::ofstream(Path(leaf), std::ios::binary) << contents;
    }

    std::string ReadFile(const std::string& leaf) const
    {
        std::ifstream in(Path(leaf), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& leaf) const
    {
        std::error_code ignored;
        return std::filesystem::symlink_status(Path(leaf), ignored).type()
            != std::filesystem::file_type::not_found;
    }

private:
    std::string fPath;
};

class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& path)
        : fSaved(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~CurrentFolder() { std::filesystem::current_path(fSaved); }

private:
    std::filesystem::path fSaved;
};
