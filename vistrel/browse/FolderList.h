// FolderList: the pictures of the folder a picture came from, for stepping to the
// next and previous one. The folder's files (hidden ones and folders aside) are
// kept in natural order (NaturalOrder); whether a file is a picture is asked only
// when stepping reaches it, through the identify function the list was made with
// (PictureSignature::IsPicture unless a caller gives another), and the answer is
// kept until the file changes. Files that are not pictures, cannot be read or have
// gone are passed over.
//
// Listing: StartListing reads the folder on a thread of the list's own, so that a
// window can start it once its first picture is drawn and never wait for it; a
// step made before the listing ends waits for it, and a step made without
// StartListing lists on the caller's thread. The folder is read again at a step
// whenever its modification time (to the nanosecond), device or inode differs from
// the reading before, so files added, removed or renamed meanwhile are seen. The
// current picture is kept by name: when its file has gone, the next picture is the
// one that followed it in the order, the previous one the one before.
//
// Stepping wraps around at both ends unless told not to (a slideshow stops there).
// All calls are made from one thread (the window's); the listing thread touches
// only what the lock guards. The destructor waits for a listing that runs.
#pragma once

#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unordered_map>
#include <vector>

#include "SupportDefs.h"

class FolderList {
public:
    typedef std::function<bool(const std::string& path)> IdentifyFunction;

    enum Direction { kPrevious = -1, kNext = 1 };

    // picturePath names the picture shown; its folder is the one listed.
    explicit FolderList(const std::string& picturePath, IdentifyFunction identify = nullptr);
    ~FolderList();

    FolderList(const FolderList&) = delete;
    FolderList& operator=(const FolderList&) = delete;

    void StartListing();

    // Makes the next or previous picture the current one and gives its path; false
    // (and nothing changed) when there is no other picture, or, without wrap, when
    // the current one is the last (first) picture.
    bool Step(Direction direction, bool wrap, std::string* path);

    // The picture shown is now another file of the same folder (a slideshow's entry).
    void SetCurrent(const std::string& picturePath);

    std::string CurrentPath() const;
    const std::string& Folder() const { return fFolder; }
    // The current picture's place among the folder's files as last listed, or -1
    // when it is not among them; and how many files that listing held.
    int32 IndexOfCurrent();
    int32 CountFiles();
    // How many times the folder has been read (the first listing included).
    int32 CountReadings();

private:
    struct FolderStamp {
        dev_t device = 0;
        ino_t inode = 0;
        struct timespec modified = {0, 0};
        bool operator==(const FolderStamp& other) const;
    };
    struct Verdict {
        struct timespec modified;
        off_t size;
        bool picture;
    };

    void ListInBackground();
    void WaitForListing(std::unique_lock<std::mutex>& lock);
    void ReadFolder();
    bool FolderChanged() const;
    bool IsPicture(const std::string& name);
    size_t PlaceOfCurrent(bool* found) const;

    std::string fFolder;
    IdentifyFunction fIdentify;

    std::mutex fLock;
    std::condition_variable fListed;
    std::thread fListingThread;
    bool fListingStarted;
    bool fListingDone;

    // Guarded by fLock.
    std::vector<std::string> fNames;  // in natural order
    FolderStamp fStamp;
    int32 fReadings;

    // The stepping thread's own.
    std::string fCurrent;
    std::unordered_map<std::string, Verdict> fVerdicts;
};
