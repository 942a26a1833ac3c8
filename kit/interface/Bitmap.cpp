#include "Bitmap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BitmapPyramid.h"
#include "ColorConversion.h"

namespace {

// Below this size the allocator's zeroed memory is cheaper than a mapping.
constexpr size_t kMapThreshold = 256 * 1024;
constexpr size_t kHugePageSize = 2 * 1024 * 1024;
constexpr size_t kPageSize = 4096;

// Huge pages back only whole 2 MiB blocks at 2 MiB boundaries, so a large bitmap's
// mapping starts at one and spans whole blocks: an mmap of just its length would
// leave its first and last blocks in small pages.
size_t mapped_length(size_t length)
{
    size_t unit = length >= kHugePageSize ? kHugePageSize : kPageSize;
    return (length + unit - 1) & ~(unit - 1);
}

void* map_zeroed(size_t length)
{
    size_t mapped = mapped_length(length);
    size_t padding = mapped >= kHugePageSize ? kHugePageSize : 0;
    void* region = mmap(nullptr, mapped + padding, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        return nullptr;
    char* start = (char*)region;
    if (padding > 0) {
        char* aligned = (char*)(((uintptr_t)start + kHugePageSize - 1) & ~(uintptr_t)(kHugePageSize - 1));
        if (aligned > start)
            munmap(start, aligned - start);
        munmap(aligned + mapped, start + padding - aligned);
        start = aligned;
#ifdef MADV_HUGEPAGE
        madvise(start, mapped, MADV_HUGEPAGE);
#endif
    }
    return start;
}

void unmap(void* bits, size_t length)
{
    munmap(bits, mapped_length(length));
}

}  // namespace

BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool needsContiguous)
    : fBounds(bounds), fSpace(space)
{
    (void)acceptsViews;
    (void)needsContiguous;
    InitObject(bounds, space, -1);
}

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow) : fBounds(bounds), fSpace(space)
{
    InitObject(bounds, space, bytesPerRow);
    if (fInitStatus == B_OK && (flags & B_BITMAP_CLEAR_TO_WHITE)) {
        std::vector<uint32> white((size_t)bounds.IntegerWidth() + 1, 0xffffffffu);
        for (int32 y = 0; y <= bounds.IntegerHeight(); y++)
            kit::write_pixels(space, (uint8*)fBits + (size_t)y * fBytesPerRow, 0, (int32)white.size(), white.data());
    }
}

BBitmap::~BBitmap()
{
    delete fPyramid.load();
    if (fMapped)
        unmap(fBits, fLength);
    else
        free(fBits);
}

void BBitmap::InitObject(BRect bounds, color_space space, int32 bytesPerRow)
{
    fBounds = bounds;
    fSpace = space;
    if (!bounds.IsValid() || bits_per_pixel_for(space) == 0) {
        fInitStatus = B_BAD_VALUE;
        return;
    }
    // Width and height in 64 bits: bounds come from files and may be absurd.
    double width = std::ceil((double)bounds.right - bounds.left) + 1;
    double height = std::ceil((double)bounds.bottom - bounds.top) + 1;
    if (width > INT32_MAX || height > INT32_MAX) {
        fInitStatus = B_NO_MEMORY;
        return;
    }
    size_t minimumRow = bytes_per_row_for(space, (int32)width);
    size_t row = bytesPerRow < 0 ? minimumRow : (size_t)bytesPerRow;
    if (row < minimumRow) {
        fInitStatus = B_BAD_VALUE;
        return;
    }
    uint64 length = (uint64)row * (uint64)height;
    if (length == 0 || length > kMaxBitmapBytes) {
        fInitStatus = B_NO_MEMORY;
        return;
    }
    fBytesPerRow = (int32)row;
    fLength = (size_t)length;
    if (fLength >= kMapThreshold) {
        fBits = map_zeroed(fLength);
        fMapped = fBits != nullptr;
    } else {
        fBits = calloc(1, fLength);
    }
    fInitStatus = fBits ? B_OK : B_NO_MEMORY;
    if (!fBits)
        fLength = 0;
}

status_t BBitmap::InitCheck() const
{
    return fInitStatus;
}
bool BBitmap::IsValid() const
{
    return fInitStatus == B_OK;
}
void* BBitmap::Bits() const
{
    // The pixels may be written without a word about which rows, unless this
    // bitmap's writers have said they report them.
    uint8 untouched = 0;
    fWriteState.compare_exchange_strong(untouched, 1, std::memory_order_relaxed);
    return fInitStatus == B_OK ? fBits : nullptr;
}
int32 BBitmap::BitsLength() const
{
    return (int32)fLength;
}
int32 BBitmap::BytesPerRow() const
{
    return fBytesPerRow;
}
BRect BBitmap::Bounds() const
{
    return fBounds;
}
color_space BBitmap::ColorSpace() const
{
    return fSpace;
}

// Data of another colour space is taken as rows of that space, of this bitmap's
// width, packed as bytes_per_row_for gives; `offset` counts bytes of that data.
void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space colorSpace)
{
    if (fInitStatus != B_OK || data == nullptr || length <= 0 || offset < 0)
        return;
    if (colorSpace == fSpace) {
        if ((uint64)offset >= fLength)
            return;
        size_t copied = std::min((size_t)length, fLength - (size_t)offset);
        memcpy((uint8*)fBits + offset, data, copied);
        NoteBytesChanged((size_t)offset, copied);
        return;
    }
    if (!kit::is_readable_space(colorSpace))
        return;
    int32 width = fBounds.IntegerWidth() + 1;
    int32 height = fBounds.IntegerHeight() + 1;
    size_t sourceRow = bytes_per_row_for(colorSpace, width);
    uint64 end = (uint64)offset + (uint64)length;
    std::vector<uint32> pixels((size_t)width);
    for (int32 y = (int32)(offset / sourceRow); y < height && (uint64)y * sourceRow < end; y++) {
        uint64 rowStart = (uint64)y * sourceRow;
        if (rowStart < (uint64)offset || rowStart + sourceRow > end)
            continue;  // only whole rows convert
        const uint8* source = (const uint8*)data + (rowStart - (uint64)offset);
        kit::read_pixels(colorSpace, source, 0, width, pixels.data());
        kit::write_pixels(fSpace, (uint8*)fBits + (size_t)y * fBytesPerRow, 0, width, pixels.data());
        NoteBytesChanged((size_t)y * fBytesPerRow, (size_t)fBytesPerRow);
    }
}

void BBitmap::NoteBytesChanged(size_t offset, size_t length)
{
    kit::BitmapPyramid* pyramid = fPyramid.load();
    if (pyramid == nullptr || length == 0)
        return;
    pyramid->NoteRowsChanged((int32)(offset / fBytesPerRow), (int32)((offset + length - 1) / fBytesPerRow));
}

void BBitmap::AddChild(BView* view)
{
    (void)view;
}
bool BBitmap::RemoveChild(BView* view)
{
    (void)view;
    return false;
}
bool BBitmap::Lock()
{
    return fInitStatus == B_OK;
}
void BBitmap::Unlock() {}
