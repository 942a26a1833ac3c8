// libFuzzer target for the viewer's side of a decoder's data channel: the input is
// a run of messages as a hostile decoder could send them, each a selector byte, a
// length byte and that many bytes (padded onto a well-formed message of the kind
// selected, so that most reach the checks past the length). A header comes with a
// memfd whose size and seals the input chooses. Every row the receiver accepts is
// read whole, so that a check letting through rows past what was mapped faults.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "DecodeReceiver.h"
#include "DecoderProtocol.h"

using namespace decoder_protocol;

namespace {

const uint32 kKinds[] = {kIdentified, kHeader, kRows, kDone, 0};

template <typename Message>
size_t fill(Message* message, const uint8_t* bytes, size_t length, char* out)
{
    memcpy(out, message, sizeof(Message));
    memcpy(out + sizeof(uint32), bytes, std::min(length, sizeof(Message) - sizeof(uint32)));
    return sizeof(Message);
}

int memfd_for(const char* message, uint8_t choice)
{
    TranslatorBitmap bitmap;
    memcpy(&bitmap, message + offsetof(Header, bitmap), sizeof(bitmap));
    size_t size = bitmap.dataSize;
    if (size > (64u << 20))
        size = 64u << 20;
    if (choice & 1)
        size = (choice & 2) ? size + 4096 : size > 0 ? size - 1 : 1;
    int fd = memfd_create("fuzz", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0 || ftruncate(fd, (off_t)size) != 0)
        abort();  // the machine, not the code under test
    if ((choice & 4) == 0)
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK);
    return fd;
}

class RowReader : public DecodeListener {
public:
    void RowsArrived(DecodedPicture* picture, uint32 first, uint32 count) override
    {
        const uint8_t* bits = (const uint8_t*)picture->Bits();
        size_t rowBytes = picture->Header().rowBytes;
        for (size_t i = first * rowBytes; i < (size_t)(first + count) * rowBytes; i += 512)
            sum += bits[i];
        sum += bits[(size_t)(first + count) * rowBytes - 1];
    }
    volatile uint32 sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SandboxedDecoder outcome;
    RowReader reader;
    DecodeReceiver receiver(&outcome, 0, &reader);
    size_t at = 0;
    while (at + 2 <= size) {
        uint8_t selector = data[at];
        size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const uint8_t* body = data + at + 2;
        at += 2 + length;
        alignas(8) char message[sizeof(Identified)];
        size_t messageLength = 0;
        switch (kKinds[selector % 5]) {
            case kIdentified: {
                Identified m;
                messageLength = fill(&m, body, length, message);
                break;
            }
            case kHeader: {
                Header m;
                messageLength = fill(&m, body, length, message);
                break;
            }
            case kRows: {
                Rows m;
                messageLength = fill(&m, body, length, message);
                break;
            }
            case kDone: {
                Done m;
                messageLength = fill(&m, body, length, message);
                break;
            }
            default:
                messageLength = std::min(length, sizeof(message));
                memcpy(message, body, messageLength);
        }
        if ((selector & 0x80) != 0 && messageLength > 0)
            messageLength--;
        int fd = -1;
        if (kKinds[selector % 5] == kHeader)
            fd = memfd_for(message, selector >> 3);
        receiver.Receive(message, messageLength, &fd, fd >= 0 ? 1 : 0);
    }
    return 0;
}
