// A fresh folder under the system's temporary folder for one test, removed with
// everything in it afterwards; and a guard that changes the current folder for a
// test and changes it back. Header only, for tests: a folder that cannot be made
// is a test failure.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace test {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vistrel-test-XXXXXX").string();
        char* made = mkdtemp(&pattern[0]);
        if (made == nullptr)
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

    // A file of `size` bytes.
    void MakeFile(const std::string& leaf, size_t size = 0) const
    {
        std::ofstream file(Path(leaf), std::ios::binary);
        ASSERT_TRUE(file.good()) << leaf;
        file << std::string(size, 'x');
    }

    void MakeFolder(const std::string& leaf) const { ASSERT_EQ(mkdir(Path(leaf).c_str(), 0755), 0) << leaf; }

    std::string ReadFile(const std::string& leaf) const
    {
        std::ifstream in(Path(leaf), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& leaf) const
    {
        std::error_code ignored;
        return std::filesystem::symlink_status(Path(leaf), ignored).type() != std::filesystem::file_type::not_found;
    }

private:
    std::string fPath;
};

class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& path) : fSaved(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~CurrentFolder() { std::filesystem::current_path(fSaved); }

private:
    std::filesystem::path fSaved;
};

}  // namespace test
