/*
 * Presents a bitmap as a flat run of bytes: a 32-byte big-endian header, then the pixel rows.
 * Given a bitmap, the stream can be read at once; otherwise WriteAt gathers header bytes until
 * AcceptHeader can create the bitmap, and later writes go straight into its pixels. A non-null
 * fBitmap marks the header as complete, and fSize counts only from then on. DetachBitmap hands the
 * bitmap to the caller, after which reads and writes are refused.
 */
#include "BitmapStream.h"

#include <stdio.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "Bitmap.h"
#include "BitmapStreamHeader.h"
#include "ByteOrder.h"
#include "PagePrefaulter.h"

namespace {

const off_t kHeaderSize = (off_t)sizeof(TranslatorBitmap);

// Bitmaps from this size on have their pages mapped ahead and their pixels stored
// past the caches; smaller ones fill faster than helpers could start.
const size_t kLargeBitmapBytes = PagePrefaulter::kMinimumLength;

// Swaps a copy field by field, so the caller's header stays in host order. On a big-endian host
// the swaps change nothing.
void header_to_big_endian(const TranslatorBitmap& host, unsigned char out[32])
{
    TranslatorBitmap big = host;
    swap_data(B_UINT32_TYPE, &big.magic, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_RECT_TYPE, &big.bounds, sizeof(BRect), B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &big.rowBytes, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &big.colors, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &big.dataSize, 4, B_SWAP_HOST_TO_BENDIAN);
    memcpy(out, &big, 32);
}

// A large bitmap's rows are not read again while it fills: stored past the caches,
// they do not wait for the lines they overwrite to be read in, nor push the
// decoder's own data out of the caches.
void copy_past_caches(unsigned char* to, const unsigned char* from, size_t size)
{
#ifdef __SSE2__
    // The streaming stores need a 16-byte aligned target, so the bytes up to the next boundary are
    // copied first: an address ending in 5 gives 11, an aligned one 0. The source may have any
    // alignment, hence the unaligned loads.
    size_t head = (16 - ((uintptr_t)to & 15)) & 15;
    if (size < head + 64) {
        memcpy(to, from, size);
        return;
    }
    memcpy(to, from, head);
    to += head;
    from += head;
    size -= head;
    for (; size >= 64; size -= 64, to += 64, from += 64) {
        __m128i a = _mm_loadu_si128((const __m128i*)from);
        __m128i b = _mm_loadu_si128((const __m128i*)(from + 16));
        __m128i c = _mm_loadu_si128((const __m128i*)(from + 32));
        __m128i d = _mm_loadu_si128((const __m128i*)(from + 48));
        _mm_stream_si128((__m128i*)to, a);
        _mm_stream_si128((__m128i*)(to + 16), b);
        _mm_stream_si128((__m128i*)(to + 32), c);
        _mm_stream_si128((__m128i*)(to + 48), d);
    }
    memcpy(to, from, size);
    // Such stores are not ordered with later ones; whoever reads the bitmap next
    // must see them.
    _mm_sfence();
#else
    memcpy(to, from, size);
#endif
}

}  // namespace

BBitmapStream::BBitmapStream(BBitmap* bitmap)
    : fHeaderMask(0), fBitmap(bitmap), fOwnsBitmap(false), fDetached(false), fRefused(false), fPosition(0), fSize(0)
{
    memset(fHeaderBytes, 0, sizeof(fHeaderBytes));
    if (bitmap == nullptr || bitmap->InitCheck() != B_OK) {
        fBitmap = nullptr;
        return;
    }
    fHeader.magic = B_TRANSLATOR_BITMAP;
    fHeader.bounds = bitmap->Bounds();
    fHeader.rowBytes = (uint32)bitmap->BytesPerRow();
    fHeader.colors = bitmap->ColorSpace();
    fHeader.dataSize = (uint32)bitmap->BitsLength();
    header_to_big_endian(fHeader, fHeaderBytes);
    // Marks all 32 header bytes as present, as if they had been written.
    fHeaderMask = 0xFFFFFFFFu;
    fSize = kHeaderSize + fHeader.dataSize;
}

