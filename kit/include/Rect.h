// BRect: a rectangle with inclusive float edges. Width() is right - left, so a
// rectangle of one pixel has width 0; IntegerWidth() is the same rounded up.
// A rectangle is valid when left <= right and top <= bottom.
#pragma once

#include <cmath>

#include "Point.h"

class BRect {
public:
    float left;
    float top;
    float right;
    float bottom;

    // Starts out invalid, with right and bottom below left and top: Width() is -1, IsValid() is
    // false and Intersects() is false for every argument.
    BRect() : left(0), top(0), right(-1), bottom(-1) {}
    BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    // The corners are stored as given, not sorted, so swapped corners make an invalid rectangle.
    BRect(BPoint leftTop, BPoint rightBottom)
        : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
    {
    }

    void Set(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }

    BPoint LeftTop() const { return BPoint(left, top); }
    BPoint RightBottom() const { return BPoint(right, bottom); }
    BPoint LeftBottom() const { return BPoint(left, bottom); }
    BPoint RightTop() const { return BPoint(right, top); }
    // Moves two edges and leaves the opposite corner in place, so the size changes; OffsetTo moves
    // the whole rectangle instead.
    void SetLeftTop(BPoint p)
    {
        left = p.x;
        top = p.y;
    }
    void SetRightBottom(BPoint p)
    {
        right = p.x;
        bottom = p.y;
    }

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    // Edges 0 and 10.5 give 11. As the edges are inclusive, a count of pixels is one more than
    // this.
    int32 IntegerWidth() const { return (int32)std::ceil(right - left); }
    int32 IntegerHeight() const { return (int32)std::ceil(bottom - top); }
    bool IsValid() const { return left <= right && top <= bottom; }

    bool Contains(BPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
    // Compares edges without testing validity: (0, 0, 9, 9) contains the default (0, 0, -1, -1).
    bool Contains(BRect r) const { return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom; }
    // Inclusive edges make a shared edge count: (0, 0, 9, 9) meets (9, 0, 20, 9), but not (10, 0,
    // 20, 9).
    bool Intersects(BRect r) const
    {
        return IsValid() && r.IsValid() && !(r.left > right || r.right < left || r.top > bottom || r.bottom < top);
    }

    BRect& OffsetBy(float dx, float dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
    BRect& OffsetTo(float x, float y) { return OffsetBy(x - left, y - top); }
    BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
    // Both sides move, so the width shrinks by twice dx; negative amounts grow the rectangle.
    // Nothing stops the edges from crossing: (0, 0, 9, 9) inset by 5 becomes (5, 5, 4, 4), which
    // is invalid.
    BRect& InsetBy(float dx, float dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    BRect& InsetBy(BPoint d) { return InsetBy(d.x, d.y); }
    BRect OffsetByCopy(float dx, float dy) const
    {
        BRect r(*this);
        return r.OffsetBy(dx, dy);
    }
    BRect OffsetToCopy(float x, float y) const
    {
        BRect r(*this);
        return r.OffsetTo(x, y);
    }
    BRect OffsetToCopy(BPoint p) const { return OffsetToCopy(p.x, p.y); }
    BRect InsetByCopy(float dx, float dy) const
    {
        BRect r(*this);
        return r.InsetBy(dx, dy);
    }

    // Intersection; an empty result is not valid.
    BRect operator&(BRect r) const
    {
        // Rectangles that are apart give crossed edges: (0, 0, 9, 9) & (20, 0, 29, 9) is (20, 0,
        // 9, 9), so test IsValid() before using the result.
        return BRect(std::fmax(left, r.left), std::fmax(top, r.top), std::fmin(right, r.right),
                     std::fmin(bottom, r.bottom));
    }
    // Smallest rectangle holding both.
    BRect operator|(BRect r) const
    {
        // Invalid operands are not skipped: joining the default rectangle with (5, 5, 9, 9) gives
        // (0, 0, 9, 9), so start a running union from a real rectangle.
        return BRect(std::fmin(left, r.left), std::fmin(top, r.top), std::fmax(right, r.right),
                     std::fmax(bottom, r.bottom));
    }
    bool operator==(BRect r) const { return left == r.left && top == r.top && right == r.right && bottom == r.bottom; }
    bool operator!=(BRect r) const { return !(*this == r); }

    void PrintToStream() const;
};
