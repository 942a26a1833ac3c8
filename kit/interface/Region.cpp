/*
 * Holds a set of pixels as a list of rectangles that do not overlap, with all four edges
 * inclusive. Adding an area first cuts it out of the rectangles already held and then appends it
 * whole; cutting splits a touched rectangle into at most four pieces; intersecting keeps the valid
 * overlaps. BRect arguments become whole pixels in to_clipping_rect() before the integer overloads
 * do the work. Touching rectangles are not merged, so one area can be held as different lists.
 */
#include "Region.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// With inclusive edges a single pixel has left == right, so an empty rectangle needs right below
// left.
const clipping_rect kEmpty = {0, 0, -1, -1};

// Rounds down instead of toward zero, so -0.5 lands on pixel -1 and not on 0. Clamping to half the
// int32 range leaves room for the + 1 and - 1 done on edges in subtract().
int32 pixel_of(float coordinate)
{
    double c = std::floor((double)coordinate);
    if (c < INT32_MIN / 2)
        return INT32_MIN / 2;
    if (c > INT32_MAX / 2)
        return INT32_MAX / 2;
    return (int32)c;
}

bool overlaps(const clipping_rect& a, const clipping_rect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Pieces of `r` outside `cut`, appended to `out`.
void subtract(const clipping_rect& r, const clipping_rect& cut, std::vector<clipping_rect>& out)
{
    if (!overlaps(r, cut)) {
        out.push_back(r);
        return;
    }
    // The strips above and below take the full width, the side pieces only the shared rows, so no
    // pixel is in two pieces. Cutting {3, 3, 5, 5} from {0, 0, 9, 9} gives {0, 0, 9, 2}, {0, 6, 9,
    // 9}, {0, 3, 2, 5} and {6, 3, 9, 5}.
    if (r.top < cut.top)
        out.push_back({r.left, r.top, r.right, cut.top - 1});
    if (r.bottom > cut.bottom)
        out.push_back({r.left, cut.bottom + 1, r.right, r.bottom});
    int32 top = std::max(r.top, cut.top), bottom = std::min(r.bottom, cut.bottom);
    if (r.left < cut.left)
        out.push_back({r.left, top, cut.left - 1, bottom});
    if (r.right > cut.right)
        out.push_back({cut.right + 1, top, r.right, bottom});
}

}  // namespace

clipping_rect to_clipping_rect(BRect rect)
{
    // Tested before rounding: an inverted rectangle from 3.6 to 3.2 would otherwise become the one
    // pixel column 3.
    if (!rect.IsValid())
        return kEmpty;
    return {pixel_of(rect.left), pixel_of(rect.top), pixel_of(rect.right), pixel_of(rect.bottom)};
}

BRect to_rect(clipping_rect r)
{
    return BRect(r.left, r.top, r.right, r.bottom);
}

