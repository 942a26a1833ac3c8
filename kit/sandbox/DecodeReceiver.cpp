/*
 * Checks a decoder's messages one by one and builds the outcome from those that pass. Receive
 * sorts out the descriptors, then hands the message to the handler for its code. An accepted
 * header maps the pixels into a DecodedPicture, which later row messages mark as arrived. Refusal
 * and completion are both final: whatever comes afterwards is refused as well.
 */
#include "DecodeReceiver.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "DecoderProtocol.h"

using namespace decoder_protocol;

namespace {

// Demands the exact size, so no field is left unread or taken from beyond the message. Copying
// also avoids assuming that the buffer is aligned for the type.
template <typename Message>
bool read_exactly(const void* bytes, size_t length, Message* message)
{
    if (length != sizeof(Message))
        return false;
    memcpy(message, bytes, sizeof(Message));
    return true;
}

// The decoder made the memfd; it must be exactly the pixels' size and sealed
// against shrinking, or the viewer's reads could fault once it is truncated.
void* map_pixels(int memfd, size_t length)
{
    struct stat st;
    if (fstat(memfd, &st) != 0 || !S_ISREG(st.st_mode) || (uint64)st.st_size != length)
        return nullptr;
    int seals = fcntl(memfd, F_GET_SEALS);
    if (seals < 0 || (seals & F_SEAL_SHRINK) == 0)
        return nullptr;
    void* bits = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, memfd, 0);
    // Turns MAP_FAILED into null, so ReceiveHeader has a single failure value to test.
    return bits == MAP_FAILED ? nullptr : bits;
}

}  // namespace

// Takes over the mapping; `length` must be the mapped length, since the destructor unmaps with it.
DecodedPicture::DecodedPicture(const TranslatorBitmap& header, uint32 width, uint32 height, void* bits, size_t length)
    : fHeader(header), fWidth(width), fHeight(height), fBits(bits), fLength(length), fArrived(height, 0)
{
}

DecodedPicture::~DecodedPicture()
{
    munmap(fBits, fLength);
}

// The range must lie within the height, which ReceiveRows checks first. Rows reported twice count
// once: 0 to 3 followed by 2 to 5 gives 6 arrived rows, not 8.
void DecodedPicture::MarkRows(uint32 first, uint32 count)
{
    for (uint32 row = first; row < first + count; row++) {
        if (fArrived[row] == 0) {
            fArrived[row] = 1;
            fRowsArrived++;
        }
    }
}

DecodeReceiver::DecodeReceiver(SandboxedDecoder* outcome, int32 frame, DecodeListener* listener)
    : fOutcome(outcome), fListener(listener), fFrame(frame)
{
}

bool DecodeReceiver::Receive(const void* bytes, size_t length, const int* fds, int fdCount)
{
    // A message too short to hold a code keeps 0 and falls to the default case, which refuses it.
    uint32 what = 0;
    if (length >= sizeof(what))
        memcpy(&what, bytes, sizeof(what));
    int memfd = -1;
    for (int i = 0; i < fdCount; i++) {
        // Only the first descriptor of a header is kept; the others are closed here, so no refusal
        // path leaks them.
        if (what == kHeader && i == 0)
            memfd = fds[i];
        else
            close(fds[i]);
    }
    if (fRefused || fFinished) {
        if (memfd >= 0)
            close(memfd);
        // A message after Done also lands here and turns an earlier success into B_ILLEGAL_DATA.
        return Refuse();
    }
    switch (what) {
        case kIdentified:
            return ReceiveIdentified(bytes, length);
        case kHeader:
            return ReceiveHeader(bytes, length, memfd);
        case kRows:
            return ReceiveRows(bytes, length);
        case kDone:
            return ReceiveDone(bytes, length);
        default:
            return Refuse();
    }
}

bool DecodeReceiver::ReceiveIdentified(const void* bytes, size_t length)
{
    Identified message;
    if (fOutcome->fIdentified || !read_exactly(bytes, length, &message))
        return Refuse();
    // The strings come from the other process and may lack a terminator.
    message.info.name[sizeof(message.info.name) - 1] = '\0';
    message.info.MIME[sizeof(message.info.MIME) - 1] = '\0';
    fOutcome->fInfo = message.info;
    fOutcome->fIdentified = true;
    return true;
}

bool DecodeReceiver::ReceiveHeader(const void* bytes, size_t length, int memfd)
{
    Header message;
    uint32 width = 0;
    uint32 height = 0;
    // The order matters: the message's fields are read only after read_exactly has filled them. A
    // second header is refused, so an existing picture is not replaced.
    bool sound = memfd >= 0 && fOutcome->fPicture == nullptr && read_exactly(bytes, length, &message)
                 && message.frame == fFrame && check_bitmap_header(message.bitmap, &width, &height);
    void* bits = sound ? map_pixels(memfd, message.bitmap.dataSize) : nullptr;
    // The mapping stays valid after its descriptor is closed, so this serves success and failure
    // alike.
    if (memfd >= 0)
        close(memfd);
    if (bits == nullptr)
        return Refuse();
    fOutcome->fPicture.reset(new DecodedPicture(message.bitmap, width, height, bits, message.bitmap.dataSize));
    if (fListener != nullptr)
        fListener->HeaderArrived(fOutcome->fPicture.get());
    return true;
}

bool DecodeReceiver::ReceiveRows(const void* bytes, size_t length)
{
    Rows message;
    DecodedPicture* picture = fOutcome->fPicture.get();
    // The sum is taken in 64 bits so it cannot wrap. At height 100, first 90 with count 10 passes
    // and count 11 is refused.
    if (picture == nullptr || !read_exactly(bytes, length, &message) || message.frame != fFrame || message.first < 0
        || message.count <= 0 || (uint64)message.first + (uint64)message.count > picture->Height())
        return Refuse();
    picture->MarkRows((uint32)message.first, (uint32)message.count);
    if (fListener != nullptr)
        fListener->RowsArrived(picture, (uint32)message.first, (uint32)message.count);
    return true;
}

bool DecodeReceiver::ReceiveDone(const void* bytes, size_t length)
{
    Done message;
    if (!read_exactly(bytes, length, &message))
        return Refuse();
    // A decoder's success with nothing to show is not believed.
    if (message.status == B_OK && fOutcome->fPicture == nullptr && !fOutcome->fIdentified)
        return Refuse();
    // Error codes are negative and B_OK is 0, so a positive status has no meaning here and counts
    // as bad data.
    fStatus = message.status > 0 ? B_ILLEGAL_DATA : message.status;
    fFinished = true;
    return true;
}

// Also sets fFinished, so a caller watching only Finished() sees the end. Returning false lets
// handlers write `return Refuse()`.
bool DecodeReceiver::Refuse()
{
    fRefused = true;
    fFinished = true;
    fStatus = B_ILLEGAL_DATA;
    return false;
}
