// DecodeReceiver: the viewer's side of a decoder's data channel. It takes one
// message at a time, with the descriptors that came with it, checks it against what
// was asked and what was mapped, and keeps the outcome in a SandboxedDecoder. A
// message that does not fit (unknown, out of order, a header that does not describe
// a sound bitmap, a memfd of another size or one the decoder could still shrink,
// rows outside the picture) is refused and makes the load a failure; what arrived
// before it stays. Nothing here blocks or calls the decoder.
#pragma once

#include <cstddef>

#include "SandboxedDecoder.h"

class DecodeReceiver {
public:
    DecodeReceiver(SandboxedDecoder* outcome, int32 frame, DecodeListener* listener);

    // False when the message was refused; the descriptors are always taken over.
    bool Receive(const void* bytes, size_t length, const int* fds, int fdCount);

    bool Finished() const { return fFinished; }
    bool Refused() const { return fRefused; }
    status_t Status() const { return fStatus; }

private:
    bool ReceiveIdentified(const void* bytes, size_t length);
    bool ReceiveHeader(const void* bytes, size_t length, int memfd);
    bool ReceiveRows(const void* bytes, size_t length);
    bool ReceiveDone(const void* bytes, size_t length);
    bool Refuse();

    SandboxedDecoder* fOutcome;
    DecodeListener* fListener;
    int32 fFrame;
    bool fFinished = false;
    bool fRefused = false;
    status_t fStatus = B_ILLEGAL_DATA;
};
