// BRegion: an area made of disjoint rectangles of whole pixels. The kit uses it for
// clipping and for the parts of a window that need drawing or presenting.
// Float rectangles are taken pixel by pixel: the edges are the pixels holding them.
#pragma once

#include <vector>

#include "Rect.h"

struct clipping_rect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

class BRegion {
public:
    BRegion();
    explicit BRegion(BRect rect);
    BRegion(const BRegion& other) = default;
    BRegion& operator=(const BRegion& other) = default;
    virtual ~BRegion();

    BRect Frame() const;
    clipping_rect FrameInt() const;
    BRect RectAt(int32 index) const;
    clipping_rect RectAtInt(int32 index) const;
    int32 CountRects() const;

    void Set(BRect rect);
    void Set(clipping_rect rect);
    bool Intersects(BRect rect) const;
    bool Intersects(clipping_rect rect) const;
    bool Contains(BPoint point) const;
    bool Contains(int32 x, int32 y) const;
    void OffsetBy(int32 dx, int32 dy);
    void MakeEmpty();

    void Include(BRect rect);
    void Include(clipping_rect rect);
    void Include(const BRegion* region);
    void Exclude(BRect rect);
    void Exclude(clipping_rect rect);
    void Exclude(const BRegion* region);
    void IntersectWith(const BRegion* region);
    void IntersectWith(clipping_rect rect);

    void PrintToStream() const;

private:
    std::vector<clipping_rect> fRects;
};

// Whole-pixel form of a float rectangle; an invalid rectangle stays invalid.
clipping_rect to_clipping_rect(BRect rect);
BRect to_rect(clipping_rect rect);
inline bool is_valid(const clipping_rect& r)
{
    return r.left <= r.right && r.top <= r.bottom;
}
clipping_rect intersect(const clipping_rect& a, const clipping_rect& b);
