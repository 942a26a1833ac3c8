#include "JxlMetadataBoxes.h"

#include <cstring>
#include <fcntl.h>
#include <jxl/decode.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Errors.h"

namespace {

// A box larger than this is not metadata we show.
const size_t kLargestBox = 16 << 20;

struct DecoderDeleter {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};

class MappedFile {
public:
    explicit MappedFile(const char* path)
    {
        int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* mapped = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                fData = static_cast<const uint8*>(mapped);
                fLength = size_t(st.st_size);
            }
        }
        close(fd);
    }
    ~MappedFile()
    {
        if (fData != nullptr)
            munmap(const_cast<uint8*>(fData), fLength);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const uint8* Data() const { return fData; }
    size_t Length() const { return fLength; }

private:
    const uint8* fData = nullptr;
    size_t fLength = 0;
};

// Collects one box's decompressed contents, growing its buffer as libjxl asks.
class BoxCollector {
public:
    void Start(JxlDecoder* decoder, std::vector<uint8>* into)
    {
        fInto = into;
        fInto->assign(4096, 0);
        fFilled = 0;
        JxlDecoderSetBoxBuffer(decoder, fInto->data(), fInto->size());
    }
    bool Grow(JxlDecoder* decoder)
    {
        if (fInto == nullptr)
            return false;
        size_t unused = JxlDecoderReleaseBoxBuffer(decoder);
        fFilled = fInto->size() - unused;
        if (fInto->size() * 2 > kLargestBox) {
            fInto->clear();
            fInto = nullptr;
            return false;
        }
        fInto->resize(fInto->size() * 2);
        JxlDecoderSetBoxBuffer(decoder, fInto->data() + fFilled, fInto->size() - fFilled);
        return true;
    }
    void Finish(JxlDecoder* decoder)
    {
        if (fInto == nullptr)
            return;
        size_t unused = JxlDecoderReleaseBoxBuffer(decoder);
        fInto->resize(fInto->size() - unused);
        fInto = nullptr;
    }

private:
    std::vector<uint8>* fInto = nullptr;
    size_t fFilled = 0;
};

// The Exif box starts with the big-endian offset of the TIFF header within the rest.
std::vector<uint8> TiffOfExifBox(const std::vector<uint8>& box)
{
    if (box.size() < 4)
        return {};
    uint32 offset = (uint32(box[0]) << 24) | (uint32(box[1]) << 16) | (uint32(box[2]) << 8) | uint32(box[3]);
    if (offset > box.size() - 4)
        return {};
    return std::vector<uint8>(box.begin() + 4 + offset, box.end());
}

void ReadEmbeddedProfile(JxlDecoder* decoder, std::vector<uint8>* icc)
{
    JxlColorEncoding encoded;
    // An enumerated colour space has no profile of its own in the file.
    if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, &encoded)
        == JXL_DEC_SUCCESS)
        return;
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, &size) != JXL_DEC_SUCCESS
        || size == 0 || size > kLargestBox)
        return;
    icc->resize(size);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, icc->data(), size)
        != JXL_DEC_SUCCESS)
        icc->clear();
}

}  // namespace

bool JxlMetadataBoxes::IsJxl(const uint8* start, size_t length)
{
    JxlSignature signature = JxlSignatureCheck(start, length);
    return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

status_t JxlMetadataBoxes::Read(const char* path, JxlMetadataBoxes* boxes)
{
    MappedFile file(path);
    if (file.Data() == nullptr)
        return B_IO_ERROR;
    if (!IsJxl(file.Data(), file.Length()))
        return B_NO_TRANSLATOR;
    std::unique_ptr<JxlDecoder, DecoderDeleter> decoder(JxlDecoderCreate(nullptr));
    if (!decoder)
        return B_NO_MEMORY;
    JxlDecoder* d = decoder.get();
    if (JxlDecoderSubscribeEvents(d, JXL_DEC_COLOR_ENCODING | JXL_DEC_BOX) != JXL_DEC_SUCCESS
        || JxlDecoderSetDecompressBoxes(d, JXL_TRUE) != JXL_DEC_SUCCESS
        || JxlDecoderSetInput(d, file.Data(), file.Length()) != JXL_DEC_SUCCESS)
        return B_ERROR;
    JxlDecoderCloseInput(d);

    std::vector<uint8> exifBox;
    std::vector<uint8> xmpBox;
    BoxCollector collector;
    for (;;) {
        JxlDecoderStatus status = JxlDecoderProcessInput(d);
        if (status == JXL_DEC_COLOR_ENCODING) {
            ReadEmbeddedProfile(d, &boxes->icc);
        } else if (status == JXL_DEC_BOX) {
            collector.Finish(d);
            JxlBoxType type;
            if (JxlDecoderGetBoxType(d, type, JXL_TRUE) != JXL_DEC_SUCCESS)
                break;
            if (memcmp(type, "Exif", 4) == 0 && exifBox.empty())
                collector.Start(d, &exifBox);
            else if (memcmp(type, "xml ", 4) == 0 && xmpBox.empty())
                collector.Start(d, &xmpBox);
        } else if (status == JXL_DEC_BOX_NEED_MORE_OUTPUT) {
            if (!collector.Grow(d))
                break;
        } else {
            // Success, an error or the end of a truncated file: keep what came.
            break;
        }
    }
    collector.Finish(d);
    boxes->exif = TiffOfExifBox(exifBox);
    boxes->xmp.assign(xmpBox.begin(), xmpBox.end());
    return B_OK;
}
