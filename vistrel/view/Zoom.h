// Zoom: how the image view lays a picture onto the screen. A zoom level is an exact
// ratio of screen pixels to picture pixels, one rung of a fixed ladder from 1/32 to
// 32 (each factor of two split once more by 1.5 or 2/3, as viewers usually do). The
// zoomed picture is the picture's size times that ratio, rounded, never less than a
// pixel.
//
// ZoomMapping places a zoomed picture in a view: it starts at `origin` (view
// coordinates: the view's left-top, or further in when the picture is smaller than
// the view and is centred) and maps picture and view coordinates both ways. Screen
// pixel x shows the picture pixels of [x, x + 1) mapped back; a dragged rectangle
// selects every picture pixel that any of its screen pixels shows.
#pragma once

#include "Point.h"
#include "Rect.h"
#include "SupportDefs.h"

struct ZoomLevel {
    int32 numerator;
    int32 denominator;

    double Factor() const { return double(numerator) / denominator; }
    bool IsOneToOne() const { return numerator == denominator; }
};

namespace zoom {

int32 LadderSize();
ZoomLevel LevelAt(int32 index);
// The rung of 100 %.
int32 OneToOneIndex();
// `steps` rungs up (or down when negative) from `index`, held to the ladder.
int32 Step(int32 index, int32 steps);
// The largest rung at or below 100 % at which a picture of `pictureWidth` ×
// `pictureHeight` pixels shows whole in `viewWidth` × `viewHeight` pixels; the
// smallest rung when even that is too large.
int32 FitIndex(int64 pictureWidth, int64 pictureHeight, int64 viewWidth, int64 viewHeight);
// A picture length in pixels at a rung.
int64 ZoomedLength(int64 pictureLength, int32 index);

}  // namespace zoom

class ZoomMapping {
public:
    // Pixel sizes of the picture and of the view that shows it; the view's left-top
    // is at `viewLeftTop` (view coordinates, the scroll position).
    ZoomMapping(int64 pictureWidth, int64 pictureHeight, int32 index, BPoint viewLeftTop, int64 viewWidth,
                int64 viewHeight);

    int64 ZoomedWidth() const { return zoomedWidth; }
    int64 ZoomedHeight() const { return zoomedHeight; }
    BPoint Origin() const { return origin; }
    // The zoomed picture's pixels in view coordinates, inclusive.
    BRect PictureFrame() const;

    // Continuous coordinates both ways (a pixel's left-top edge maps to the left-top
    // edge of what it shows).
    BPoint ToPicture(BPoint viewPoint) const;
    BPoint ToView(BPoint picturePoint) const;
    // The picture pixels (inclusive, inside the picture) that the view pixels of
    // `viewRect` (inclusive) show; invalid when none.
    BRect PicturePixelsUnder(BRect viewRect) const;
    // The view pixels (inclusive) that show any of the picture pixels of `pictureRect`.
    BRect ViewPixelsOver(BRect pictureRect) const;

private:
    int64 pictureWidth;
    int64 pictureHeight;
    int64 zoomedWidth;
    int64 zoomedHeight;
    BPoint origin;
};
