// Painter: draws shapes, bitmaps and glyph masks into a B_RGB32 surface (a window's
// backing store), clipped to a region. Coordinates given to it are the caller's (a
// view's); `origin` is where the caller's (0, 0) lies on the surface. A coordinate
// names a pixel: FillRect(0, 0, 9, 9) covers ten pixels each way.
//
// Every operation adds the surface area it may have changed to the `dirty` region
// given at construction. A painter is made for one drawing call on the window's
// thread and keeps nothing.
#pragma once

#include <vector>

#include "GraphicsDefs.h"
#include "Rect.h"
#include "Region.h"

class BBitmap;

namespace kit {

// Transparent pixels of a bitmap drawn in B_OP_COPY show this checkerboard behind
// them, its squares counted from the destination's top-left corner.
constexpr uint32 kCheckerLight = 0xffffffffu;
constexpr uint32 kCheckerDark = 0xffccccccu;
constexpr int32 kCheckerSize = 8;

inline uint32 checkerboard_at(int32 dx, int32 dy)
{
    return (((dx / kCheckerSize) ^ (dy / kCheckerSize)) & 1) ? kCheckerDark : kCheckerLight;
}

struct Surface {
    uint8* bits = nullptr;  // B_RGB32 rows
    int32 width = 0;
    int32 height = 0;
    int32 bytesPerRow = 0;

    uint32* Row(int32 y) const { return (uint32*)(void*)(bits + (size_t)y * bytesPerRow); }
};

struct PaintState {
    rgb_color high = {0, 0, 0, 255};
    rgb_color low = {255, 255, 255, 255};
    drawing_mode mode = B_OP_COPY;
    float penSize = 1;
};

class Painter {
public:
    Painter(const Surface& surface, const BRegion& clip, BPoint origin, const PaintState& state, BRegion* dirty);

    void FillRect(BRect rect, const pattern& p);
    void StrokeRect(BRect rect, const pattern& p);
    void InvertRect(BRect rect);
    void StrokeLine(BPoint from, BPoint to, const pattern& p);
    void FillEllipse(BRect rect, const pattern& p);
    void StrokeEllipse(BRect rect, const pattern& p);
    void FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p);
    void StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p);
    void FillPolygon(const BPoint* points, int32 count, const pattern& p);
    void StrokePolygon(const BPoint* points, int32 count, bool closed, const pattern& p);

    // Draws the `source` part of the bitmap (bitmap coordinates) into `destination`
    // (caller coordinates): pixel for pixel when both have the same size, else scaled
    // as ScaledDrawing.h says. Transparent pixels show a checkerboard in B_OP_COPY,
    // are skipped in B_OP_OVER and blended in B_OP_ALPHA.
    void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
    // Whether the screen is the 8-bit one (reduced palette pictures are then
    // error-diffused when scaled).
    void SetPaletteScreen(bool palette) { fPaletteScreen = palette; }

    // Blends the high colour through an 8-bit coverage mask whose top-left pixel goes
    // to surface pixel (x, y) (surface coordinates, as text is laid out there).
    void BlendMask(const uint8* coverage, int32 pitch, int32 width, int32 height, int32 x, int32 y);

    // Marks a surface area as changed (text marks its whole line at once).
    void MarkDirty(clipping_rect surfaceRect);

    BPoint Origin() const { return fOrigin; }

private:
    struct Span {
        int32 left;
        int32 right;
    };

    clipping_rect ToSurface(BRect rect) const;
    bool Visible(clipping_rect& box) const;
    void FillSpan(int32 y, int32 left, int32 right, const pattern& p);
    void WriteSpan(int32 y, int32 left, int32 right, const pattern& p);
    void PlotLine(int32 x0, int32 y0, int32 x1, int32 y1, const pattern& p);
    template <class Shape>
    void FillShape(const Shape& shape, int32 top, int32 bottom, const pattern& p);
    void FillSpanList(std::vector<std::vector<Span>>& rows, int32 top, const pattern& p);
    static int32 RingSpans(Span outer, bool hasInner, Span inner, Span* spans);
    struct BitmapJob;
    void BitmapRow(const BitmapJob& job, int32 y, int32 left, int32 right);
    void DrawScaledBitmap(const BBitmap* bitmap, BRect source, BRect destination);
    void CompositeRow(const BitmapJob& job, uint32* destination, const uint32* source, int32 count, int32 x,
                      int32 y) const;

    Surface fSurface;
    const BRegion& fClip;
    clipping_rect fClipFrame;
    BPoint fOrigin;
    PaintState fState;
    uint32 fHigh;
    uint32 fLow;
    BRegion* fDirty;
    bool fPaletteScreen = false;
};

}  // namespace kit
