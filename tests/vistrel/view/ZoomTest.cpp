// The zoom ladder, the fit choice and the mapping between the view and the picture.
#include <gtest/gtest.h>

#include "Zoom.h"

namespace {

// Lets the tests name a level by its factor, since an index alone says nothing about the size.
double FactorAt(int32 index)
{
    return zoom::LevelAt(index).Factor();
}

}  // namespace

TEST(ZoomLadder, RunsFrom1To32Through100PercentWithoutGaps)
{
    ASSERT_GT(zoom::LadderSize(), 2);
    EXPECT_DOUBLE_EQ(1.0 / 32, FactorAt(0));
    EXPECT_DOUBLE_EQ(32.0, FactorAt(zoom::LadderSize() - 1));
    EXPECT_TRUE(zoom::LevelAt(zoom::OneToOneIndex()).IsOneToOne());
    for (int32 i = 1; i < zoom::LadderSize(); i++) {
        SCOPED_TRACE(i);
        // Every step grows, and none by more than half again or less than a third.
        EXPECT_GT(FactorAt(i) / FactorAt(i - 1), 1.3);
        // Neighbours such as 1 and 1.5, or 2 and 3, are exactly half again apart. The small
        // allowance keeps a rounding error in the division from failing them.
        EXPECT_LE(FactorAt(i) / FactorAt(i - 1), 1.5 + 1e-9);
    }
    for (double wanted : {0.0625, 0.25, 0.5, 2.0 / 3, 1.5, 2.0, 3.0}) {
        bool found = false;
        // Compared with ==, so 2/3 must come out of the ladder as the very double that 2.0 / 3
        // gives.
        for (int32 i = 0; i < zoom::LadderSize(); i++)
            found = found || FactorAt(i) == wanted;
        EXPECT_TRUE(found) << wanted;
    }
}

TEST(ZoomLadder, StepsStopAtBothEnds)
{
    EXPECT_EQ(0, zoom::Step(0, -1));
    // Three steps up from the last level stay on the last level; the index does not run past the
    // ladder.
    EXPECT_EQ(zoom::LadderSize() - 1, zoom::Step(zoom::LadderSize() - 1, 3));
    EXPECT_EQ(zoom::OneToOneIndex() + 1, zoom::Step(zoom::OneToOneIndex(), 1));
}

TEST(ZoomLadder, ZoomedLengthsRoundAndNeverVanish)
{
    // The level is found by counting down from one to one. The assertion after it stops the test
    // if the ladder has changed and the index no longer means a quarter.
    int32 quarter = zoom::OneToOneIndex() - 4;
    ASSERT_DOUBLE_EQ(0.25, FactorAt(quarter));
    EXPECT_EQ(1500, zoom::ZoomedLength(6000, quarter));
    // One pixel at 1/32 is about 0.03 and would round to 0, but a length is at least 1.
    EXPECT_EQ(1, zoom::ZoomedLength(1, 0));
    EXPECT_EQ(1, zoom::ZoomedLength(5, quarter));  // 1.25 rounds down
    EXPECT_EQ(2, zoom::ZoomedLength(6, quarter));  // 1.5 rounds up
    EXPECT_EQ(192000, zoom::ZoomedLength(6000, zoom::LadderSize() - 1));
}

TEST(ZoomFit, PicksTheLargestLevelAtOrBelowOneToOneThatShowsAllOfIt)
{
    struct Case {
        int64 width, height, viewWidth, viewHeight;
        double factor;
    };
    // One missing pixel costs a whole level: 6000 at a quarter needs 1500, so a view 1499 wide
    // falls to 1/6, and 1194 in 1193 falls to 2/3, which is 796. The picture of 1000000 still
    // needs 31250 at 1/32 and gets that lowest level anyway, not an error.
    const Case cases[] = {
        {6000, 4000, 1193, 991, 1.0 / 6},                                     // 1000 x 667
        {6000, 4000, 1500, 1000, 0.25},                                       // exactly 1500 x 1000
        {6000, 4000, 1499, 1000, 1.0 / 6}, {4000, 6000, 1193, 991, 1.0 / 8},  // the height decides: 500 x 750 at 1/8
        {300, 200, 1193, 991, 1.0},                                           // a picture that fits stays one to one
        {1193, 991, 1193, 991, 1.0},       {1194, 991, 1193, 991, 2.0 / 3},
        {1000000, 10, 100, 100, 1.0 / 32},  // too large even at the smallest level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.viewWidth << "x" << c.viewHeight);
        EXPECT_DOUBLE_EQ(c.factor, FactorAt(zoom::FitIndex(c.width, c.height, c.viewWidth, c.viewHeight)));
    }
}

