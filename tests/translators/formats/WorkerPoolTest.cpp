// The translators share the process's one pool of pixel workers: after a JPEG, a
// TIFF and a WebP with colour profiles have been read (each converted on the
// workers, through three add-ons), the threads the process has gained are that
// pool's, each named, and no more of them than one pool holds. A JPEG XL picture is
// decoded and encoded on that pool too: libjxl starts no threads of its own.

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "ConversionWorkers.h"
#include "PictureFiles.h"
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
            // A thread that ends meanwhile has no name left to read.
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name))
                names[atoi(entry->d_name)] = name;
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

// The pool's threads, by the names they give themselves.
std::multiset<std::string> pool_names()
{
    std::multiset<std::string> pool;
    for (int number = 1; number < ConversionWorkers::Shared().Parallelism(); number++)
        pool.insert(std::string(ConversionWorkers::kThreadName) + " " + std::to_string(number));
    return pool;
}

// The names of the most threads the process had gained at one time while work()
// ran, from the start of work() to its end.
template <typename Work>
std::multiset<std::string> most_threads_gained_during(Work work)
{
    std::multiset<std::string> most;
    std::atomic<bool> done(false);
    std::atomic<bool> ready(false);
    std::thread watcher([&] {
        const std::map<pid_t, std::string> before = thread_names();
        ready = true;
        while (!done) {
            std::multiset<std::string> gained = gained_since(before);
            if (gained.size() > most.size())
                most = gained;
        }
    });
    while (!ready)
        std::this_thread::yield();
    work();
    done = true;
    watcher.join();
    return most;
}

std::string listed(const std::multiset<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += " \"" + name + "\"";
    return list;
}

TEST(WorkerPool, PicturesWithProfilesThroughThreeTranslatorsLeaveOnePoolOfNamedWorkers)
{
    // The roster and its add-ons are loaded by a first picture that needs no workers.
    ASSERT_EQ(decode_bytes(jpeg_file(detailed_picture(8, 8), JPEGFixture())).status, B_OK);
    // A sanitizer's runtime starts a thread of its own with the process's first one.
    std::thread([] {}).join();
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

    const std::multiset<std::string> pool = pool_names();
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

TEST(WorkerPool, JPEGXLIsDecodedAndEncodedOnThePoolAlone)
{
    // The pool and the add-ons are there before the JPEG XL work begins.
    ASSERT_EQ(decode_bytes(jpeg_file(detailed_picture(8, 8), JPEGFixture())).status, B_OK);
    const Picture picture = detailed_picture(1024, 768);
    const std::vector<uint8> file = jxl_file(picture, 1);
    ConversionWorkers::Shared().Run(ConversionWorkers::Shared().Parallelism(), [](int) {});

    const struct {
        const char* job;
        std::function<status_t()> work;
    } jobs[] = {
        {"decode", [&] { return decode_bytes(file).status; }},
        {"encode",
         [&] {
             BMallocIO bits;
             write_bits_stream(picture, B_RGB32, &bits);
             BMessage settings;
             settings.AddInt32("effort", 3);
             BMallocIO jxl;
             return encode_with("JPEG XL images", &bits, 'JXL ', &jxl, &settings);
         }},
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.job);
        status_t status = B_ERROR;
        const std::multiset<std::string> gained = most_threads_gained_during([&] { status = job.work(); });
        ASSERT_EQ(status, B_OK);
        // At most the thread that lets go of libjxl's memory once the frame is out.
        EXPECT_LE(gained.size(), 1u) << "threads gained:" << listed(gained);
    }
}

}  // namespace
