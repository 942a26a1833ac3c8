/*
 * Carries whole messages with their descriptors over a socket and checks or converts bitmap
 * headers. send_message and receive_message mirror each other: one packs descriptors into a
 * control block, the other unpacks them and closes those it cannot hand on. Both retry when a
 * signal interrupts the call. The header functions are independent of the sockets.
 */
#include "DecoderProtocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "Bitmap.h"
#include "BitmapStreamHeader.h"
#include "ByteOrder.h"

namespace decoder_protocol {

bool check_bitmap_header(const TranslatorBitmap& header, uint32* outWidth, uint32* outHeight)
{
    uint32 width = kit::BitmapStreamSide(header.bounds.left, header.bounds.right);
    uint32 height = kit::BitmapStreamSide(header.bounds.top, header.bounds.bottom);
    int32 bitsPerPixel = bits_per_pixel_for(header.colors);
    if (header.magic != B_TRANSLATOR_BITMAP || width == 0 || height == 0 || bitsPerPixel <= 0)
        return false;
    // Rounds a row up to whole bytes: 9 pixels of 1 bit need (9 + 7) / 8 = 2. The 64-bit
    // arithmetic keeps large sides from wrapping to a small size that would pass the checks below.
    uint64 minRowBytes = ((uint64)width * (uint64)bitsPerPixel + 7) / 8;
    uint64 dataSize = (uint64)header.rowBytes * height;
    // Rows may be padded beyond the minimum, but dataSize must equal rowBytes times height
    // exactly, since it becomes the length of the mapping.
    if (header.rowBytes < minRowBytes || dataSize != header.dataSize || dataSize > kMaxBitmapBytes)
        return false;
    *outWidth = width;
    *outHeight = height;
    return true;
}

// Copies the 32 bytes as they stand, then swaps field by field, because byte order applies to each
// value separately. On a big-endian host the swaps change nothing.
void header_from_stream(const unsigned char bytes[32], TranslatorBitmap* header)
{
    memcpy(header, bytes, 32);
    swap_data(B_UINT32_TYPE, &header->magic, 4, B_SWAP_BENDIAN_TO_HOST);
    swap_data(B_RECT_TYPE, &header->bounds, sizeof(BRect), B_SWAP_BENDIAN_TO_HOST);
    swap_data(B_UINT32_TYPE, &header->rowBytes, 4, B_SWAP_BENDIAN_TO_HOST);
    swap_data(B_UINT32_TYPE, &header->colors, 4, B_SWAP_BENDIAN_TO_HOST);
    swap_data(B_UINT32_TYPE, &header->dataSize, 4, B_SWAP_BENDIAN_TO_HOST);
}

ssize_t send_message(int socket, const void* message, size_t length, const int* fds, int fdCount)
{
    iovec part = {const_cast<void*>(message), length};
    msghdr header = {};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    // Aligned for cmsghdr because the CMSG macros access the buffer through that type.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)] = {};
    if (fdCount > 0) {
        if (fdCount > kMaxDescriptors)
            return -1;
        header.msg_control = control;
        // Covers only the descriptors actually sent; the full buffer size would expose empty space
        // as further control data.
        header.msg_controllen = CMSG_SPACE(sizeof(int) * fdCount);
        cmsghdr* rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int) * fdCount);
        memcpy(CMSG_DATA(rights), fds, sizeof(int) * fdCount);
    }
    ssize_t sent;
    do
        sent = sendmsg(socket, &header, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

ssize_t receive_message(int socket, void* buffer, size_t capacity, int* fds, int* fdCount)
{
    // On entry *fdCount is the room in `fds`; on return it is the number stored there, which the
    // caller must close.
    int maxFds = *fdCount;
    *fdCount = 0;
    iovec part = {buffer, capacity};
    msghdr header = {};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)];
    header.msg_control = control;
    header.msg_controllen = sizeof(control);
    ssize_t got;
    do
        got = recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return got;
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        // The control length includes its header. On 64-bit Linux a length of 24 less the 16-byte
        // header leaves 8 bytes, so two descriptors.
        size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; i++) {
            int fd;
            memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
            if (*fdCount < maxFds)
                fds[(*fdCount)++] = fd;
            else
                close(fd);
        }
    }
    // A message cut short (longer than any the protocol has) is refused whole.
    if ((header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        // The kernel has already opened the descriptors that did arrive, so they must be closed
        // here or they would leak.
        for (int i = 0; i < *fdCount; i++)
            close(fds[i]);
        *fdCount = 0;
        // Differs from the -1 of a failed recvmsg, so a caller can tell a cut message from a
        // socket error.
        return -2;
    }
    return got;
}

}  // namespace decoder_protocol
