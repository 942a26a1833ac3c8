#include "AddOnFile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace add_on_file {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fFd(fd) {}
    ~Descriptor()
    {
        if (fFd >= 0)
            close(fFd);
    }
    int Get() const { return fFd; }

private:
    int fFd;
};

bool read_exactly(int fd, void* buffer, size_t size, off_t offset)
{
    return pread(fd, buffer, size, offset) == (ssize_t)size;
}

// The running code's own ELF header, as the loader mapped it: whatever this
// library was built for is what an add-on must be built for.
const ElfW(Ehdr) * own_header()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&is_sound), &info) == 0 || info.dli_fbase == nullptr)
        return nullptr;
    return static_cast<const ElfW(Ehdr)*>(info.dli_fbase);
}

bool header_is_for_this_machine(const ElfW(Ehdr) & header, std::string* why)
{
    if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        *why = "not an ELF file";
        return false;
    }
    const ElfW(Ehdr)* own = own_header();
    const bool sameMachine =
        own == nullptr
        || (header.e_ident[EI_CLASS] == own->e_ident[EI_CLASS] && header.e_ident[EI_DATA] == own->e_ident[EI_DATA]
            && header.e_machine == own->e_machine);
    if (!sameMachine || header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT) {
        *why = "built for another machine";
        return false;
    }
    if (header.e_type != ET_DYN) {
        *why = "not a shared object";
        return false;
    }
    return true;
}

bool lies_inside(uint64_t offset, uint64_t size, uint64_t fileSize)
{
    return offset <= fileSize && size <= fileSize - offset;
}

bool segments_lie_inside(int fd, const ElfW(Ehdr) & header, uint64_t fileSize, std::string* why)
{
    const uint64_t tableSize = uint64_t(header.e_phnum) * header.e_phentsize;
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum == PN_XNUM
        || !lies_inside(header.e_phoff, tableSize, fileSize)) {
        *why = "cut short or damaged: its program headers lie outside the file";
        return false;
    }
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!read_exactly(fd, segments.data(), tableSize, (off_t)header.e_phoff)) {
        *why = "cannot be read";
        return false;
    }
    bool loadable = false;
    for (const ElfW(Phdr) & segment : segments) {
        loadable = loadable || segment.p_type == PT_LOAD;
        if (!lies_inside(segment.p_offset, segment.p_filesz, fileSize)) {
            *why = "cut short: a segment ends past the end of the file";
            return false;
        }
    }
    if (!loadable)
        *why = "damaged: it has nothing to load";
    return loadable;
}

}  // namespace

bool is_sound(const std::string& path, std::string* why)
{
    // Not blocking: opening a FIFO to read would wait for a writer.
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status;
    if (file.Get() < 0 || fstat(file.Get(), &status) != 0) {
        *why = std::string("cannot be opened: ") + strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        *why = "not a regular file";
        return false;
    }
    if (status.st_size == 0) {
        *why = "empty";
        return false;
    }
    ElfW(Ehdr) header;
    if ((uint64_t)status.st_size < sizeof(header)) {
        *why = "cut short: too short for an ELF header";
        return false;
    }
    if (!read_exactly(file.Get(), &header, sizeof(header), 0)) {
        *why = "cannot be read";
        return false;
    }
    return header_is_for_this_machine(header, why) && segments_lie_inside(file.Get(), header, status.st_size, why);
}

}  // namespace add_on_file
