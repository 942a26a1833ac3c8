// BitmapPyramid: a bitmap's reductions for scaled drawing. Level 0 is the bitmap
// itself; level L holds the mean of each block of 2^L x 2^L of its pixels (the last
// column and row of blocks may be cut short by the bitmap's edge, and hold the mean
// of what they cover), as premultiplied 0xAARRGGBB words, down to one pixel. Levels
// up to kExactLevels are rounded from the exact sums of the bitmap's values, so each
// is within half a level of the true mean; those above are made from the one below.
//
// The bitmap owns its pyramid (made by BitmapInternals::MakePyramid at its first
// reduced draw, deleted with it). Drawing threads take Lock() for as long as they
// read the levels, and call Prepare under it; NoteRowsChanged may come from any
// thread at any time and only marks rows, which the next Prepare redoes.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "Bitmap.h"

namespace kit {

class BitmapPyramid;

// The kit's access to a bitmap's pixels and pyramid without touching the flag that
// Bits() raises.
struct BitmapInternals {
    static const uint8* Pixels(const BBitmap* bitmap);
    static BitmapPyramid* Pyramid(const BBitmap* bitmap);
    // The bitmap's pyramid, made (empty) when it has none.
    static BitmapPyramid* MakePyramid(const BBitmap* bitmap);
    // Whether Bits() was called since this was last asked, on a bitmap whose rows
    // were never reported.
    static bool TakeBitsHandedOut(const BBitmap* bitmap);
    // Its writers report the rows they write: Bits() no longer counts.
    static void MarkRowsReported(const BBitmap* bitmap);
};

struct PyramidLevel {
    int32 width = 0;
    int32 height = 0;
    std::unique_ptr<uint32[]> pixels;

    const uint32* Row(int32 y) const { return pixels.get() + (size_t)y * width; }
    uint32* Row(int32 y) { return pixels.get() + (size_t)y * width; }
};

class BitmapPyramid {
public:
    // Levels 1 to kExactLevels come from the bitmap's exact sums, a band of
    // 2^kExactLevels rows at a time.
    static constexpr int32 kExactLevels = 5;

    explicit BitmapPyramid(const BBitmap* bitmap);

    // How many levels a bitmap of this size has, level 0 included.
    static int32 CountLevelsFor(int32 width, int32 height);
    // Reads `count` pixels of the bitmap's row y from column x as premultiplied
    // 0xAARRGGBB (alpha 255 for spaces without it).
    static void ReadPremultiplied(const BBitmap* bitmap, int32 y, int32 x, int32 count, uint32* out);

    std::mutex& Lock() { return fDrawLock; }

    // Makes the levels (at the first call) and redoes every row marked since, on the
    // process's pixel workers, or on the calling thread alone when `allCores` is
    // false. False when the memory for them cannot be had. Called with Lock() held.
    bool Prepare(bool allCores = true);
    int32 CountLevels() const { return fCountLevels; }
    // Level 1 and up, after a successful Prepare.
    const PyramidLevel& Level(int32 level) const { return fLevels[(size_t)level]; }

    // Rows first to last of the bitmap (counted from its first row) changed.
    void NoteRowsChanged(int32 first, int32 last);
    void NoteAllChanged();

    size_t Bytes() const { return fBytes.load(); }

private:
    bool Allocate();
    void BuildBand(int32 band);
    void StoreMeans(int32 level, int32 row, const uint32* sums);
    void BuildUpperLevels();
    void BuildUpperRow(int32 level, int32 row);

    const BBitmap* fBitmap;
    int32 fWidth;
    int32 fHeight;
    int32 fCountLevels;
    std::vector<PyramidLevel> fLevels;  // [0] unused: the bitmap
    std::atomic<size_t> fBytes;
    bool fAllocated;
    std::mutex fDrawLock;

    std::mutex fStaleLock;  // guards the two below
    std::vector<uint8> fStaleBands;
    bool fAnyStale;
};

}  // namespace kit
