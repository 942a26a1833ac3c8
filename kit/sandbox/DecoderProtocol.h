// The messages between the viewer, the decoder server and a decoder process.
//
// Every channel is a SOCK_SEQPACKET socket pair, so one send is one message. A
// message starts with its `what` code; descriptors travel beside it (SCM_RIGHTS).
// The viewer sends the server a Request with the picture's descriptor, the decoder's
// end of the data channel and the server's end of the status channel. The decoder
// answers on the data channel (Identified, Header with the pixels' memfd, Rows,
// Done); the server reports on the status channel (Started, Exited) and ends the
// decoder when the viewer sends End. Frames are numbered in Header and Rows so that
// a request for another frame, or for metadata, adds messages without changing these.
// Nothing the decoder sends is trusted: check_bitmap_header gives the only sizes the
// viewer believes.
#pragma once

#include <cstddef>

#include "TranslationDefs.h"
#include "TranslatorFormats.h"

namespace decoder_protocol {

enum : uint32 {
    kRequest = 'dReq',
    kIdentified = 'dIdn',
    kHeader = 'dHdr',
    kRows = 'dRow',
    kDone = 'dDon',
    kStarted = 'sSta',
    kExited = 'sExi',
    kEnd = 'sEnd'
};

enum RequestKind : uint32 { kIdentifyOnly = 1, kIdentifyAndTranslate = 2 };

// The longest translator folder list a request carries.
constexpr size_t kMaxFolderList = 2048;

struct Request {
    uint32 what = kRequest;
    uint32 kind = kIdentifyAndTranslate;
    int32 frame = 0;
    uint32 wantColorSpace = 0;                    // 0, or a colour space asked of the reader (B_CMAP8)
    uint64 addressSpaceLimit = 0;                 // bytes; 0 leaves it unlimited
    uint32 cpuSeconds = 0;                        // 0 leaves it unlimited
    char translatorFolders[kMaxFolderList] = {};  // empty: the default folders
};

struct Identified {
    uint32 what = kIdentified;
    translator_info info;
};

struct Header {
    uint32 what = kHeader;
    int32 frame = 0;
    TranslatorBitmap bitmap;  // host order
};

struct Rows {
    uint32 what = kRows;
    int32 frame = 0;
    int32 first = 0;
    int32 count = 0;
};

struct Done {
    uint32 what = kDone;
    int32 status = B_ERROR;
};

struct Started {
    uint32 what = kStarted;
    int32 pid = 0;
};

struct Exited {
    uint32 what = kExited;
    int32 waitStatus = 0;
    uint64 peakMemory = 0;  // bytes resident at most
};

struct End {
    uint32 what = kEnd;
};

// The width and height a bitmap stream header describes when it is sound (known
// colour space, whole sides, rows long enough, dataSize their product within the
// bitmap limit); false otherwise.
bool check_bitmap_header(const TranslatorBitmap& header, uint32* outWidth, uint32* outHeight);

// The header as it stands in a bitmap stream (big-endian), in host order.
void header_from_stream(const unsigned char bytes[32], TranslatorBitmap* header);

// Sending and receiving one message with up to kMaxDescriptors descriptors. Receive
// gives the length (0 at the end of the channel, negative on failure); descriptors
// beyond `maxFds` are closed, and every descriptor is received close-on-exec.
constexpr int kMaxDescriptors = 3;
ssize_t send_message(int socket, const void* message, size_t length, const int* fds = nullptr, int fdCount = 0);
ssize_t receive_message(int socket, void* buffer, size_t capacity, int* fds, int* fdCount);

}  // namespace decoder_protocol