// Rectangles that do not meet give an inverted result, so callers test it with is_valid() before
// keeping it.
clipping_rect intersect(const clipping_rect& a, const clipping_rect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

BRegion::BRegion() {}
BRegion::BRegion(BRect rect)
{
    Set(rect);
}
BRegion::~BRegion() {}

clipping_rect BRegion::FrameInt() const
{
    if (fRects.empty())
        return kEmpty;
    // Starts from a held rectangle, since starting from kEmpty would pull the frame toward (0, 0).
    clipping_rect frame = fRects[0];
    for (const clipping_rect& r : fRects) {
        frame.left = std::min(frame.left, r.left);
        frame.top = std::min(frame.top, r.top);
        frame.right = std::max(frame.right, r.right);
        frame.bottom = std::max(frame.bottom, r.bottom);
    }
    return frame;
}

BRect BRegion::Frame() const
{
    return fRects.empty() ? BRect() : to_rect(FrameInt());
}

clipping_rect BRegion::RectAtInt(int32 index) const
{
    return index >= 0 && index < CountRects() ? fRects[(size_t)index] : kEmpty;
}

BRect BRegion::RectAt(int32 index) const
{
    return index >= 0 && index < CountRects() ? to_rect(fRects[(size_t)index]) : BRect();
}

int32 BRegion::CountRects() const
{
    return (int32)fRects.size();
}

void BRegion::Set(BRect rect)
{
    Set(to_clipping_rect(rect));
}

void BRegion::Set(clipping_rect rect)
{
    fRects.clear();
    if (is_valid(rect))
        fRects.push_back(rect);
}

bool BRegion::Intersects(BRect rect) const
{
    return Intersects(to_clipping_rect(rect));
}

bool BRegion::Intersects(clipping_rect rect) const
{
    if (!is_valid(rect))
        return false;
    for (const clipping_rect& r : fRects)
        if (overlaps(r, rect))
            return true;
    return false;
}

bool BRegion::Contains(BPoint point) const
{
    return Contains(pixel_of(point.x), pixel_of(point.y));
}

bool BRegion::Contains(int32 x, int32 y) const
{
    for (const clipping_rect& r : fRects)
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return true;
    return false;
}

void BRegion::OffsetBy(int32 dx, int32 dy)
{
    for (clipping_rect& r : fRects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

void BRegion::MakeEmpty()
{
    fRects.clear();
}

void BRegion::Include(BRect rect)
{
    Include(to_clipping_rect(rect));
}

void BRegion::Include(clipping_rect rect)
{
    if (!is_valid(rect))
        return;
    // Cutting the new area out first keeps the list free of overlaps, so no pixel is counted or
    // drawn twice by those who walk it.
    Exclude(rect);
    fRects.push_back(rect);
}

void BRegion::Include(const BRegion* region)
{
    // Including a region in itself changes nothing, and the loop would otherwise alter the list it
    // is walking.
    if (region == this || region == nullptr)
        return;
    for (const clipping_rect& r : region->fRects)
        Include(r);
}

void BRegion::Exclude(BRect rect)
{
    Exclude(to_clipping_rect(rect));
}

void BRegion::Exclude(clipping_rect cut)
{
    if (!is_valid(cut) || !Intersects(cut))
        return;
    // The pieces go to a separate list because one rectangle may become several, or none when the
    // cut covers it.
    std::vector<clipping_rect> pieces;
    pieces.reserve(fRects.size() + 4);
    for (const clipping_rect& r : fRects)
        subtract(r, cut, pieces);
    fRects.swap(pieces);
}

void BRegion::Exclude(const BRegion* region)
{
    if (region == nullptr)
        return;
    // Handled apart because Exclude() replaces the list that the loop below would be walking.
    if (region == this) {
        MakeEmpty();
        return;
    }
    for (const clipping_rect& r : region->fRects)
        Exclude(r);
}

void BRegion::IntersectWith(clipping_rect rect)
{
    // An inverted `rect` overlaps nothing, so the region ends up empty.
    std::vector<clipping_rect> kept;
    for (const clipping_rect& r : fRects) {
        clipping_rect piece = intersect(r, rect);
        if (is_valid(piece))
            kept.push_back(piece);
    }
    fRects.swap(kept);
}

void BRegion::IntersectWith(const BRegion* region)
{
    // A null region leaves this one as it is; it does not count as an empty region.
    if (region == nullptr || region == this)
        return;
    // Both lists are free of overlaps, so the pairwise pieces are too and need no further cutting.
    std::vector<clipping_rect> kept;
    for (const clipping_rect& a : fRects)
        for (const clipping_rect& b : region->fRects) {
            clipping_rect piece = intersect(a, b);
            if (is_valid(piece))
                kept.push_back(piece);
        }
    fRects.swap(kept);
}

void BRegion::PrintToStream() const
{
    printf("BRegion(%d rects)\n", (int)fRects.size());
    for (const clipping_rect& r : fRects)
        printf("  (%d, %d, %d, %d)\n", (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
}