BBitmapStream::~BBitmapStream()
{
    // The prefaulter was given the bitmap's pixel memory, so it goes before that memory can be
    // freed. A bitmap passed to the constructor or already detached is left to its other owner.
    fPrefaulter.reset();
    if (fOwnsBitmap && !fDetached)
        delete fBitmap;
}

// Checks the gathered header and creates the bitmap it describes. Members are set only after every
// check has passed, so on failure fBitmap stays null and WriteAt can note the refusal.
status_t BBitmapStream::AcceptHeader()
{
    TranslatorBitmap header;
    kit::DecodeBitmapStreamHeader(fHeaderBytes, &header);
    uint32 width = kit::BitmapStreamSide(header.bounds.left, header.bounds.right);
    uint32 height = kit::BitmapStreamSide(header.bounds.top, header.bounds.bottom);
    int32 bitsPerPixel = bits_per_pixel_for(header.colors);
    if (header.magic != B_TRANSLATOR_BITMAP || width == 0 || height == 0 || bitsPerPixel <= 0)
        return B_BAD_DATA;
    // Rounds a row up to whole bytes: 10 pixels of 1 bit need 2. The 64-bit arithmetic matters for
    // the product below too: 65536 bytes by 65536 rows would wrap to 0 in 32 bits and could match
    // a false dataSize.
    uint64 minRowBytes = ((uint64)width * (uint64)bitsPerPixel + 7) / 8;
    uint64 dataSize = (uint64)header.rowBytes * height;
    if (header.rowBytes < minRowBytes || header.rowBytes > INT32_MAX || dataSize != header.dataSize)
        return B_BAD_DATA;

    // The bitmap starts at the origin, while fHeader and fHeaderBytes keep the bounds as sent, so
    // reading back gives the header that was written.
    BRect bounds = header.bounds;
    bounds.OffsetTo(0, 0);
    BBitmap* bitmap = new BBitmap(bounds, 0, header.colors, (int32)header.rowBytes);
    // Pixels are copied by plain offset with no conversion between row lengths, so the bitmap must
    // use exactly the header's rowBytes.
    if (bitmap->InitCheck() != B_OK || (uint64)bitmap->BitsLength() < dataSize
        || (uint32)bitmap->BytesPerRow() != header.rowBytes) {
        delete bitmap;
        return B_NO_MEMORY;
    }
    fHeader = header;
    fBitmap = bitmap;
    fOwnsBitmap = true;
    fSize = kHeaderSize + dataSize;
    // Should this allocation fail, the pointer stays null and StorePixels works without it.
    if ((size_t)bitmap->BitsLength() >= kLargeBitmapBytes)
        fPrefaulter.reset(new (std::nothrow) PagePrefaulter(bitmap->Bits(), (size_t)bitmap->BitsLength()));
    return B_OK;
}

// Splits a write at the header's end: 100 bytes at position 24 give 8 header bytes and 92 pixel
// bytes starting at pixel offset 0. Returns the number of bytes taken, which is less than size
// when the write runs past the end. fPosition is not moved.
ssize_t BBitmapStream::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (position < 0 || buffer == nullptr || fDetached)
        return B_BAD_VALUE;
    if (size == 0)
        return 0;
    const unsigned char* bytes = (const unsigned char*)buffer;
    size_t headerPart = 0;
    if (position < kHeaderSize) {
        headerPart = (size_t)min_c<off_t>(kHeaderSize - position, (off_t)size);
        if (fBitmap != nullptr) {
            // The header is fixed once the bitmap exists; only its own bytes may come again.
            if (memcmp(fHeaderBytes + position, bytes, headerPart) != 0)
                return B_NOT_ALLOWED;
        } else {
            // Once refused, a header cannot be mended by writing other bytes.
            if (fRefused)
                return B_BAD_DATA;
            memcpy(fHeaderBytes + position, bytes, headerPart);
            // One bit per header byte lets the header come in pieces, in any order or overlapping.
            // position + i stays below 32 because headerPart stops at the header's end.
            for (size_t i = 0; i < headerPart; i++)
                fHeaderMask |= 1u << (position + i);
            if (fHeaderMask == 0xFFFFFFFFu) {
                status_t status = AcceptHeader();
                if (status != B_OK) {
                    fRefused = true;
                    return status;
                }
            }
        }
    }
    size_t pixelPart = size - headerPart;
    if (pixelPart == 0)
        return (ssize_t)size;
    if (fBitmap == nullptr)
        return B_NO_INIT;
    off_t offset = position + (off_t)headerPart;
    if (offset >= fSize)
        return B_BAD_VALUE;
    // A write starting inside the stream is cut at its end: with fSize 132, 50 bytes at position
    // 100 store 32. One starting at or past the end has failed above.
    pixelPart = (size_t)min_c<off_t>((off_t)pixelPart, fSize - offset);
    StorePixels(offset - kHeaderSize, bytes + headerPart, pixelPart);
    return (ssize_t)(headerPart + pixelPart);
}

