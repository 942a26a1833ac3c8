// BBitmap: pixels in one of the colour spaces of GraphicsDefs.h. Rows are padded
// to 4 bytes; a new bitmap's pixels are zero. Large buffers come straight from the
// system as zeroed pages (asked for as transparent huge pages). A bitmap whose
// pixel memory cannot be had, or would pass kMaxBitmapBytes, is not made:
// InitCheck fails and Bits() is nullptr.
//
// The pixel buffer is not locked: any thread may write it while another draws it.
// Drawing it reduced keeps reductions of it with the bitmap (ScaledDrawing.h says
// how changes to its pixels reach them); they go with the bitmap.
#pragma once

#include <atomic>

#include "GraphicsDefs.h"
#include "Rect.h"

class BView;
class BWindow;

namespace kit {
class BitmapPyramid;
struct BitmapInternals;
}  // namespace kit

// Bitmaps above this many pixel bytes are refused.
constexpr uint64 kMaxBitmapBytes = 0x7FFFF000ull;  // just under 2 GiB, so BitsLength fits an int32

enum {
    B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
    B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
    B_BITMAP_IS_AREA = 0x00000004,
    B_BITMAP_IS_LOCKED = 0x00000008 | 0x00000004,
    B_BITMAP_IS_CONTIGUOUS = 0x00000010 | 0x00000008 | 0x00000004,
    B_BITMAP_IS_OFFSCREEN = 0x00000020,
    B_BITMAP_WILL_OVERLAY = 0x00000040 | 0x00000020,
    B_BITMAP_RESERVE_OVERLAY_CHANNEL = 0x00000080,
    B_BITMAP_NO_SERVER_LINK = 0x00000100
};

class BBitmap {
public:
    BBitmap(BRect bounds, color_space space, bool acceptsViews = false, bool needsContiguous = false);
    BBitmap(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow = -1);
    virtual ~BBitmap();

    status_t InitCheck() const;
    bool IsValid() const;

    void* Bits() const;
    int32 BitsLength() const;
    int32 BytesPerRow() const;
    BRect Bounds() const;
    color_space ColorSpace() const;

    // Copies `length` bytes of `colorSpace` data at byte `offset` into the bitmap,
    // converting when the spaces differ (B_RGB32/B_RGBA32/B_CMAP8/B_GRAY8 at least).
    void SetBits(const void* data, int32 length, int32 offset, color_space colorSpace);

    // Views drawing into the bitmap (acceptsViews); nothing in the program needs them.
    void AddChild(BView* view);
    bool RemoveChild(BView* view);
    bool Lock();
    void Unlock();

    BBitmap(const BBitmap&) = delete;
    BBitmap& operator=(const BBitmap&) = delete;

private:
    friend struct kit::BitmapInternals;

    void InitObject(BRect bounds, color_space space, int32 bytesPerRow);
    void NoteBytesChanged(size_t offset, size_t length);

    BRect fBounds;
    color_space fSpace;
    int32 fBytesPerRow = 0;
    size_t fLength = 0;
    void* fBits = nullptr;
    bool fMapped = false;
    status_t fInitStatus = B_NO_INIT;
    BWindow* fWindow = nullptr;  // the offscreen window of a bitmap that accepts views
    // Made at the first reduced draw; owned.
    mutable std::atomic<kit::BitmapPyramid*> fPyramid{nullptr};
    // What Bits() has handed out (kit::BitmapInternals has the states).
    mutable std::atomic<uint8> fWriteState{0};
};
