/*
 * Draws shapes, bitmaps and glyph masks into a 32-bit surface through a clip region. Coordinates
 * are moved by the origin and floored to inclusive pixel boxes, and shapes are then cut into
 * horizontal spans. FillSpan trims each span to the clip's rectangles and WriteSpan combines its
 * pixels by the drawing mode. Bitmaps and masks skip the spans and intersect the clip rectangles
 * themselves. Shape and bitmap calls report their box through MarkDirty, whereas BlendMask records
 * nothing. An outline or polygon is turned into disjoint spans first, because add, invert and
 * alpha would show a pixel written twice.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Bitmap.h"
#include "BitmapPyramid.h"
#include "ColorConversion.h"
#include "ScaledBitmapPainter.h"

namespace kit {

namespace {

constexpr uint32 kOpaque = 0xff000000u;
constexpr uint32 kRGB = 0x00ffffffu;

// Rounds down for negative values as well, where a cast would not: -0.5 becomes -1, not 0. Results
// are held to half the int32 range, so the difference between two of them still fits in an int32.
int32 floor_pixel(double v)
{
    v = std::floor(v);
    if (v < INT32_MIN / 2)
        return INT32_MIN / 2;
    if (v > INT32_MAX / 2)
        return INT32_MAX / 2;
    return (int32)v;
}

// Divides by 255 with rounding, for x from 0 to 255 * 255, without a division. For 255 * 128 =
// 32640 it gives 128.
inline uint32 div255(uint32 x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Mixes a source whose channels are not premultiplied into the destination. White over black at
// alpha 128 gives 128 in each channel. The result is opaque, except that alpha 0 returns the
// destination untouched.
inline uint32 blend(uint32 destination, uint32 source, uint32 alpha)
{
    if (alpha == 255)
        return source | kOpaque;
    if (alpha == 0)
        return destination;
    uint32 inverse = 255 - alpha;
    uint32 r = div255(((source >> 16) & 0xff) * alpha + ((destination >> 16) & 0xff) * inverse);
    uint32 g = div255(((source >> 8) & 0xff) * alpha + ((destination >> 8) & 0xff) * inverse);
    uint32 b = div255((source & 0xff) * alpha + (destination & 0xff) * inverse);
    return kOpaque | (r << 16) | (g << 8) | b;
}

// Works on ints so that a sum or difference can leave the byte range before it is clamped: 200 +
// 100 ends at 255 and 50 - 80 at 0.
inline uint32 per_channel(uint32 a, uint32 b, int (*op)(int, int))
{
    uint32 out = kOpaque;
    for (int shift = 0; shift <= 16; shift += 8) {
        int v = op((a >> shift) & 0xff, (b >> shift) & 0xff);
        out |= (uint32)std::clamp(v, 0, 255) << shift;
    }
    return out;
}

inline bool same_rgb(uint32 a, uint32 b)
{
    return ((a ^ b) & kRGB) == 0;
}

// Computes one pixel for every drawing mode. isHigh tells whether the pattern bit is set: over,
// erase, invert, select and alpha leave the destination alone where it is clear, while the others
// use whatever source colour the caller chose for that bit.
uint32 combine_pixel(drawing_mode mode, uint32 destination, uint32 source, bool isHigh, uint32 high, uint32 low)
{
    switch (mode) {
        case B_OP_COPY:
            return source | kOpaque;
        case B_OP_OVER:
            return isHigh ? source | kOpaque : destination;
        case B_OP_ERASE:
            return isHigh ? low | kOpaque : destination;
        case B_OP_INVERT:
            return isHigh ? (~destination & kRGB) | kOpaque : destination;
        case B_OP_ADD:
            return per_channel(destination, source, [](int a, int b) { return a + b; });
        case B_OP_SUBTRACT:
            return per_channel(destination, source, [](int a, int b) { return a - b; });
        case B_OP_BLEND:
            return per_channel(destination, source, [](int a, int b) { return (a + b) / 2; });
        case B_OP_MIN:
            return luminance(source) < luminance(destination) ? source | kOpaque : destination;
        case B_OP_MAX:
            return luminance(source) > luminance(destination) ? source | kOpaque : destination;
        case B_OP_SELECT:
            // Swaps the two colours where they occur and keeps every other pixel. Alpha is ignored
            // in the comparison.
            if (!isHigh)
                return destination;
            if (same_rgb(destination, high))
                return low | kOpaque;
            if (same_rgb(destination, low))
                return high | kOpaque;
            return destination;
        case B_OP_ALPHA:
            return isHigh ? blend(destination, source, source >> 24) : destination;
    }
    return destination;
}

// The highest bit is the leftmost pixel, so x = 10 reads bit 5. Callers pass surface coordinates,
// which makes neighbouring fills join without a seam; the masks also wrap negative values
// correctly.
inline bool pattern_bit(const pattern& p, int32 x, int32 y)
{
    return (p.data[y & 7] >> (7 - (x & 7))) & 1;
}

inline bool is_solid(const pattern& p, uint8 value)
{
    for (uint8 row : p.data)
        if (row != value)
            return false;
    return true;
}

// Gives each thread its own buffer, which only grows. It may be longer than count and holds old
// pixels, and the next call on the same thread returns the same storage.
std::vector<uint32>& scratch_row(size_t count)
{
    thread_local std::vector<uint32> row;
    if (row.size() < count)
        row.resize(count);
    return row;
}

struct EllipseShape {
    double cx, cy, rx, ry;    // outer ellipse, in surface pixels
    double innerRx, innerRy;  // ring: the inner ellipse (0 when filled)

    // Finds the pixels whose centres lie inside the ellipse on one row, where ty is the row's
    // distance from the centre as a fraction of the vertical radius. With cx = 5, rx = 5 and ty =
    // 0 the result is 0 to 9.
    static bool Extent(double cx, double rx, double ty, int32* left, int32* right)
    {
        // Rows beyond the ellipse leave both outputs unwritten, and the test keeps the square
        // root's argument from going negative.
        if (ty < -1 || ty > 1 || rx <= 0)
            return false;
        double half = rx * std::sqrt(1 - ty * ty);
        *left = (int32)std::ceil(cx - half - 0.5);
        *right = (int32)std::floor(cx + half - 0.5);
        return *left <= *right;
    }
};

// A rectangle with inclusive edges and elliptic corners. Callers cap the radii at half the sides,
// so the corners of one side do not overlap.
struct RoundRectShape {
    int32 left, top, right, bottom;
    double xr, yr;

    // Left and right pixel of row y, or false for a row outside.
    bool Extent(int32 y, int32* l, int32* r) const
    {
        // An inner shape whose sides have crossed also ends here, which makes a thick outline
        // solid.
        if (y < top || y > bottom || left > right)
            return false;
        // Measures from the pixel's centre. dy runs from 0 where the straight side begins to
        // nearly 1 at the edge. With a radius of 0 neither branch is taken, so nothing is divided
        // by zero.
        double yc = y + 0.5;
        double dy = 0;
        if (yc < top + yr)
            dy = (top + yr - yc) / yr;
        else if (yc > bottom + 1 - yr)
            dy = (yc - (bottom + 1 - yr)) / yr;
        // How far the corner's curve pulls the row in. With left 0, both radii 4 and the top row,
        // dy is 3.5 / 4 = 0.875 and the inset about 2.06, so the row starts at pixel 2.
        double inset = 0;
        if (dy > 0 && xr > 0)
            inset = xr - xr * std::sqrt(std::max(0.0, 1 - dy * dy));
        *l = (int32)std::ceil(left + inset - 0.5);
        *r = (int32)std::floor(right + 1 - inset - 0.5);
        *l = std::max(*l, left);
        *r = std::min(*r, right);
        return *l <= *r;
    }
};

// Visits every pixel of the line from (x0, y0) to (x1, y1), both ends included (Bresenham).
template <typename Visit>
void walk_line(int32 x0, int32 y0, int32 x1, int32 y1, Visit visit)
{
    // dy is kept negative so that one error term serves both axes, and a step may move along both
    // at once. From (0, 0) to (4, 2) the visits are (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2),
    // each once.
    int32 dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int32 dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int32 error = dx + dy;
    for (;;) {
        visit(x0, y0);
        if (x0 == x1 && y0 == y1)
            break;
        int32 e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

}  // namespace

// What one bitmap draw passes down to its rows. In an unscaled draw source and destination have
// equal size, so an offset in one is the same offset in the other. A scaled draw fills in only the
// space, the alpha flag and the destination, whose corner anchors the checkerboard.
struct Painter::BitmapJob {
    const uint8* bits;
    int32 bytesPerRow;
    color_space space;
    bool hasAlpha;
    clipping_rect source;       // source pixels (from the bitmap's top-left)
    clipping_rect destination;  // destination pixels on the surface
};

Painter::Painter(const Surface& surface, const BRegion& clip, BPoint origin, const PaintState& state, BRegion* dirty)
    : fSurface(surface),
      fClip(clip),
      fOrigin(origin),
      fState(state),
      fHigh(pack_color(state.high)),
      fLow(pack_color(state.low)),
      fDirty(dirty)
{
    clipping_rect bounds = {0, 0, surface.width - 1, surface.height - 1};
    // The box around the clip, cut to the surface. Every write is bounded by it, so a clip that
    // reaches past the surface does no harm.
    fClipFrame = intersect(clip.FrameInt(), bounds);
    // An empty frame makes each drawing call stop before it asks for a row of a surface without
    // pixels.
    if (surface.bits == nullptr)
        fClipFrame = {0, 0, -1, -1};
}

clipping_rect Painter::ToSurface(BRect rect) const
{
    if (!rect.IsValid())
        return {0, 0, -1, -1};
    // Each edge is floored by itself after the origin is added: edges 0.5 and 9.7 with origin 10
    // give pixels 10 to 19, both included.
    return {floor_pixel((double)rect.left + fOrigin.x), floor_pixel((double)rect.top + fOrigin.y),
            floor_pixel((double)rect.right + fOrigin.x), floor_pixel((double)rect.bottom + fOrigin.y)};
}

// Trims the caller's box in place. True means only that it meets the clip's bounding frame, so the
// region's rectangles must still be tested.
bool Painter::Visible(clipping_rect& box) const
{
    box = intersect(box, fClipFrame);
    return is_valid(box);
}

void Painter::MarkDirty(clipping_rect surfaceRect)
{
    // The recorded area is cut to the frame, not to the single clip rectangles, so it may cover
    // more than was written.
    clipping_rect box = intersect(surfaceRect, fClipFrame);
    if (fDirty && is_valid(box))
        fDirty->Include(box);
}

// Takes inclusive ends in any range and trims them first to the frame and then to each clip
// rectangle. Modes that read the destination count on those rectangles not overlapping, or a pixel
// would be combined twice.
void Painter::FillSpan(int32 y, int32 left, int32 right, const pattern& p)
{
    if (y < fClipFrame.top || y > fClipFrame.bottom)
        return;
    left = std::max(left, fClipFrame.left);
    right = std::min(right, fClipFrame.right);
    if (left > right)
        return;
    for (int32 i = 0; i < fClip.CountRects(); i++) {
        clipping_rect r = fClip.RectAtInt(i);
        if (y < r.top || y > r.bottom)
            continue;
        int32 a = std::max(left, r.left), b = std::min(right, r.right);
        if (a <= b)
            WriteSpan(y, a, b, p);
    }
}

// Expects a span already clipped by FillSpan, as it checks no bounds itself.
void Painter::WriteSpan(int32 y, int32 left, int32 right, const pattern& p)
{
    uint32* row = fSurface.Row(y);
    drawing_mode mode = fState.mode;
    // A solid pattern needs no work per pixel in these modes. The all-low shortcut holds for copy
    // only, because over leaves low pixels as they were.
    if (mode == B_OP_COPY || mode == B_OP_OVER) {
        if (is_solid(p, 0xff)) {
            std::fill(row + left, row + right + 1, fHigh | kOpaque);
            return;
        }
        if (mode == B_OP_COPY && is_solid(p, 0)) {
            std::fill(row + left, row + right + 1, fLow | kOpaque);
            return;
        }
    }
    for (int32 x = left; x <= right; x++) {
        bool high = pattern_bit(p, x, y);
        row[x] = combine_pixel(mode, row[x], high ? fHigh : fLow, high, fHigh, fLow);
    }
}

void Painter::FillRect(BRect rect, const pattern& p)
{
    clipping_rect box = ToSurface(rect);
    if (!Visible(box))
        return;
    for (int32 y = box.top; y <= box.bottom; y++)
        FillSpan(y, box.left, box.right, p);
    MarkDirty(box);
}

void Painter::InvertRect(BRect rect)
{
    // Borrows the fill code by switching the mode for one call; it has to be put back, since later
    // drawing uses the same state. Inverting the same rectangle twice restores its colours.
    drawing_mode saved = fState.mode;
    fState.mode = B_OP_INVERT;
    FillRect(rect, B_SOLID_HIGH);
    fState.mode = saved;
}

void Painter::StrokeRect(BRect rect, const pattern& p)
{
    clipping_rect box = ToSurface(rect);
    if (!is_valid(box))
        return;
    int32 pen = std::max<int32>(1, (int32)std::lround(fState.penSize));
    // When the borders from both sides would meet, the box is filled instead, so the side spans
    // cannot overlap and write a pixel twice. A pen of 3 fills any box up to 6 pixels wide.
    if (box.right - box.left + 1 <= 2 * pen || box.bottom - box.top + 1 <= 2 * pen) {
        // FillRect adds the origin again, so it is taken off here.
        FillRect(to_rect(box).OffsetByCopy(-fOrigin.x, -fOrigin.y), p);
        return;
    }
    for (int32 y = box.top; y <= box.bottom; y++) {
        // The top and bottom rows include the corners, and the rows between draw only the two
        // sides.
        if (y < box.top + pen || y > box.bottom - pen) {
            FillSpan(y, box.left, box.right, p);
        } else {
            FillSpan(y, box.left, box.left + pen - 1, p);
            FillSpan(y, box.right - pen + 1, box.right, p);
        }
    }
    MarkDirty(box);
}

// Draws a line one pixel wide from both ends inclusive. A horizontal one goes out as a single
// span, the others pixel by pixel. Marking the area dirty is left to StrokeLine.
void Painter::PlotLine(int32 x0, int32 y0, int32 x1, int32 y1, const pattern& p)
{
    if (y0 == y1) {
        FillSpan(y0, std::min(x0, x1), std::max(x0, x1), p);
        return;
    }
    walk_line(x0, y0, x1, y1, [&](int32 x, int32 y) { FillSpan(y, x, x, p); });
}

void Painter::StrokeLine(BPoint from, BPoint to, const pattern& p)
{
    // A thick line is a four-cornered polygon whose long sides lie half a pen away on either side.
    // From (0, 0) to (10, 0) with a pen of 4, the offset is (0, 2). The points stay without the
    // origin, because FillPolygon adds it and also marks the area dirty.
    if (fState.penSize > 1.5f) {
        float dx = to.x - from.x, dy = to.y - from.y;
        float length = std::sqrt(dx * dx + dy * dy);
        float half = fState.penSize / 2;
        // A line of no length has no direction, so a horizontal offset is used in place of a
        // division by zero.
        float nx = length > 0 ? -dy / length * half : half;
        float ny = length > 0 ? dx / length * half : 0;
        BPoint quad[4] = {BPoint(from.x + nx, from.y + ny), BPoint(to.x + nx, to.y + ny), BPoint(to.x - nx, to.y - ny),
                          BPoint(from.x - nx, from.y - ny)};
        FillPolygon(quad, 4, p);
        return;
    }
    int32 x0 = floor_pixel((double)from.x + fOrigin.x), y0 = floor_pixel((double)from.y + fOrigin.y);
    int32 x1 = floor_pixel((double)to.x + fOrigin.x), y1 = floor_pixel((double)to.y + fOrigin.y);
    PlotLine(x0, y0, x1, y1, p);
    MarkDirty({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
}

// Asks the shape for each row that can be visible and fills the spans it returns. The callable
// writes at most two spans, which must not overlap, and returns their number; 0 skips the row.
template <class Shape>
void Painter::FillShape(const Shape& shape, int32 top, int32 bottom, const pattern& p)
{
    top = std::max(top, fClipFrame.top);
    bottom = std::min(bottom, fClipFrame.bottom);
    Span spans[2];
    for (int32 y = top; y <= bottom; y++) {
        int32 count = shape(y, spans);
        for (int32 i = 0; i < count; i++)
            FillSpan(y, spans[i].left, spans[i].right, p);
    }
}

void Painter::FillEllipse(BRect rect, const pattern& p)
{
    clipping_rect box = ToSurface(rect);
    if (!is_valid(box))
        return;
    // The centre and radii are measured between pixel edges, hence the + 1: a box from 0 to 9 has
    // centre 5 and radius 5. A valid box is at least one pixel wide and high, so ry is never 0 in
    // the division below.
    double cx = (box.left + box.right + 1) / 2.0, cy = (box.top + box.bottom + 1) / 2.0;
    double rx = (box.right - box.left + 1) / 2.0, ry = (box.bottom - box.top + 1) / 2.0;
    FillShape(
        [&](int32 y, Span* spans) {
            return EllipseShape::Extent(cx, rx, (y + 0.5 - cy) / ry, &spans[0].left, &spans[0].right) ? 1 : 0;
        },
        box.top, box.bottom, p);
    MarkDirty(box);
}

void Painter::StrokeEllipse(BRect rect, const pattern& p)
{
    clipping_rect box = ToSurface(rect);
    if (!is_valid(box))
        return;
    double pen = std::max(1.0, (double)std::lround(fState.penSize));
    double cx = (box.left + box.right + 1) / 2.0, cy = (box.top + box.bottom + 1) / 2.0;
    double rx = (box.right - box.left + 1) / 2.0, ry = (box.bottom - box.top + 1) / 2.0;
    // The ring lies wholly inside the box. When the pen uses up either radius there is no hole and
    // the rows are drawn in full.
    double irx = rx - pen, iry = ry - pen;
    FillShape(
        [&](int32 y, Span* spans) {
            int32 l, r;
            if (!EllipseShape::Extent(cx, rx, (y + 0.5 - cy) / ry, &l, &r))
                return 0;
            int32 il = 0, ir = 0;
            // The order of the tests matters: iry must be known to be positive before it divides.
            bool hasInner = irx > 0 && iry > 0 && EllipseShape::Extent(cx, irx, (y + 0.5 - cy) / iry, &il, &ir);
            return RingSpans({l, r}, hasInner, {il, ir}, spans);
        },
        box.top, box.bottom, p);
    MarkDirty(box);
}

void Painter::FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
    clipping_rect box = ToSurface(rect);
    if (!is_valid(box))
        return;
    // A radius larger than half the side is cut down, so a box 10 pixels wide with an x radius of
    // 20 gets 5.
    RoundRectShape shape = {box.left,
                            box.top,
                            box.right,
                            box.bottom,
                            std::min<double>(xRadius, (box.right - box.left + 1) / 2.0),
                            std::min<double>(yRadius, (box.bottom - box.top + 1) / 2.0)};
    FillShape([&](int32 y, Span* spans) { return shape.Extent(y, &spans[0].left, &spans[0].right) ? 1 : 0; }, box.top,
              box.bottom, p);
    MarkDirty(box);
}

void Painter::StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
    clipping_rect box = ToSurface(rect);
    if (!is_valid(box))
        return;
    int32 pen = std::max<int32>(1, (int32)std::lround(fState.penSize));
    double xr = std::min<double>(xRadius, (box.right - box.left + 1) / 2.0);
    double yr = std::min<double>(yRadius, (box.bottom - box.top + 1) / 2.0);
    RoundRectShape outer = {box.left, box.top, box.right, box.bottom, xr, yr};
    // Edges move in and radii shrink by the same pen, so both curves keep the same corner centres
    // and the border its width. A radius smaller than the pen leaves a square inner corner.
    RoundRectShape inner = {box.left + pen,   box.top + pen,           box.right - pen,
                            box.bottom - pen, std::max(0.0, xr - pen), std::max(0.0, yr - pen)};
    FillShape(
        [&](int32 y, Span* spans) {
            int32 l, r, il = 0, ir = 0;
            if (!outer.Extent(y, &l, &r))
                return 0;
            bool hasInner = inner.Extent(y, &il, &ir);
            return RingSpans({l, r}, hasInner, {il, ir}, spans);
        },
        box.top, box.bottom, p);
    MarkDirty(box);
}

// A row of an outline: the outer extent less the inner one, or all of it where the row
// misses the inside.
int32 Painter::RingSpans(Span outer, bool hasInner, Span inner, Span* spans)
{
    if (!hasInner) {
        spans[0] = outer;
        return 1;
    }
    int32 count = 0;
    // An outer row of 0 to 9 with a hole of 2 to 7 gives 0 to 1 and 8 to 9. A side with no border
    // pixels yields no span.
    if (outer.left < inner.left)
        spans[count++] = {outer.left, inner.left - 1};
    if (inner.right < outer.right)
        spans[count++] = {inner.right + 1, outer.right};
    return count;
}

// Fills rows of unordered, overlapping spans so that each pixel goes out once. rows[i] belongs to
// surface row top + i, and its spans are sorted in place.
void Painter::FillSpanList(std::vector<std::vector<Span>>& rows, int32 top, const pattern& p)
{
    for (size_t i = 0; i < rows.size(); i++) {
        std::vector<Span>& spans = rows[i];
        if (spans.empty())
            continue;
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
        Span current = spans[0];
        // Spans that overlap or touch are joined: 0 to 3, 4 to 6 and 9 to 9 become 0 to 6 and 9 to
        // 9. The loop runs one step past the end to send out the last joined span.
        for (size_t k = 1; k <= spans.size(); k++) {
            if (k < spans.size() && spans[k].left <= current.right + 1) {
                current.right = std::max(current.right, spans[k].right);
                continue;
            }
            FillSpan(top + (int32)i, current.left, current.right, p);
            if (k < spans.size())
                current = spans[k];
        }
    }
}

// Interior by the even-odd rule at pixel centres, plus the outline's own pixels, each
// pixel written once so that blending modes do not darken the edges.
void Painter::FillPolygon(const BPoint* points, int32 count, const pattern& p)
{
    if (points == nullptr || count < 1)
        return;
    std::vector<double> xs((size_t)count), ys((size_t)count);
    double minY = 1e30, maxY = -1e30, minX = 1e30, maxX = -1e30;
    for (int32 i = 0; i < count; i++) {
        // Corners snap to whole pixels here, so the interior test and the outline walk below share
        // the same integer grid.
        xs[(size_t)i] = std::floor((double)points[i].x + fOrigin.x);
        ys[(size_t)i] = std::floor((double)points[i].y + fOrigin.y);
        minY = std::min(minY, ys[(size_t)i]);
        maxY = std::max(maxY, ys[(size_t)i]);
        minX = std::min(minX, xs[(size_t)i]);
        maxX = std::max(maxX, xs[(size_t)i]);
    }
    clipping_rect box = {floor_pixel(minX), floor_pixel(minY), floor_pixel(maxX), floor_pixel(maxY)};
    // Only a copy is trimmed. The rows are indexed from the top of the full box, since the outline
    // is walked in its whole length and must find a row for each of its pixels.
    clipping_rect visible = box;
    if (!Visible(visible))
        return;
    std::vector<std::vector<Span>> rows((size_t)(box.bottom - box.top + 1));
    std::vector<double> crossings;
    for (int32 y = box.top; y <= box.bottom; y++) {
        crossings.clear();
        for (int32 i = 0; i < count; i++) {
            int32 j = (i + 1) % count;
            double y0 = ys[(size_t)i], y1 = ys[(size_t)j];
            // Each edge includes its upper end and excludes its lower one. A corner where the
            // outline carries on downwards thus counts once, and horizontal edges are skipped,
            // which also avoids dividing by zero.
            if ((y >= y0 && y < y1) || (y >= y1 && y < y0))
                crossings.push_back(xs[(size_t)i] + (y - y0) * (xs[(size_t)j] - xs[(size_t)i]) / (y1 - y0));
        }
        std::sort(crossings.begin(), crossings.end());
        // Even-odd rule: the inside lies between the first and second crossing, the third and
        // fourth, and so on.
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            int32 l = (int32)std::ceil(crossings[k]), r = (int32)std::floor(crossings[k + 1]);
            if (l <= r)
                rows[(size_t)(y - box.top)].push_back({l, r});
        }
    }
    // Adds the edges themselves, including the closing one. They supply the lowest row, which the
    // test above leaves out; a single point gives one pixel.
    for (int32 i = 0; i < count; i++) {
        int32 j = (i + 1) % count;
        int32 x0 = (int32)xs[(size_t)i], y0 = (int32)ys[(size_t)i];
        int32 x1 = (int32)xs[(size_t)j], y1 = (int32)ys[(size_t)j];
        walk_line(x0, y0, x1, y1, [&](int32 x, int32 y) { rows[(size_t)(y - box.top)].push_back({x, x}); });
    }
    FillSpanList(rows, box.top, p);
    MarkDirty(box);
}

void Painter::StrokePolygon(const BPoint* points, int32 count, bool closed, const pattern& p)
{
    if (points == nullptr || count < 1)
        return;
    for (int32 i = 0; i + 1 < count; i++)
        StrokeLine(points[i], points[i + 1], p);
    // With two points the closing line would repeat the first and, in a mode such as invert, undo
    // it.
    if (closed && count > 2)
        StrokeLine(points[count - 1], points[0], p);
    if (count == 1)
        StrokeLine(points[0], points[0], p);
}

void Painter::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
    // The kit reads the pixels without Bits(), which would mark them as written.
    const uint8* bits = bitmap ? BitmapInternals::Pixels(bitmap) : nullptr;
    if (bits == nullptr || !is_readable_space(bitmap->ColorSpace()))
        return;
    BRect bounds = bitmap->Bounds();
    int32 bitmapWidth = bounds.IntegerWidth() + 1, bitmapHeight = bounds.IntegerHeight() + 1;
    BitmapJob job;
    job.bits = bits;
    job.bytesPerRow = bitmap->BytesPerRow();
    job.space = bitmap->ColorSpace();
    job.hasAlpha = space_has_alpha(job.space);
    // The source is given in the bitmap's own coordinates, which need not start at 0, while the
    // rows of pixels do.
    job.source = to_clipping_rect(source.OffsetByCopy(-bounds.left, -bounds.top));
    job.destination = ToSurface(destination);
    if (!is_valid(job.source) || !is_valid(job.destination))
        return;
    // Counted in 64 bits, as the size of an extreme rectangle may not fit in 32.
    int64 sw = (int64)job.source.right - job.source.left + 1, sh = (int64)job.source.bottom - job.source.top + 1;
    int64 dw = (int64)job.destination.right - job.destination.left + 1;
    int64 dh = (int64)job.destination.bottom - job.destination.top + 1;
    if (sw != dw || sh != dh) {
        DrawScaledBitmap(bitmap, source, destination);
        return;
    }

    // Destination pixels whose source pixel lies inside the bitmap.
    clipping_rect box = job.destination;
    // Moves each edge in by as much as the source hangs over the bitmap. With a bitmap 10 wide and
    // a source from -3 to 12, three columns are dropped on either side. Without this the rows
    // would read outside the pixels.
    box.left += std::max(0, -job.source.left);
    box.top += std::max(0, -job.source.top);
    box.right -= std::max(0, job.source.right - (bitmapWidth - 1));
    box.bottom -= std::max(0, job.source.bottom - (bitmapHeight - 1));
    if (!Visible(box))
        return;
    for (int32 i = 0; i < fClip.CountRects(); i++) {
        clipping_rect r = intersect(fClip.RectAtInt(i), box);
        if (!is_valid(r))
            continue;
        for (int32 y = r.top; y <= r.bottom; y++)
            BitmapRow(job, y, r.left, r.right);
    }
    MarkDirty(box);
}

// Draws one clipped row of an unscaled bitmap, taking the cheapest path that gives the right
// result. The ends must lie inside the destination and over existing source pixels.
void Painter::BitmapRow(const BitmapJob& job, int32 y, int32 left, int32 right)
{
    int32 count = right - left + 1;
    uint32* destination = fSurface.Row(y) + left;
    int32 sourceY = job.source.top + (y - job.destination.top);
    const uint8* sourceRow = job.bits + (size_t)sourceY * job.bytesPerRow;
    bool plainCopy = fState.mode == B_OP_COPY && !job.hasAlpha;
    int32 sourceX = job.source.left + (left - job.destination.left);
    // This space has the surface's own memory layout, so the row is copied as it stands.
    if (plainCopy && job.space == B_RGB32) {
        memcpy(destination, sourceRow + (size_t)sourceX * 4, (size_t)count * 4);
        return;
    }
    if (plainCopy) {
        read_pixels(job.space, sourceRow, sourceX, count, destination);
        return;
    }
    if (fState.mode == B_OP_COPY && job.space == B_CMAP8) {
        // Rows without the transparent index go straight through the palette table.
        const uint8* indexes = sourceRow + sourceX;
        // One transparent pixel is enough to need the checkerboard, and the row then goes the
        // general way below.
        if (memchr(indexes, B_TRANSPARENT_8_BIT, (size_t)count) == nullptr) {
            const uint32* table = cmap8_to_argb();
            int32 i = 0;
            for (; i + 4 <= count; i += 4) {
                destination[i] = table[indexes[i]];
                destination[i + 1] = table[indexes[i + 1]];
                destination[i + 2] = table[indexes[i + 2]];
                destination[i + 3] = table[indexes[i + 3]];
            }
            for (; i < count; i++)
                destination[i] = table[indexes[i]];
            return;
        }
    }
    // Here the destination takes part in the result, or the pixels carry transparency, so they are
    // converted beside the surface first.
    std::vector<uint32>& pixels = scratch_row((size_t)count);
    read_pixels(job.space, sourceRow, sourceX, count, pixels.data());
    CompositeRow(job, destination, pixels.data(), count, left, y);
}

// Rows come from the pixel workers; each writes its own row of the surface.
void Painter::DrawScaledBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
    // The position stays fractional here; the pixels covered are asked of the scaler through Area.
    BRect onSurface = destination.OffsetByCopy(fOrigin.x, fOrigin.y);
    bool copy = fState.mode == B_OP_COPY;
    // Diffusion is asked for only when a palette bitmap is copied to a palette screen.
    bool diffuse = copy && fPaletteScreen && bitmap->ColorSpace() == B_CMAP8;
    ScaledBitmapPainter scaled(bitmap, source, onSurface, fClipFrame, diffuse);
    clipping_rect area = scaled.Area();
    if (!Visible(area))
        return;
    // The clip is worked out before drawing, so the rows that arrive are already limited to it.
    std::vector<clipping_rect> rects;
    for (int32 i = 0; i < fClip.CountRects(); i++) {
        clipping_rect r = intersect(fClip.RectAtInt(i), area);
        if (is_valid(r))
            rects.push_back(r);
    }
    // Only the fields that CompositeRow reads are set. The scaler delivers finished pixels, so no
    // source position is needed.
    BitmapJob job = {};
    job.space = bitmap->ColorSpace();
    job.hasAlpha = space_has_alpha(job.space);
    job.destination = {scaled.CheckerLeft(), scaled.CheckerTop(), area.right, area.bottom};
    // In copy mode the pixels arrive already laid over the checkerboard and are stored directly.
    // The other modes need unmixed colour and alpha, which CompositeRow combines with the surface.
    scaled.Draw(rects, copy ? ScaledBitmapPainter::Output::kOverCheckerboard : ScaledBitmapPainter::Output::kStraight,
                [&](int32 y, int32 left, int32 count, const uint32* pixels) {
                    uint32* row = fSurface.Row(y) + left;
                    if (copy)
                        memcpy(row, pixels, (size_t)count * 4);
                    else
                        CompositeRow(job, row, pixels, count, left, y);
                });
    MarkDirty(area);
}

// Combines a row of converted pixels with the surface; x and y are the surface position of the
// first one. It changes nothing in the painter, so several threads may run it on different rows.
void Painter::CompositeRow(const BitmapJob& job, uint32* destination, const uint32* source, int32 count, int32 x,
                           int32 y) const
{
    switch (fState.mode) {
        case B_OP_COPY: {
            for (int32 i = 0; i < count; i++) {
                uint32 alpha = source[i] >> 24;
                if (alpha == 255) {
                    destination[i] = source[i];
                    continue;
                }
                // Copy shows transparency as a checkerboard and not as the old contents. Its
                // squares count from the destination's corner, so redrawing a part matches what is
                // already there.
                uint32 checker = checkerboard_at(x + i - job.destination.left, y - job.destination.top);
                destination[i] = blend(checker, source[i], alpha);
            }
            return;
        }
        case B_OP_OVER:
            for (int32 i = 0; i < count; i++) {
                // Over decides for each pixel as a whole: any alpha above 0 paints it fully.
                // Spaces without alpha mark holes with B_TRANSPARENT_COLOR instead.
                bool transparent =
                    job.hasAlpha ? (source[i] >> 24) == 0 : same_rgb(source[i], pack_color(B_TRANSPARENT_COLOR));
                if (!transparent)
                    destination[i] = source[i] | kOpaque;
            }
            return;
        case B_OP_ALPHA:
            for (int32 i = 0; i < count; i++)
                destination[i] = blend(destination[i], source[i], source[i] >> 24);
            return;
        default:
            for (int32 i = 0; i < count; i++)
                destination[i] = combine_pixel(fState.mode, destination[i], source[i], true, source[i], fLow);
    }
}

// Paints the high colour through a coverage mask whose first byte falls on surface pixel (x, y);
// pitch is the distance in bytes between mask rows.
void Painter::BlendMask(const uint8* coverage, int32 pitch, int32 width, int32 height, int32 x, int32 y)
{
    clipping_rect box = {x, y, x + width - 1, y + height - 1};
    if (coverage == nullptr || !Visible(box))
        return;
    // The high colour's own alpha matters only in alpha mode. Coverage 128 at alpha 128 then
    // blends at 64.
    uint32 alphaScale = fState.mode == B_OP_ALPHA ? fState.high.alpha : 255;
    bool invert = fState.mode == B_OP_INVERT;
    for (int32 i = 0; i < fClip.CountRects(); i++) {
        clipping_rect r = intersect(fClip.RectAtInt(i), box);
        if (!is_valid(r))
            continue;
        for (int32 row = r.top; row <= r.bottom; row++) {
            const uint8* mask = coverage + (size_t)(row - y) * pitch;
            uint32* destination = fSurface.Row(row);
            for (int32 column = r.left; column <= r.right; column++) {
                uint32 c = mask[column - x];
                if (c == 0)
                    continue;
                if (invert) {
                    // Inversion cannot be done in part, so coverage is cut at one half.
                    if (c >= 128)
                        destination[column] = (~destination[column] & kRGB) | kOpaque;
                    continue;
                }
                destination[column] = blend(destination[column], fHigh, div255(c * alphaScale));
            }
        }
    }
}

}  // namespace kit
