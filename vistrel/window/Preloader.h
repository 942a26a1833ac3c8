// Preloader: decodes the pictures a window may show next (its neighbours in the
// folder) ahead of time, so that stepping onto one shows it at once. One thread of
// the lowest priority decodes the wanted pictures one after the other; at most two
// are kept, and only while they fit in a quarter of the memory the system has
// available, checked again before every decode and at every Want, so the pictures
// ahead are the first to go when memory runs short. A picture no longer wanted is
// dropped, and its decode, if running, is cancelled at its next row.
//
// Only stills are kept: an animated picture, or one the translator delivered in a
// palette, is loaded by the window itself as before.
//
// Want and Take are called from one thread (the window's); the destructor cancels
// and waits for the decode that runs.
#pragma once

#include <atomic>
#include <ctime>
#include <sys/types.h>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TranslationDefs.h"

class BBitmap;

class Preloader {
public:
    static constexpr size_t kMostPictures = 2;

    Preloader();
    ~Preloader();

    Preloader(const Preloader&) = delete;
    Preloader& operator=(const Preloader&) = delete;

    // These pictures are wanted now, in that order; others are dropped.
    void Want(const std::vector<std::string>& paths);
    // The decoded picture of `path` (the caller owns it) and its translator, or
    // nullptr when it is not decoded yet or its file changed since.
    BBitmap* Take(const std::string& path, translator_info* translator);

    // How many pictures are decoded and kept now.
    size_t CountReady();

    // The bytes the system can still give, as the kernel estimates them; 0 if unknown.
    static size_t AvailableMemory();

private:
    struct Entry {
        std::string path;
        std::unique_ptr<BBitmap> bitmap;
        translator_info translator;
        struct timespec modified = {0, 0};
        off_t size = -1;
    };

    static bool Unchanged(const Entry& entry);

    void Run();
    bool Decode(const std::string& path, Entry* entry);
    bool FitsLocked(size_t extraBytes) const;
    void DropUnwantedLocked();

    std::mutex fLock;
    std::condition_variable fChanged;
    std::vector<std::string> fWanted;
    std::vector<Entry> fReady;
    std::string fDecoding;
    std::atomic<bool> fCancelDecode{false};
    bool fQuit = false;
    std::thread fThread;
};
