/*
 * Turns a rung of the ladder into pixel lengths and converts rectangles and points between picture
 * and view. ZoomedLength is the one place where a length is rounded; FitIndex tests rungs with it,
 * and the ZoomMapping constructor stores its results. The conversions then scale by the ratio of
 * those stored lengths, not by the rung's fraction, so the rounded picture edges correspond
 * exactly.
 */
#include "Zoom.h"

#include <algorithm>
#include <cmath>

namespace {

// Ascending order matters: Step moves by index, and FitIndex takes the first rung that fits on its
// way down.
const ZoomLevel kLadder[] = {
    {1, 32}, {1, 24}, {1, 16}, {1, 12}, {1, 8}, {1, 6}, {1, 4},  {1, 3},  {1, 2},  {2, 3},  {1, 1},
    {3, 2},  {2, 1},  {3, 1},  {4, 1},  {6, 1}, {8, 1}, {12, 1}, {16, 1}, {24, 1}, {32, 1},
};

const int32 kLadderSize = int32(sizeof(kLadder) / sizeof(kLadder[0]));
// Index of {1, 1} in kLadder; it has to move when a rung is added or removed below it.
const int32 kOneToOne = 10;

// The screen's pixel edges are whole numbers: a point half-way or further into a
// pixel counts as the next edge only when it lies exactly on it.
double FloorDown(double value)
{
    // The small allowance keeps a quotient such as 2.9999999999, meant to be 3, from falling to 2.
    return std::floor(value + 1e-9);
}

double CeilUp(double value)
{
    return std::ceil(value - 1e-9);
}

}  // namespace

namespace zoom {

int32 LadderSize()
{
    return kLadderSize;
}

ZoomLevel LevelAt(int32 index)
{
    return kLadder[std::clamp(index, int32(0), kLadderSize - 1)];
}

int32 OneToOneIndex()
{
    return kOneToOne;
}

int32 Step(int32 index, int32 steps)
{
    return std::clamp(index + steps, int32(0), kLadderSize - 1);
}

int64 ZoomedLength(int64 pictureLength, int32 index)
{
    ZoomLevel level = LevelAt(index);
    // Rounds to nearest in integers, halves up: 100 pixels at 2/3 give (400 + 3) / 6 = 67, and 5
    // at 1/2 give 3.
    int64 length = (pictureLength * level.numerator * 2 + level.denominator) / (2 * int64(level.denominator));
    return std::max<int64>(1, length);
}

int32 FitIndex(int64 pictureWidth, int64 pictureHeight, int64 viewWidth, int64 viewHeight)
{
    // A 1000 × 500 picture in 600 × 600 fails at 1/1 and at 2/3 (667 wide) and stops at 1/2, index
    // 8. Rung 0 is returned untested.
    for (int32 index = kOneToOne; index > 0; index--) {
        if (ZoomedLength(pictureWidth, index) <= viewWidth && ZoomedLength(pictureHeight, index) <= viewHeight)
            return index;
    }
    return 0;
}

}  // namespace zoom

// The zoomed lengths read the members through `this`, already raised to at least 1, because the
// parameters of the same name may be 0. That order relies on the members' declaration order.
ZoomMapping::ZoomMapping(int64 pictureWidth, int64 pictureHeight, int32 index, BPoint viewLeftTop, int64 viewWidth,
                         int64 viewHeight)
    : pictureWidth(std::max<int64>(1, pictureWidth)),
      pictureHeight(std::max<int64>(1, pictureHeight)),
      zoomedWidth(zoom::ZoomedLength(this->pictureWidth, index)),
      zoomedHeight(zoom::ZoomedLength(this->pictureHeight, index)),
      origin(0, 0)
{
    // A picture smaller than the view sits in its middle, wherever the view was scrolled.
    if (zoomedWidth < viewWidth)
        origin.x = viewLeftTop.x + float((viewWidth - zoomedWidth) / 2);
    // Each axis is centred on its own, and the integer halving keeps the offset whole: a gap of
    // 101 gives 50.
    if (zoomedHeight < viewHeight)
        origin.y = viewLeftTop.y + float((viewHeight - zoomedHeight) / 2);
}

BRect ZoomMapping::PictureFrame() const
{
    return BRect(origin.x, origin.y, origin.x + float(zoomedWidth - 1), origin.y + float(zoomedHeight - 1));
}

BPoint ZoomMapping::ToPicture(BPoint viewPoint) const
{
    return BPoint(float((viewPoint.x - origin.x) * double(pictureWidth) / double(zoomedWidth)),
                  float((viewPoint.y - origin.y) * double(pictureHeight) / double(zoomedHeight)));
}

BPoint ZoomMapping::ToView(BPoint picturePoint) const
{
    return BPoint(float(origin.x + picturePoint.x * double(zoomedWidth) / double(pictureWidth)),
                  float(origin.y + picturePoint.y * double(zoomedHeight) / double(pictureHeight)));
}

BRect ZoomMapping::PicturePixelsUnder(BRect viewRect) const
{
    double sx = double(pictureWidth) / double(zoomedWidth);
    double sy = double(pictureHeight) / double(zoomedHeight);
    double left = FloorDown((std::floor(viewRect.left) - origin.x) * sx);
    double top = FloorDown((std::floor(viewRect.top) - origin.y) * sy);
    // The + 1 takes the far edge of the last view pixel, and the - 1 makes the result inclusive
    // again. A 300-pixel width at 1/3 shows picture pixels 3 to 5 in view pixel 1.
    double right = CeilUp((std::floor(viewRect.right) + 1 - origin.x) * sx) - 1;
    double bottom = CeilUp((std::floor(viewRect.bottom) + 1 - origin.y) * sy) - 1;
    // Clamping only the near side here and the far side below leaves right < left for a rectangle
    // wholly outside the picture, which makes the result invalid.
    left = std::max(0.0, left);
    top = std::max(0.0, top);
    right = std::min(double(pictureWidth - 1), right);
    bottom = std::min(double(pictureHeight - 1), bottom);
    return BRect(float(left), float(top), float(right), float(bottom));
}

BRect ZoomMapping::ViewPixelsOver(BRect pictureRect) const
{
    double sx = double(zoomedWidth) / double(pictureWidth);
    double sy = double(zoomedHeight) / double(pictureHeight);
    double left = FloorDown(std::floor(pictureRect.left) * sx) + origin.x;
    double top = FloorDown(std::floor(pictureRect.top) * sy) + origin.y;
    // Nothing is clamped here, so a rectangle beyond the picture maps beyond its frame. At 3/1,
    // picture pixel 2 covers view pixels 6 to 8, plus the origin.
    double right = CeilUp((std::floor(pictureRect.right) + 1) * sx) - 1 + origin.x;
    double bottom = CeilUp((std::floor(pictureRect.bottom) + 1) * sy) - 1 + origin.y;
    return BRect(float(left), float(top), float(right), float(bottom));
}
