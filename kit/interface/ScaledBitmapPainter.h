// ScaledBitmapPainter: the pixels of a bitmap drawn at another size, for the
// painter. ScaledDrawing.h says what they are: a box filter of the stored values
// along a reduced axis, sharp blocks along an enlarged one, read from the bitmap's
// pyramid where a reduction's blocks fit the footprints exactly.
//
// Made for one draw on the drawing thread: the constructor works out the mapping
// and the per-column and per-row taps over `limit` (the clip's frame, surface
// coordinates); Draw computes the given rectangles in bands on the process's pixel
// workers and hands each finished row to the sink, from whichever thread made it
// (every row once, rows of different bands at the same time).
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "Bitmap.h"
#include "Rect.h"
#include "Region.h"

namespace kit {

class BitmapPyramid;

class ScaledBitmapPainter {
public:
    enum class Output {
        kOverCheckerboard,  // opaque: transparency blended over the checkerboard
        kStraight           // 0xAARRGGBB with the mean alpha, for the other drawing modes
    };
    using RowSink = std::function<void(int32 y, int32 left, int32 count, const uint32* pixels)>;

    // `destination` is on the surface (the caller's rectangle moved by the origin).
    // `diffuse` error-diffuses the result to the system palette (kOverCheckerboard
    // only); the limit then grows to whole squares of the diffusion.
    ScaledBitmapPainter(const BBitmap* bitmap, BRect source, BRect destination, clipping_rect limit, bool diffuse);

    // The surface pixels the bitmap covers inside the limit (may be empty).
    clipping_rect Area() const { return fArea; }
    // The reduction the pixels are read from (0: the bitmap).
    int32 Level() const { return fLevel; }
    // The corner the checkerboard's squares are counted from.
    int32 CheckerLeft() const { return fCheckerLeft; }
    int32 CheckerTop() const { return fCheckerTop; }

    // `rects` lie inside Area(); only their pixels go to the sink.
    void Draw(const std::vector<clipping_rect>& rects, Output output, const RowSink& sink);

private:
    struct Axis {
        double sourceStart;  // picture pixels from the bitmap's first one
        double step;         // picture pixels per surface pixel
        double destinationStart;
        double destinationLength;
        int32 size;  // the bitmap's pixels along the axis
    };
    // Which level pixels make up each surface pixel along one axis, and how much of it each.
    struct Taps {
        int32 first = 0;              // the surface pixel of entry 0
        std::vector<int32> start;     // the first level pixel
        std::vector<int32> count;     // how many (0: the pixel shows nothing of the bitmap)
        std::vector<int32> offset;    // of its weights in `weights`
        std::vector<uint16> weights;  // fractions of kWeightOne, adding up to it
    };
    struct Band {
        clipping_rect area;   // computed
        clipping_rect shown;  // handed to the sink
    };

    clipping_rect DiffusionLimit(clipping_rect limit) const;
    clipping_rect DrawnArea(BRect destination, clipping_rect limit) const;
    void UseReductions();
    static int32 AxisLevel(const Axis& axis, int32 levels);
    static bool Aligned(const Axis& axis, int32 level);
    static void MakeTaps(const Axis& axis, int32 level, int32 low, int32 high, Taps* taps);
    static void Trim(Taps* taps, int32* low, int32* high);

    void RenderBand(const Band& band, Output output, const RowSink& sink) const;
    void RenderNearest(clipping_rect area, uint32* out) const;
    void RenderBox(clipping_rect area, uint32* out) const;
    const uint32* LevelRow(int32 row, int32 first, int32 count, uint32* scratch) const;
    void Finish(clipping_rect area, uint32* pixels, bool premultiplied, Output output) const;
    static void Diffuse(int32 width, int32 height, uint32* pixels);
    void MakeBands(const std::vector<clipping_rect>& rects, std::vector<Band>* bands) const;

    const BBitmap* fBitmap;
    std::unique_lock<std::mutex> fPyramidLock;  // held while the levels are read
    BitmapPyramid* fPyramid;
    Axis fX;
    Axis fY;
    int32 fLevel;
    bool fNearest;  // enlarged (or one to one) along both axes
    bool fHasAlpha;
    bool fDiffuse;
    int32 fCheckerLeft;
    int32 fCheckerTop;
    Taps fColumns;
    Taps fRows;
    clipping_rect fArea;
};

}  // namespace kit
