// PixelRows: the pixels of a bitmap as rows, for the add-ons' loops. Made over an
// accessor (a manipulator's picture) it also announces finished bands of rows
// through the accessor's update invoker, so the window can redraw them while the
// add-on goes on. Made over a bare bitmap (a converter's result) it announces nothing.
//
// Rows are numbered from 0 at the top whatever the bitmap's bounds; announced
// rectangles are in the bitmap's own coordinates. Pixel loops keep Width() in a
// local: the compiler must otherwise assume a pixel store may change it, and then
// neither hoists nor vectorises the loop.
#pragma once

#include "Bitmap.h"
#include "SupportDefs.h"

class BitmapAccessor;

class PixelRows {
public:
    explicit PixelRows(BitmapAccessor* accessor);
    explicit PixelRows(BBitmap* bitmap);

    // False when there are no pixels, or the bitmap's rows do not fit its buffer.
    bool IsValid() const { return fBits != nullptr; }

    int32 Width() const { return fWidth; }
    int32 Height() const { return fHeight; }
    int32 BytesPerRow() const { return fBytesPerRow; }
    int32 BytesPerPixel() const { return fBytesPerPixel; }
    color_space Space() const { return fSpace; }

    uint8* Row(int32 y) const { return fBits + (size_t)y * (size_t)fBytesPerRow; }
    // Rows of 4-byte pixels; rows start on 4-byte boundaries.
    uint32* Row32(int32 y) const { return reinterpret_cast<uint32*>(Row(y)); }

    // Exchanges the pixels of two rows.
    void SwapRows(int32 a, int32 b) const;
    // Replaces every pixel of rows [first, end) of a 1-byte space by table[pixel].
    void MapBytes(const uint8 (&table)[256], int32 first, int32 end) const;

    // Rows handled between two announcements: about a megabyte of pixels.
    int32 BandRows() const;
    // Announces rows [first, end) as changed.
    void AnnounceRows(int32 first, int32 end) const;

    // Calls body(first, end) for consecutive bands of [first, end) from the top and
    // announces each band as soon as body returns.
    template <class Body>
    void ForEachBand(int32 first, int32 end, Body body) const
    {
        const int32 band = BandRows();
        for (int32 y = first; y < end; y += band) {
            int32 bandEnd = y + band < end ? y + band : end;
            body(y, bandEnd);
            AnnounceRows(y, bandEnd);
        }
    }

private:
    void Init(BBitmap* bitmap);

    BitmapAccessor* fAccessor;
    uint8* fBits;
    BRect fBounds;
    int32 fWidth;
    int32 fHeight;
    int32 fBytesPerRow;
    int32 fBytesPerPixel;
    color_space fSpace;
};

// Makes a width x height bitmap of `space` at the origin for a converter's result.
// B_NO_MEMORY when its pixels would pass the bitmap limit or cannot be had.
status_t MakeResultBitmap(int64 width, int64 height, color_space space, BBitmap** result);
