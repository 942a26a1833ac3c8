// Floyd-Steinberg dithering of B_RGB32 pixels to the screen's 256-colour palette.
//
// Both the loading stream (a write at a time) and an image window (a whole bitmap at
// once) dither with the same diffusion step. Each pixel takes 7/16 of the error of
// the pixel to its left and 1/16, 5/16 and 3/16 of the errors of the pixels
// above-left, above and above-right; the sum is cut toward zero before it is added.
// The nearest palette colour is one lookup in the colour map's 32768-entry index map.
//
// Errors are whole numbers between -255 and 255 (a clamped channel value minus a
// palette component), so they are kept as 16-bit integers: the sums are exact
// multiples of 1/16 either way, so integer arithmetic that cuts toward zero gives the
// same bytes as the same arithmetic in floating point.
//
// No lock is taken: the output may be drawn by another thread while it is written.
#pragma once

#include <cstdlib>
#include <memory>

#include "GraphicsDefs.h"
#include "SupportDefs.h"

class BBitmap;

// A colour map prepared for dithering: its index map, and its colours (and seven
// times them, the weight of the left neighbour's error) as signed numbers. Entry 256
// stands for "no pixel to the left" and is all zero, so a row starts without carries.
class DitherPalette {
public:
    DitherPalette(const rgb_color* colorList, const uint8* indexMap);
    explicit DitherPalette(const color_map* map);

private:
    friend void DitherSegment(const uint8*, uint8*, int64, int16*, const DitherPalette&, bool);

    static const int kNoColor = 256;
    int16 fColor[257][4];   // red, green, blue, 0
    int16 fColor7[257][4];  // 7 x red, green, blue, 0
    const rgb_color* fColorList;
    const uint8* fIndexMap;
};

// The errors passed down from one row to the next: three values (red, green, blue)
// for each of width + 2 entries. Entry i holds column i - 1 of the row above, so
// entry 0 and the last two entries are never written and stay 0. While a row is
// dithered, the entries left of the current column already hold this row's errors.
class DitherErrorRow {
public:
    // An error row for pictures `width` pixels wide, all 0; Entries() is nullptr when
    // the memory cannot be had. Untouched parts of a large row cost no memory.
    explicit DitherErrorRow(int64 width);

    int16* Entries() const { return fEntries.get(); }
    // The entry of column -1, where a row starts.
    int16* RowStart() const { return fEntries.get(); }
    // The entry a pixel at `column` starts from (that of column - 1).
    int16* At(int64 column) const { return fEntries.get() + 3 * column; }

private:
    struct FreeDeleter {
        void operator()(int16* p) const { std::free(p); }
    };
    std::unique_ptr<int16[], FreeDeleter> fEntries;
};

// Dithers `count` pixels of one row, starting with zero carries. `source` points at
// the first pixel (B, G, R, unused; only the first three bytes are read), `dest` at
// its output byte, `errors` at the error entry of the column before it.
// leftErrorOnly: each pixel takes the whole error of its left neighbour and nothing
// from the row above (used after the writer jumped elsewhere in the picture); the
// pixels' own errors still go into the error row.
void DitherSegment(const uint8* source, uint8* dest, int64 count, int16* errors, const DitherPalette& palette,
                   bool leftErrorOnly);

// Dithers the whole B_RGB32 `source` into the B_CMAP8 `dest`, top to bottom, against
// the colour map of system_colors() as it is now. Only the area the two bitmaps have
// in common is touched; other colour spaces, or a bitmap without pixels, leave
// `dest` unchanged.
void DitherBitmap(const BBitmap* source, BBitmap* dest);
