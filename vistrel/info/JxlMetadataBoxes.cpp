#include "JxlMetadataBoxes.h"

#include <cstring>
#include <fcntl.h>
#include <jxl/decode.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "Errors.h"

namespace {

// A box larger than this is not metadata we show.
const size_t kLargestBox = 16 << 20;

struct DecoderDeleter {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};

// Hands the file to the decoder piece by piece: what the decoder has not used yet is
// kept and the next piece appended. Reading (not mapping) keeps a file cut short
// meanwhile from faulting the viewer.
class FileFeeder {
public:
    explicit FileFeeder(const char* path) : fFd(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
    ~FileFeeder()
    {
        if (fFd >= 0)
            close(fFd);
    }
    FileFeeder(const FileFeeder&) = delete;
    FileFeeder& operator=(const FileFeeder&) = delete;

    // The file's first bytes, for the signature check.
    size_t ReadStart(uint8* start, size_t length)
    {
        ssize_t got = fFd >= 0 ? pread(fFd, start, length, 0) : -1;
        return got > 0 ? size_t(got) : 0;
    }

    // Gives the decoder what it has not used yet and the next piece of the file;
    // false when the file had nothing more.
    bool Feed(JxlDecoder* decoder)
    {
        size_t unused = fFed ? JxlDecoderReleaseInput(decoder) : 0;
        fFed = false;
        fBuffer.erase(fBuffer.begin(), fBuffer.end() - unused);
        size_t kept = fBuffer.size();
        fBuffer.resize(kept + kPiece);
        ssize_t got = fFd >= 0 ? pread(fFd, fBuffer.data() + kept, kPiece, fOffset) : -1;
        fBuffer.resize(kept + (got > 0 ? size_t(got) : 0));
        if (got > 0)
            fOffset += got;
        if (!fBuffer.empty())
            fFed = JxlDecoderSetInput(decoder, fBuffer.data(), fBuffer.size()) == JXL_DEC_SUCCESS;
        return got > 0 && fFed;
    }

private:
    static constexpr size_t kPiece = 256 * 1024;
    int fFd;
    off_t fOffset = 0;
    bool fFed = false;
    std::vector<uint8> fBuffer;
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
    FileFeeder file(path);
    uint8 start[16];
    size_t length = file.ReadStart(start, sizeof(start));
    if (length == 0)
        return B_IO_ERROR;
    if (!IsJxl(start, length))
        return B_NO_TRANSLATOR;
    std::unique_ptr<JxlDecoder, DecoderDeleter> decoder(JxlDecoderCreate(nullptr));
    if (!decoder)
        return B_NO_MEMORY;
    JxlDecoder* d = decoder.get();
    if (JxlDecoderSubscribeEvents(d, JXL_DEC_COLOR_ENCODING | JXL_DEC_BOX) != JXL_DEC_SUCCESS
        || JxlDecoderSetDecompressBoxes(d, JXL_TRUE) != JXL_DEC_SUCCESS)
        return B_ERROR;

    std::vector<uint8> exifBox;
    std::vector<uint8> xmpBox;
    BoxCollector collector;
    bool ended = !file.Feed(d);
    bool closed = false;
    for (;;) {
        JxlDecoderStatus status = JxlDecoderProcessInput(d);
        if (status == JXL_DEC_NEED_MORE_INPUT) {
            if (!ended) {
                ended = !file.Feed(d);
                continue;
            }
            if (closed)
                break;
            // The file has ended: a last box may run to its end.
            JxlDecoderCloseInput(d);
            closed = true;
            continue;
        }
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
            // Success or an error: keep what came.
            break;
        }
    }
    collector.Finish(d);
    boxes->exif = TiffOfExifBox(exifBox);
    boxes->xmp.assign(xmpBox.begin(), xmpBox.end());
    return B_OK;
}
