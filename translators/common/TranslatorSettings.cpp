#include "TranslatorSettings.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "FindDirectory.h"
#include "Path.h"

namespace translators {

// A settings file is a few hundred bytes; anything much bigger is not ours.
static const off_t kMaxSettingsFileSize = 64 * 1024;

TranslatorSettings::TranslatorSettings(const char* name, const BMessage& defaults) : fName(name), fValues(defaults) {}

std::string TranslatorSettings::PathFor(const char* name)
{
    BPath path;
    // The false keeps find_directory from creating the folder; Save makes missing folders itself.
    // A failed lookup gives an empty path, which Load cannot open and Save answers with
    // B_ENTRY_NOT_FOUND.
    if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, false) != B_OK)
        return std::string();
    return std::string(path.Path()) + "/vistrel/translators/" + name + ".settings";
}

static bool read_whole_file(const std::string& path, std::string* contents)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxSettingsFileSize;
    if (ok) {
        contents->resize((size_t)st.st_size);
        ok = read(fd, &(*contents)[0], contents->size()) == (ssize_t)contents->size();
    }
    close(fd);
    return ok;
}

void TranslatorSettings::Load()
{
    std::string contents;
    if (!read_whole_file(PathFor(fName.c_str()), &contents))
        return;
    BMessage saved;
    if (saved.Unflatten(contents.data(), (ssize_t)contents.size()) == B_OK)
        Take(saved);
}

static status_t make_folders(const std::string& filePath)
{
    // The search starts at 1 to skip the leading slash, and the part after the last slash is not
    // made: /a/b/c.settings makes /a and /a/b. A folder that already exists is no error.
    for (size_t slash = filePath.find('/', 1); slash != std::string::npos; slash = filePath.find('/', slash + 1)) {
        std::string folder = filePath.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return status_from_errno(errno);
    }
    return B_OK;
}

status_t TranslatorSettings::Save() const
{
    std::string path = PathFor(fName.c_str());
    if (path.empty())
        return B_ENTRY_NOT_FOUND;
    status_t status = make_folders(path);
    if (status != B_OK)
        return status;
    ssize_t size = fValues.FlattenedSize();
    if (size <= 0)
        return B_ERROR;
    std::unique_ptr<char[]> flat(new char[size]);
    status = fValues.Flatten(flat.get(), size);
    if (status != B_OK)
        return status;

    // The temporary file lies in the same folder, since rename cannot cross file systems.
    std::string temporary = path + ".new";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return status_from_errno(errno);
    bool written = write(fd, flat.get(), (size_t)size) == size;
    // close stands first so that it runs even after a failed write; its own failure counts as a
    // failed write too.
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        status = status_from_errno(errno);
        unlink(temporary.c_str());
        return status != B_OK ? status : B_IO_ERROR;
    }
    return B_OK;
}

void TranslatorSettings::Take(const BMessage& from)
{
    char* name;
    type_code type;
    // Walks the fields of fValues, not those of from. ReplaceData neither adds nor removes a
    // field, so index i stays valid. With an int32 default of 6, an int32 9 replaces it and a
    // string is passed over.
    for (int32 i = 0; fValues.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++) {
        const void* data;
        ssize_t size;
        if (from.FindData(name, type, &data, &size) == B_OK)
            fValues.ReplaceData(name, type, data, size);
    }
}

void TranslatorSettings::Override(const BMessage* ioExtension)
{
    if (ioExtension != nullptr)
        Take(*ioExtension);
}

bool TranslatorSettings::Bool(const char* name) const
{
    // A name that is missing or has another type reads as false; Int32 and Int64 give 0 likewise.
    bool value = false;
    fValues.FindBool(name, &value);
    return value;
}

int32 TranslatorSettings::Int32(const char* name) const
{
    int32 value = 0;
    fValues.FindInt32(name, &value);
    return value;
}

int64 TranslatorSettings::Int64(const char* name) const
{
    int64 value = 0;
    fValues.FindInt64(name, &value);
    return value;
}

void TranslatorSettings::SetBool(const char* name, bool value)
{
    // Replace fails when the field is missing; adding only then keeps a name from collecting a
    // second value.
    if (fValues.ReplaceBool(name, value) != B_OK)
        fValues.AddBool(name, value);
}

void TranslatorSettings::SetInt32(const char* name, int32 value)
{
    if (fValues.ReplaceInt32(name, value) != B_OK)
        fValues.AddInt32(name, value);
}

void TranslatorSettings::SetInt64(const char* name, int64 value)
{
    if (fValues.ReplaceInt64(name, value) != B_OK)
        fValues.AddInt64(name, value);
}

PictureLimits TranslatorSettings::Limits() const
{
    PictureLimits limits;
    int64 value;
    // Zero and negative values leave the default limit; cast to uint64, -1 would become a huge
    // one.
    if (fValues.FindInt64(kMaxPictureBytesField, &value) == B_OK && value > 0)
        limits.maxBytes = (uint64)value;
    return limits;
}

status_t TranslatorSettings::CopyTo(BMessage* message) const
{
    char* name;
    type_code type;
    for (int32 i = 0; fValues.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++) {
        const void* data;
        ssize_t size;
        if (fValues.FindData(name, type, &data, &size) != B_OK)
            continue;
        if (message->ReplaceData(name, type, data, size) != B_OK) {
            status_t status = message->AddData(name, type, data, size);
            if (status != B_OK)
                return status;
        }
    }
    return B_OK;
}

}  // namespace translators
