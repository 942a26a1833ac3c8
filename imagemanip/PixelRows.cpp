/*
 * Checks a bitmap's geometry once, when a PixelRows is made, so that the row loops can run on
 * plain pointers without further tests. Init sets fBits last, and only if all rows fit the buffer,
 * so IsValid() must be asked before a row is used. Callers keep row numbers within 0 to Height() -
 * 1.
 */
#include "PixelRows.h"

#include <cstring>
#include <new>

#include "ImageManip.h"

namespace {

const int32 kBandBytes = 1 << 20;
// Bounds are floats: beyond 2^24 pixels a side they no longer count pixels exactly.
const int64 kMaxSide = 1 << 24;

// 0 marks a space these loops can't handle; Init and MakeResultBitmap both refuse it.
int32 BytesPerPixelOf(color_space space)
{
    switch (space) {
        case B_RGB32:
        case B_RGBA32:
            return 4;
        case B_CMAP8:
        case B_GRAY8:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

PixelRows::PixelRows(BitmapAccessor* accessor) : fAccessor(accessor)
{
    Init(accessor != nullptr ? accessor->GetBitmap() : nullptr);
}

PixelRows::PixelRows(BBitmap* bitmap) : fAccessor(nullptr)
{
    Init(bitmap);
}

void PixelRows::Init(BBitmap* bitmap)
{
    fBits = nullptr;
    fWidth = fHeight = fBytesPerRow = fBytesPerPixel = 0;
    fSpace = B_NO_COLOR_SPACE;
    if (bitmap == nullptr || bitmap->Bits() == nullptr)
        return;

    fBounds = bitmap->Bounds();
    fSpace = bitmap->ColorSpace();
    fBytesPerPixel = BytesPerPixelOf(fSpace);
    if (!fBounds.IsValid() || fBytesPerPixel == 0)
        return;
    // Bounds are inclusive: a rectangle from 0 to 9 has a width of 9 but holds 10 pixels. 64 bits
    // keep the sum and the products below from overflowing.
    const int64 width = (int64)fBounds.IntegerWidth() + 1;
    const int64 height = (int64)fBounds.IntegerHeight() + 1;
    const int64 bytesPerRow = bitmap->BytesPerRow();
    if (width <= 0 || height <= 0 || bytesPerRow < width * fBytesPerPixel
        || bytesPerRow * height > (int64)bitmap->BitsLength())
        return;

    fWidth = (int32)width;
    fHeight = (int32)height;
    fBytesPerRow = (int32)bytesPerRow;
    fBits = static_cast<uint8*>(bitmap->Bits());
}

int32 PixelRows::BandRows() const
{
    // A row as long as a band still gives 1, since a step of 0 would keep ForEachBand from
    // advancing. Rows of 4096 bytes give 1048576 / 4096 = 256 rows.
    if (fBytesPerRow <= 0 || fBytesPerRow >= kBandBytes)
        return 1;
    return kBandBytes / fBytesPerRow;
}

void PixelRows::SwapRows(int32 a, int32 b) const
{
    if (a == b)
        return;
    // memcpy through a small buffer is as fast as copying gets at any optimisation level.
    uint8 chunk[4096];
    uint8* first = Row(a);
    uint8* second = Row(b);
    // Only pixel bytes move; padding at the row ends stays.
    size_t left = (size_t)fWidth * fBytesPerPixel;
    while (left > 0) {
        const size_t length = left < sizeof(chunk) ? left : sizeof(chunk);
        memcpy(chunk, first, length);
        memcpy(first, second, length);
        memcpy(second, chunk, length);
        first += length;
        second += length;
        left -= length;
    }
}

void PixelRows::MapBytes(const uint8 (&table)[256], int32 first, int32 end) const
{
    const int32 width = fWidth;
    for (int32 y = first; y < end; y++) {
        uint8* row = Row(y);
        for (int32 x = 0; x < width; x++)
            row[x] = table[row[x]];
    }
}

void PixelRows::AnnounceRows(int32 first, int32 end) const
{
    if (fAccessor == nullptr || first >= end)
        return;
    // The right and bottom edges are inclusive, hence the - 1: rows [0, 4) of a bitmap whose top
    // is 10 are announced as 10 to 13.
    fAccessor->NotifyUpdate(BRect(fBounds.left, fBounds.top + first, fBounds.left + fWidth - 1, fBounds.top + end - 1));
}

status_t MakeResultBitmap(int64 width, int64 height, color_space space, BBitmap** result)
{
    *result = nullptr;
    const int64 bytesPerPixel = BytesPerPixelOf(space);
    if (width <= 0 || height <= 0 || bytesPerPixel == 0)
        return B_BAD_VALUE;
    if (width > kMaxSide || height > kMaxSide)
        return B_NO_MEMORY;
    // Rows are rounded up to 4 bytes: 5 one-byte pixels take (5 + 3) & ~3 = 8. Dividing the limit
    // by that gives the most whole rows it can hold.
    const int64 rowBytes = (width * bytesPerPixel + 3) & ~int64(3);
    if (height > (int64)kMaxBitmapBytes / rowBytes)
        return B_NO_MEMORY;

    BBitmap* bitmap = new (std::nothrow) BBitmap(BRect(0, 0, width - 1, height - 1), space);
    if (bitmap == nullptr)
        return B_NO_MEMORY;
    if (bitmap->InitCheck() != B_OK || bitmap->Bits() == nullptr) {
        delete bitmap;
        return B_NO_MEMORY;
    }
    *result = bitmap;
    return B_OK;
}
