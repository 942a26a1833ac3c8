// Add-on files that would bring the loader down or that it cannot use: each is
// refused with B_NOT_AN_EXECUTABLE and one line on standard error naming it. Each
// load runs in a child process with a deadline, so a file that crashes or blocks the
// loader fails the case instead of the suite.
#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "OS.h"
#include "image.h"

namespace {

const std::string kFixture = std::string(KERNEL_ADDON_DIR) + "/libkernelfixture.so";

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

template <class Field>
void poke(std::string& bytes, size_t offset, Field value)
{
    memcpy(&bytes[offset], &value, sizeof(value));
}

// How a load in a child process ended, and what it wrote to standard error.
struct ChildLoad {
    std::string outcome;  // "refused", "loaded", "failed otherwise", a signal or "hung"
    std::string errors;
};

ChildLoad load_in_child(const std::string& path, const std::string& errorsPath)
{
    const pid_t child = fork();
    if (child == 0) {
        const int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errors, STDERR_FILENO);
        const image_id image = load_add_on(path.c_str());
        _exit(image == B_NOT_AN_EXECUTABLE ? 0 : image >= 0 ? 1 : 2);
    }
    ChildLoad result;
    int status = 0;
    const bigtime_t end = system_time() + 10000000;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (system_time() > end) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            result.outcome = "hung";
            return result;
        }
        snooze(5000);
    }
    if (WIFSIGNALED(status))
        result.outcome = std::string("killed by ") + strsignal(WTERMSIG(status));
    else
        result.outcome = WEXITSTATUS(status) == 0   ? "refused"
                         : WEXITSTATUS(status) == 1 ? "loaded"
                                                    : "failed otherwise";
    result.errors = read_file(errorsPath);
    return result;
}

}  // namespace

TEST(AddOnFileTest, BrokenFilesAreRefusedAndNamed)
{
    const std::string sound = read_file(kFixture);
    ASSERT_GT(sound.size(), sizeof(Elf64_Ehdr));
    Elf64_Ehdr header;
    memcpy(&header, sound.data(), sizeof(header));

    const struct {
        const char* name;
        std::function<std::string()> bytes;
    } cases[] = {
        {"empty", [] { return std::string(); }},
        {"short-header", [&] { return sound.substr(0, 20); }},
        {"wrong-class",
         [&] {
             std::string b = sound;
             b[EI_CLASS] = ELFCLASS32;
             return b;
         }},
        {"wrong-machine",
         [&] {
             std::string b = sound;
             poke<uint16_t>(b, 18, uint16_t(header.e_machine + 1));
             return b;
         }},
        {"headers-past-end",
         [&] {
             std::string b = sound;
             poke<uint64_t>(b, 32, sound.size());
             return b;
         }},
        // An interrupted copy: the later segments are missing.
        {"cut-in-half", [&] { return sound.substr(0, sound.size() / 2); }},
        {"not-elf", [] { return std::string(4096, 'x'); }},
    };
    const std::string folder = ::testing::TempDir() + "addon-file-test";
    mkdir(folder.c_str(), 0755);
    for (const auto& c : cases) {
        const std::string path = folder + "/lib" + c.name + ".so";
        write_file(path, c.bytes());
        const ChildLoad load = load_in_child(path, folder + "/errors.txt");
        EXPECT_EQ("refused", load.outcome) << c.name;
        EXPECT_EQ(1, std::count(load.errors.begin(), load.errors.end(), '\n')) << c.name << ": " << load.errors;
        EXPECT_NE(std::string::npos, load.errors.find(path)) << c.name << ": " << load.errors;
    }

    // Not a regular file: opening a FIFO as the loader does would wait for a writer.
    const std::string fifo = folder + "/libfifo.so";
    unlink(fifo.c_str());
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    EXPECT_EQ("refused", load_in_child(fifo, folder + "/errors.txt").outcome);

    // The sound file still loads, saying nothing.
    const ChildLoad good = load_in_child(kFixture, folder + "/errors.txt");
    EXPECT_EQ("loaded", good.outcome);
    EXPECT_EQ("", good.errors);
}
