// A folder of files made for a test and removed after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vistrel-panel-XXXXXX";
        const char* made = mkdtemp(pattern);
        fPath = made ? made : "";
    }
    ~ScratchFolder() {
        // An empty path means that no folder was made, and then nothing is removed.
        if (!fPath.empty())
            std::system(("rm -rf '" + fPath + "'").c_str());
    }

    const std::string& Path() const { return fPath; }
    std::string At(const std::string& name) const { return fPath + "/" + name; }

    // Writes `size` bytes of filler. It returns void because the fatal gtest assertions need that.
    void File(const std::string& name, size_t size = 0) const {
        FILE* file = fopen(At(name).c_str(), "wb");
        ASSERT_NE(file, nullptr) << name;
        for (size_t i = 0; i < size; i++)
            fputc('x', file);
        fclose(file);
    }
    void Folder(const std::string& name) const { ASSERT_EQ(mkdir(At(name).c_str(), 0755), 0) << name; }

private:
    std::string fPath;
};
