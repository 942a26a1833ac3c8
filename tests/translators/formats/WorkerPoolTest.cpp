// The translators share the process's one pool of pixel workers: after a JPEG, a
// TIFF and a WebP with colour profiles have been read (each converted on the
// workers, through three add-ons), the threads the process has gained are that
// pool's, each named, and no more of them than one pool holds.

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "ConversionWorkers.h"
#include "FixtureWriters.h"
#include "FormatTestSupport.h"

using namespace test;

namespace {

// The kernel names of the process's threads, by thread.
std::map<pid_t, std::string> thread_names()
{
    std::map<pid_t, std::string> names;
    if (DIR* folder = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(folder)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::getline(comm, names[atoi(entry->d_name)]);
        }
        closedir(folder);
    }
    return names;
}

// The names of the threads not in before, sorted.
std::multiset<std::string> gained_since(const std::map<pid_t, std::string>& before)
{
    std::multiset<std::string> gained;
    for (const auto& [thread, name] : thread_names()) {
        if (before.count(thread) == 0)
            gained.insert(name);
    }
    return gained;
}

TEST(WorkerPool, PicturesWithProfilesThroughThreeTranslatorsLeaveOnePoolOfNamedWorkers)
{
    // The roster and its add-ons are loaded by a first picture that needs no workers.
    ASSERT_EQ(decode_bytes(jpeg_file(detailed_picture(8, 8), JPEGFixture())).status, B_OK);
    const std::map<pid_t, std::string> before = thread_names();

    // Large enough that each conversion is shared out among the workers.
    const Picture picture = detailed_picture(1024, 256);
    const std::vector<uint8> profile = adobe_rgb_profile();
    JPEGFixture jpeg;
    jpeg.icc = profile;
    TIFFFixture tiff;
    tiff.icc = profile;
    const struct {
        const char* format;
        std::vector<uint8> file;
    } files[] = {
        {"JPEG", jpeg_file(picture, jpeg)},
        {"TIFF", tiff_file(picture, tiff)},
        {"WebP", webp_file(picture, profile, 0)},
    };

    std::multiset<std::string> pool;
    for (int number = 1; number < ConversionWorkers::Shared().Parallelism(); number++)
        pool.insert(std::string(ConversionWorkers::kThreadName) + " " + std::to_string(number));
    for (const auto& f : files) {
        SCOPED_TRACE(f.format);
        Decoded decoded = decode_bytes(f.file);
        ASSERT_EQ(decoded.status, B_OK);
        // A worker names itself as it starts; threads of a translation may still be ending.
        std::multiset<std::string> gained;
        for (int wait = 0; wait < 500 && (gained = gained_since(before)) != pool; wait++)
            usleep(10000);
        EXPECT_EQ(gained, pool);
    }
}

}  // namespace
