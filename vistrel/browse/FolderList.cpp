/*
 * Steps through the files of one picture's folder in natural order, passing over those that are
 * not pictures. The names are read once, by a background thread or by the first caller that needs
 * them, and read again when the folder's stamp differs. Whether a file is a picture is found out
 * only when a step reaches it, and the verdict is kept by name across readings. One mutex guards
 * the listing, and it stays held while the folder is read.
 */
#include "FolderList.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include "NaturalOrder.h"
#include "PictureSignature.h"

namespace {

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// "/x/a.png" gives "/x", "/a.png" gives "/", and a bare "a.png" gives ".".
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsListed(const struct dirent* entry)
{
    // Hidden files stay hidden, as in the file manager; "." and ".." are among them.
    if (entry->d_name[0] == '.')
        return false;
    // Links and entries of unknown type pass here; IsPicture follows them with stat and turns away
    // whatever is not a regular file.
    return entry->d_type != DT_DIR;
}

}  // namespace

bool FolderList::FolderStamp::operator==(const FolderStamp& other) const
{
    return device == other.device && inode == other.inode && SameTime(modified, other.modified);
}

FolderList::FolderList(const std::string& picturePath, IdentifyFunction identify)
    : fFolder(FolderOf(picturePath)),
      fIdentify(identify ? std::move(identify) : IdentifyFunction(PictureSignature::IsPicture)),
      fListingStarted(false),
      fListingDone(false),
      fReadings(0),
      fCurrent(LeafOf(picturePath))
{
}

FolderList::~FolderList()
{
    // A reading under way is waited for, since the thread uses the members.
    if (fListingThread.joinable())
        fListingThread.join();
}

void FolderList::StartListing()
{
    std::lock_guard<std::mutex> lock(fLock);
    if (fListingStarted)
        return;
    // Set before the thread runs, so a caller that gets the lock ahead of it waits for its result
    // instead of reading the folder too.
    fListingStarted = true;
    fListingThread = std::thread(&FolderList::ListInBackground, this);
}

void FolderList::ListInBackground()
{
    std::lock_guard<std::mutex> lock(fLock);
    ReadFolder();
    fListingDone = true;
    fListed.notify_all();
}

void FolderList::WaitForListing(std::unique_lock<std::mutex>& lock)
{
    // Nobody has started a listing, so the caller reads the folder itself; a later StartListing
    // then does nothing.
    if (!fListingStarted) {
        fListingStarted = true;
        ReadFolder();
        fListingDone = true;
        return;
    }
    // The wait releases the lock, which the listing thread needs if it has not begun yet.
    fListed.wait(lock, [this] { return fListingDone; });
    if (FolderChanged())
        ReadFolder();
}

// The stamp is taken before the names are read, so a change made while reading is
// seen at the next step.
void FolderList::ReadFolder()
{
    // Counted before opening, so failed attempts count too; they leave an empty list and a zero
    // stamp.
    fReadings++;
    fNames.clear();
    fStamp = FolderStamp();
    DIR* folder = opendir(fFolder.c_str());
    if (folder == nullptr)
        return;
    struct stat st;
    if (fstat(dirfd(folder), &st) == 0) {
        fStamp.device = st.st_dev;
        fStamp.inode = st.st_ino;
        fStamp.modified = st.st_mtim;
    }
    while (const struct dirent* entry = readdir(folder)) {
        if (IsListed(entry))
            fNames.emplace_back(entry->d_name);
    }
    closedir(folder);
    std::sort(fNames.begin(), fNames.end(), NaturalOrder());
}

bool FolderList::FolderChanged() const
{
    struct stat st;
    // A folder that cannot be reached counts as changed only while something is remembered of it.
    // Once a reading has cleared that, later calls do not read again.
    if (stat(fFolder.c_str(), &st) != 0)
        return fStamp.device != 0 || fStamp.inode != 0 || !fNames.empty();
    FolderStamp now;
    now.device = st.st_dev;
    now.inode = st.st_ino;
    now.modified = st.st_mtim;
    return !(now == fStamp);
}

// A file is asked about once; it is asked again only when its size or time changed.
bool FolderList::IsPicture(const std::string& name)
{
    std::string path = fFolder + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // The verdict is dropped, so a file that returns under this name is identified anew.
        fVerdicts.erase(name);
        return false;
    }
    auto known = fVerdicts.find(name);
    if (known != fVerdicts.end() && known->second.size == st.st_size && SameTime(known->second.modified, st.st_mtim))
        return known->second.picture;
    bool picture = fIdentify(path);
    fVerdicts[name] = Verdict{st.st_mtim, st.st_size, picture};
    return picture;
}

// Where the current name is, or would be, in the order.
size_t FolderList::PlaceOfCurrent(bool* found) const
{
    // The search needs the same ordering the names were sorted with.
    auto place = std::lower_bound(fNames.begin(), fNames.end(), fCurrent, NaturalOrder());
    *found = place != fNames.end() && *place == fCurrent;
    return size_t(place - fNames.begin());
}

bool FolderList::Step(Direction direction, bool wrap, std::string* path)
{
    std::unique_lock<std::mutex> lock(fLock);
    WaitForListing(lock);
    long count = long(fNames.size());
    if (count == 0)
        return false;
    bool found;
    long place = long(PlaceOfCurrent(&found));
    // If the current file has vanished, its place already holds the following name, so going
    // forward starts there and not one further. With a, c and current b, the place is 1: next
    // tries c, previous tries a.
    long first = direction == kNext ? (found ? place + 1 : place) : place - 1;
    for (long tried = 0; tried < count; tried++) {
        long index = first + direction * tried;
        if (index < 0 || index >= count) {
            if (!wrap)
                return false;
            // The remainder of a negative number is not positive in C++, hence the added count:
            // with three names, -1 becomes -1, then 2, and stays 2.
            index = ((index % count) + count) % count;
        }
        // Back at the start after a full round: there is no other picture. From place 1 of three,
        // going forward tries 2, then 0, then stops at 1.
        if (found && index == place)
            return false;
        if (IsPicture(fNames[index])) {
            // The current name moves only on success; a failed step leaves it as it was.
            fCurrent = fNames[index];
            if (path != nullptr)
                *path = fFolder + "/" + fCurrent;
            return true;
        }
    }
    return false;
}

void FolderList::SetCurrent(const std::string& picturePath)
{
    fCurrent = LeafOf(picturePath);
}

std::string FolderList::CurrentPath() const
{
    return fFolder + "/" + fCurrent;
}

int32 FolderList::IndexOfCurrent()
{
    std::unique_lock<std::mutex> lock(fLock);
    WaitForListing(lock);
    bool found;
    size_t place = PlaceOfCurrent(&found);
    // The index counts all listed files, not just pictures; -1 means the current name is no longer
    // listed.
    return found ? int32(place) : -1;
}

int32 FolderList::CountFiles()
{
    std::unique_lock<std::mutex> lock(fLock);
    WaitForListing(lock);
    return int32(fNames.size());
}

int32 FolderList::CountReadings()
{
    std::lock_guard<std::mutex> lock(fLock);
    return fReadings;
}
