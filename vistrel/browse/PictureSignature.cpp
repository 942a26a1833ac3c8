/*
 * Copies the start of a file into memory and asks the default translator roster whether some
 * translator can turn it into a bitmap.
 */
#include "PictureSignature.h"

#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "DataIO.h"
#include "TranslatorFormats.h"
#include "TranslatorRosterAccess.h"

namespace {

// The file's first bytes; empty when it cannot be read. O_NONBLOCK keeps a FIFO
// from holding the caller up.
std::vector<char> FirstBytes(const std::string& path, size_t count)
{
    std::vector<char> bytes;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return bytes;
    bytes.resize(count);
    size_t got = 0;
    // pread may give less than asked, so it is repeated until count is reached, the file ends or
    // an error comes; bytes read before an error are kept.
    while (got < count) {
        ssize_t read = pread(fd, bytes.data() + got, count - got, off_t(got));
        if (read <= 0)
            break;
        got += size_t(read);
    }
    close(fd);
    // The buffer was sized for the full count; without this cut a short file would be identified
    // with zeros behind it.
    bytes.resize(got);
    return bytes;
}

}  // namespace

bool PictureSignature::IsPicture(const std::string& path)
{
    std::vector<char> bytes = FirstBytes(path, kSignatureBytes);
    if (bytes.empty())
        return false;
    BMemoryIO start(static_cast<const void*>(bytes.data()), bytes.size());
    translator_info info;
    return GetDefaultTranslatorRoster()->Identify(&start, nullptr, &info, 0, nullptr, B_TRANSLATOR_BITMAP) == B_OK;
}
