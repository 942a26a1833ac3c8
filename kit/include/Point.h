// BPoint: a point in float coordinates.
#pragma once

#include "SupportDefs.h"

// A declaration is enough here, since ConstrainTo only names BRect as a parameter; Rect.h includes
// this header, so including it back would form a cycle.
class BRect;

class BPoint {
public:
    float x;
    float y;

    BPoint() : x(0), y(0) {}
    BPoint(float X, float Y) : x(X), y(Y) {}

    void Set(float X, float Y)
    {
        x = X;
        y = Y;
    }
    void ConstrainTo(BRect rect);
    void PrintToStream() const;

    BPoint operator+(const BPoint& p) const { return BPoint(x + p.x, y + p.y); }
    BPoint operator-(const BPoint& p) const { return BPoint(x - p.x, y - p.y); }
    BPoint operator-() const { return BPoint(-x, -y); }
    BPoint& operator+=(const BPoint& p)
    {
        x += p.x;
        y += p.y;
        return *this;
    }
    BPoint& operator-=(const BPoint& p)
    {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    // Exact float comparison with no tolerance: points reached by different arithmetic may differ
    // in the last bit, and a NaN coordinate makes a point unequal even to itself.
    bool operator==(const BPoint& p) const { return x == p.x && y == p.y; }
    bool operator!=(const BPoint& p) const { return !(*this == p); }
};

extern const BPoint B_ORIGIN;
