/*
 * A background thread and its caller share a list of wanted paths and a list of decoded pictures,
 * both guarded by one lock. Want replaces the first list and wakes the thread; Run decodes the
 * first wanted path that is not ready, with the lock released, then locks again to decide whether
 * the result stays. Take hands a kept bitmap over if its file still matches what was noted before
 * decoding. Cancelling goes through an atomic flag that the decode's target stream checks at each
 * write.
 */
#include "Preloader.h"

#include <algorithm>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AnimationInfo.h"
#include "Bitmap.h"
#include "BitmapStream.h"
#include "File.h"
#include "Frames.h"
#include "Message.h"
#include "TranslatorRosterAccess.h"

namespace {

// The target of a decode that gives up at the next row once cancelled.
class CancellableBitmapStream : public BBitmapStream {
public:
    explicit CancellableBitmapStream(const std::atomic<bool>& cancelled) : fCancelled(cancelled) {}

    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
    {
        if (fCancelled)
            return B_CANCELED;
        return BBitmapStream::WriteAt(position, buffer, size);
    }

private:
    // A reference to the owner's flag, not a copy, so a cancel set during the decode is seen at
    // the next write.
    const std::atomic<bool>& fCancelled;
};

size_t BytesOf(const BBitmap* bitmap)
{
    return bitmap != nullptr ? size_t(bitmap->BitsLength()) : 0;
}

bool IsWanted(const std::vector<std::string>& wanted, const std::string& path)
{
    return std::find(wanted.begin(), wanted.end(), path) != wanted.end();
}

}  // namespace

// The thread may enter Run at once; fThread is declared last, so the lock, lists and flags it uses
// are already constructed.
Preloader::Preloader() : fThread(&Preloader::Run, this) {}

Preloader::~Preloader()
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fQuit = true;
        fCancelDecode = true;
    }
    fChanged.notify_all();
    fThread.join();
}

size_t Preloader::AvailableMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    size_t kilobytes = 0;
    // A line such as "MemAvailable: 2048 kB" yields 2048 * 1024 = 2097152 bytes; the unit left on
    // other lines is skipped before the next name is read.
    while (meminfo >> name >> kilobytes) {
        if (name == "MemAvailable:")
            return kilobytes * 1024;
        meminfo.ignore(256, '\n');
    }
    return 0;
}

// With 40 MB kept, no extra and 200 MB available, the limit is (200 + 40) / 4 = 60 MB, so it fits.
// If the available memory reads as 0, only an empty list with no extra passes.
bool Preloader::FitsLocked(size_t extraBytes) const
{
    size_t kept = extraBytes;
    for (const Entry& entry : fReady)
        kept += BytesOf(entry.bitmap.get());
    // What is kept already counts as used: the quarter is of what would be free
    // without the pictures ahead.
    return kept <= (AvailableMemory() + kept - extraBytes) / 4;
}

void Preloader::DropUnwantedLocked()
{
    fReady.erase(std::remove_if(fReady.begin(), fReady.end(),
                                [this](const Entry& entry) { return !IsWanted(fWanted, entry.path); }),
                 fReady.end());
    // The picture decoded last goes first, and memory is read again after each drop.
    while (!fReady.empty() && !FitsLocked(0))
        fReady.pop_back();
    if (!fDecoding.empty() && !IsWanted(fWanted, fDecoding))
        fCancelDecode = true;
}

void Preloader::Want(const std::vector<std::string>& paths)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fWanted.assign(paths.begin(), paths.begin() + std::min(paths.size(), kMostPictures));
        DropUnwantedLocked();
    }
    fChanged.notify_all();
}

BBitmap* Preloader::Take(const std::string& path, translator_info* translator)
{
    std::lock_guard<std::mutex> lock(fLock);
    for (auto entry = fReady.begin(); entry != fReady.end(); ++entry) {
        if (entry->path == path) {
            if (!Unchanged(*entry)) {
                fReady.erase(entry);
                return nullptr;
            }
            // Released before the erase, which would otherwise delete the bitmap the caller is
            // about to own.
            BBitmap* bitmap = entry->bitmap.release();
            *translator = entry->translator;
            fReady.erase(entry);
            return bitmap;
        }
    }
    return nullptr;
}

size_t Preloader::CountReady()
{
    std::lock_guard<std::mutex> lock(fLock);
    return fReady.size();
}

void Preloader::Run()
{
    // The lowest priority: a preload never slows the picture on screen.
    setpriority(PRIO_PROCESS, 0, 19);
    std::unique_lock<std::mutex> lock(fLock);
    while (!fQuit) {
        std::string next;
        for (const std::string& path : fWanted) {
            bool ready = std::any_of(fReady.begin(), fReady.end(), [&](const Entry& e) { return e.path == path; });
            if (!ready) {
                next = path;
                break;
            }
        }
        if (next.empty() || !FitsLocked(0)) {
            fChanged.wait(lock);
            continue;
        }
        // Set under the same lock hold that checked fQuit, so resetting the flag cannot wipe out a
        // cancel from Want or the destructor.
        fDecoding = next;
        fCancelDecode = false;
        lock.unlock();
        Entry entry;
        bool decoded = Decode(next, &entry);
        lock.lock();
        fDecoding.clear();
        // A path dropped and wanted again during its decode still has the cancel flag set; it is
        // neither kept nor struck off, so the loop decodes it afresh.
        bool wanted = IsWanted(fWanted, next) && !fCancelDecode;
        if (decoded && wanted && FitsLocked(BytesOf(entry.bitmap.get())))
            fReady.push_back(std::move(entry));
        else if (wanted)
            fWanted.erase(std::find(fWanted.begin(), fWanted.end(), next));  // not to be tried again
    }
}

bool Preloader::Unchanged(const Entry& entry)
{
    struct stat st;
    return stat(entry.path.c_str(), &st) == 0 && st.st_size == entry.size && st.st_mtim.tv_sec == entry.modified.tv_sec
           && st.st_mtim.tv_nsec == entry.modified.tv_nsec;
}

bool Preloader::Decode(const std::string& path, Entry* entry)
{
    // Noted before the file is read, so a change made during the decode shows up as a mismatch in
    // Take.
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    entry->modified = st.st_mtim;
    entry->size = st.st_size;
    BTranslatorRoster* roster = GetDefaultTranslatorRoster();
    BFile file(path.c_str(), B_READ_ONLY);
    if (roster == nullptr || file.InitCheck() != B_OK)
        return false;
    if (roster->Identify(&file, nullptr, &entry->translator, 0, nullptr, B_TRANSLATOR_BITMAP) != B_OK)
        return false;
    file.Seek(0, SEEK_SET);
    BMessage ioExtension;
    ioExtension.AddInt32(B_TRANSLATOR_EXT_FRAME, 0);
    CancellableBitmapStream stream(fCancelDecode);
    status_t status = roster->Translate(&file, &entry->translator, &ioExtension, &stream, B_TRANSLATOR_BITMAP);
    BBitmap* bitmap = nullptr;
    // Detached even after a failure, so that the entry owns whatever was built and frees it.
    stream.DetachBitmap(&bitmap);
    entry->bitmap.reset(bitmap);
    entry->path = path;
    if (status != B_OK || bitmap == nullptr || fCancelDecode)
        return false;
    if (AnimationInfo::FromExtension(ioExtension).IsAnimated())
        return false;
    return bitmap->ColorSpace() == B_RGB32 || bitmap->ColorSpace() == B_RGBA32;
}