TEST(ZoomMapping, APictureSmallerThanTheViewIsCentred)
{
    int32 half = zoom::OneToOneIndex() - 2;
    ZoomMapping mapping(400, 300, half, BPoint(0, 0), 301, 500);
    // At half size the picture is 200 x 150. Along x the margin is (301 - 200) / 2 = 50.5, cut to
    // 50; along y it is (500 - 150) / 2 = 175. BRect includes its last pixel, so the right edge is
    // 50 + 199 = 249.
    EXPECT_EQ(BRect(50, 175, 249, 324), mapping.PictureFrame());
    // Larger than the view along x: no centring there.
    ZoomMapping wide(1000, 300, half, BPoint(20, 0), 301, 500);
    // The picture is 500 wide in a view of 301, so the origin stays 0, and the BPoint(20, 0)
    // passed in does not move it. Each axis is decided by itself: y is still centred.
    EXPECT_EQ(0, wide.Origin().x);
    EXPECT_EQ(175, wide.Origin().y);
}

TEST(ZoomMapping, ASelectionCoversExactlyThePicturePixelsUnderIt)
{
    int32 quarter = zoom::OneToOneIndex() - 4;
    int32 triple = zoom::OneToOneIndex() + 3;
    int32 twoThirds = zoom::OneToOneIndex() - 1;
    ASSERT_DOUBLE_EQ(3.0, FactorAt(triple));
    ASSERT_DOUBLE_EQ(2.0 / 3, FactorAt(twoThirds));
    struct Case {
        const char* name;
        int64 width, height;
        int32 index;
        BRect view, picture;
    };
    // All edges are inclusive, and a picture pixel counts as soon as any of it is covered. At 300
    // %, view columns 29 to 30 touch picture columns 9 and 10. At 2/3, view pixel 1 spans 1.5 to 3
    // in the picture, so it gives 1 to 2. Past the edge, 1190 / 3 gives column 396 and the far
    // side is cut to the last column, 399.
    const Case cases[] = {
        {"25 %", 6000, 4000, quarter, BRect(10, 20, 29, 39), BRect(40, 80, 119, 159)},
        {"25 %, one pixel", 6000, 4000, quarter, BRect(10, 20, 10, 20), BRect(40, 80, 43, 83)},
        {"300 %", 400, 300, triple, BRect(30, 60, 59, 89), BRect(10, 20, 19, 29)},
        {"300 %, inside one picture pixel", 400, 300, triple, BRect(31, 61, 32, 62), BRect(10, 20, 10, 20)},
        {"300 %, straddling", 400, 300, triple, BRect(29, 59, 30, 60), BRect(9, 19, 10, 20)},
        {"2/3, partly covered pixels count", 600, 600, twoThirds, BRect(1, 1, 1, 1), BRect(1, 1, 2, 2)},
        {"past the picture's edge", 400, 300, triple, BRect(1190, 890, 1300, 1000), BRect(396, 296, 399, 299)},
        {"100 %", 400, 300, zoom::OneToOneIndex(), BRect(5, 6, 70, 80), BRect(5, 6, 70, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every picture here is larger than 100 x 100 once zoomed, so none is centred and the view
        // rectangles count from the picture's corner.
        ZoomMapping mapping(c.width, c.height, c.index, BPoint(0, 0), 100, 100);
        EXPECT_EQ(c.picture, mapping.PicturePixelsUnder(c.view));
    }
}

TEST(ZoomMapping, PointsMapBothWaysAndPartsMapToWhatShowsThem)
{
    int32 quarter = zoom::OneToOneIndex() - 4;
    ZoomMapping mapping(2000, 2000, quarter, BPoint(0, 0), 400, 400);
    EXPECT_EQ(BPoint(100, 60), mapping.ToView(mapping.ToPicture(BPoint(100, 60))));
    // At a quarter each view pixel stands for four picture pixels: 100 becomes 400 and 60 becomes
    // 240.
    EXPECT_EQ(BPoint(400, 240), mapping.ToPicture(BPoint(100, 60)));
    // Rows 10 to 13 of the picture show in view row 2 and 3 at a quarter.
    EXPECT_EQ(BRect(0, 2, 499, 3), mapping.ViewPixelsOver(BRect(0, 10, 1999, 13)));
    // Centred: the origin moves with it.
    ZoomMapping centred(200, 200, quarter, BPoint(0, 0), 400, 400);
    // The picture shrinks to 50 x 50, so the margin is (400 - 50) / 2 = 175 and the last pixel is
    // 175 + 49 = 224.
    EXPECT_EQ(BRect(175, 175, 224, 224), centred.ViewPixelsOver(BRect(0, 0, 199, 199)));
}