// Relies on WriteAt having cut offset and size to the bitmap. A large bitmap from the constructor
// gets the streaming copy too, but has no prefaulter.
void BBitmapStream::StorePixels(off_t offset, const void* bytes, size_t size)
{
    unsigned char* to = (unsigned char*)fBitmap->Bits() + offset;
    if (fPrefaulter != nullptr)
        fPrefaulter->StartAt(to);
    if ((size_t)fBitmap->BitsLength() >= kLargeBitmapBytes)
        copy_past_caches(to, (const unsigned char*)bytes, size);
    else
        memcpy(to, bytes, size);
}

ssize_t BBitmapStream::ReadAt(off_t position, void* buffer, size_t size)
{
    if (fBitmap == nullptr || fDetached)
        return B_NO_INIT;
    if (position < 0 || buffer == nullptr)
        return B_BAD_VALUE;
    if (position >= fSize || size == 0)
        return 0;
    size = (size_t)min_c<off_t>((off_t)size, fSize - position);
    unsigned char* out = (unsigned char*)buffer;
    size_t headerPart = 0;
    if (position < kHeaderSize) {
        // The header is served from the stored big-endian bytes, so no swapping is needed here.
        headerPart = (size_t)min_c<off_t>(kHeaderSize - position, (off_t)size);
        memcpy(out, fHeaderBytes + position, headerPart);
    }
    size_t pixelPart = size - headerPart;
    if (pixelPart > 0) {
        off_t offset = position + (off_t)headerPart - kHeaderSize;
        memcpy(out + headerPart, (const unsigned char*)fBitmap->Bits() + offset, pixelPart);
    }
    return (ssize_t)size;
}

off_t BBitmapStream::Seek(off_t position, uint32 mode)
{
    off_t target;
    switch (mode) {
        case SEEK_SET:
            target = position;
            break;
        case SEEK_CUR:
            target = fPosition + position;
            break;
        case SEEK_END:
            // Size() is 0 until the bitmap exists, so until then SEEK_END counts from 0.
            target = Size() + position;
            break;
        default:
            return B_BAD_VALUE;
    }
    // Before the header is complete, only the header's own bytes can be reached.
    off_t end = fBitmap != nullptr ? fSize : kHeaderSize;
    if (target < 0 || target > end)
        return B_BAD_VALUE;
    fPosition = target;
    return fPosition;
}

off_t BBitmapStream::Position() const
{
    return fPosition;
}

off_t BBitmapStream::Size() const
{
    return fBitmap != nullptr ? fSize : 0;
}

status_t BBitmapStream::GetSize(off_t* size) const
{
    if (size == nullptr)
        return B_BAD_VALUE;
    *size = Size();
    return B_OK;
}

status_t BBitmapStream::SetSize(off_t size)
{
    if (size < 0)
        return B_BAD_VALUE;
    // The header alone decides the size. Before it is complete any size from 0 up is accepted but
    // not kept; afterwards only the current size is.
    if (fBitmap == nullptr || size == fSize)
        return B_OK;
    return B_NOT_ALLOWED;
}

status_t BBitmapStream::DetachBitmap(BBitmap** outBitmap)
{
    if (outBitmap == nullptr)
        return B_BAD_VALUE;
    if (fBitmap == nullptr || fDetached)
        return B_ERROR;
    fPrefaulter.reset();
    *outBitmap = fBitmap;
    // fBitmap stays set, so Size and Seek still answer; this flag is what stops reads, writes and
    // a second detach, and keeps the destructor from deleting the caller's bitmap.
    fDetached = true;
    return B_OK;
}
