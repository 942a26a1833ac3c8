// Scroll bars on the headless screen: the thumb's place and length for a value and
// a proportion, the look of a bar with nothing to scroll, the arrows and the trough
// stepping the value and scrolling the target, dragging the thumb, and a target that
// scrolls by itself moving the bar.
#include "InterfaceDefs.h"
#include "ScrollBar.h"
#include "WidgetLook.h"
#include "WidgetTestSupport.h"

namespace {

// A bar 200 pixels long and 15 thick: 15-pixel arrows leave a 170-pixel trough.
class ScrollBars : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (IsSkipped())
            return;
        window = MakeWindow(300, 100);
        target = new BView(BRect(0, 0, 199, 49), "target", B_FOLLOW_NONE, B_WILL_DRAW);
        bar = new BScrollBar(BRect(0, 60, 199, 60 + B_H_SCROLL_BAR_HEIGHT), "bar", target, 0, 100, B_HORIZONTAL);
        window->AddChild(target);
        window->AddChild(bar);
        ShowAndSettle(window.get());
    }

    void Set(float value, float proportion)
    {
        with_lock(window.get(), [&] {
            bar->SetProportion(proportion);
            bar->SetValue(value);
        });
        Settle(window.get());
    }

    float Value()
    {
        float value = 0;
        with_lock(window.get(), [&] { value = bar->Value(); });
        return value;
    }

    float TargetLeft()
    {
        float left = 0;
        with_lock(window.get(), [&] { left = target->Bounds().left; });
        return left;
    }

    LooperHolder<BWindow> window;
    BView* target = nullptr;
    BScrollBar* bar = nullptr;
};

}  // namespace

TEST_F(ScrollBars, TheThumbLengthFollowsTheProportionAndItsPlaceTheValue)
{
    struct Case {
        float value, proportion;
        float thumbLeft, thumbRight;  // pixels of the bar
    };
    const Case cases[] = {
        {0, 0.5f, 15, 99},      // 85 pixels at the start of the trough
        {50, 0.5f, 58, 142},    // half way along the 85 pixels left over
        {100, 0.5f, 100, 184},  // at the end
        {100, 1.0f, 15, 184},   // everything visible: the thumb fills the trough
        {0, 0.01f, 15, 26},     // never shorter than 12 pixels
    };
    const float middle = 7;
    for (const Case& c : cases) {
        Set(c.value, c.proportion);
        std::string what = "value " + std::to_string((int)c.value) + " proportion " + std::to_string(c.proportion);
        ExpectPixel(bar, BPoint(c.thumbLeft, middle), kit::look::Frame(), what + ": thumb's left edge");
        ExpectPixel(bar, BPoint(c.thumbRight, middle), kit::look::Frame(), what + ": thumb's right edge");
        if (c.thumbLeft > 15)
            ExpectPixel(bar, BPoint(c.thumbLeft - 1, middle), kit::look::Trough(), what + ": trough before");
        if (c.thumbRight < 184)
            ExpectPixel(bar, BPoint(c.thumbRight + 1, middle), kit::look::Trough(), what + ": trough after");
    }
}

TEST_F(ScrollBars, ABarWithNothingToScrollShowsNoThumbAndTakesNoClicks)
{
    with_lock(window.get(), [&] {
        bar->SetRange(0, 0);
        bar->SetProportion(1);
    });
    Settle(window.get());
    for (float x : {16.0f, 100.0f, 183.0f})
        ExpectPixel(bar, BPoint(x, 7), kit::look::Trough(), "empty trough");
    ExpectPixel(bar, BPoint(7, 7), kit::look::DisabledText(), "greyed arrow");
    ClickOn(bar, BPoint(192, 7));
    EXPECT_EQ(Value(), 0);
}

TEST_F(ScrollBars, ArrowsStepByTheSmallStepAndTheTroughByTheLargeOne)
{
    with_lock(window.get(), [&] {
        bar->SetProportion(0.25f);
        bar->SetSteps(5, 40);
    });
    ClickOn(bar, BPoint(192, 7));  // right arrow
    EXPECT_EQ(Value(), 5);
    EXPECT_EQ(TargetLeft(), 5) << "the target scrolls with the bar";
    ClickOn(bar, BPoint(150, 7));  // trough after the thumb
    EXPECT_EQ(Value(), 45);
    ClickOn(bar, BPoint(20, 7));  // trough before it
    EXPECT_EQ(Value(), 5);
    ClickOn(bar, BPoint(7, 7));  // left arrow
    EXPECT_EQ(Value(), 0);
    ClickOn(bar, BPoint(7, 7));
    EXPECT_EQ(Value(), 0) << "the value stays within the range";
    EXPECT_EQ(TargetLeft(), 0);
}

TEST_F(ScrollBars, HoldingAnArrowRepeatsTheStep)
{
    with_lock(window.get(), [&] {
        bar->SetProportion(0.25f);
        bar->SetSteps(1, 10);
    });
    BPoint arrow = OnScreen(bar, BPoint(192, 7));
    HeadlessDisplay::MoveMouse(arrow);
    HeadlessDisplay::PressMouse(arrow, B_PRIMARY_MOUSE_BUTTON);
    snooze(800000);
    HeadlessDisplay::ReleaseMouse(arrow, B_PRIMARY_MOUSE_BUTTON);
    Settle(window.get());
    EXPECT_GE(Value(), 3) << "one step for the press, more while it was held";
}

TEST_F(ScrollBars, DraggingTheThumbMovesTheValueInProportion)
{
    Set(0, 0.5f);  // thumb 15..99, 85 pixels of room to move
    BPoint grab = OnScreen(bar, BPoint(40, 7));
    HeadlessDisplay::MoveMouse(grab);
    HeadlessDisplay::PressMouse(grab, B_PRIMARY_MOUSE_BUTTON);
    HeadlessDisplay::MoveMouse(grab + BPoint(17, 30));  // off the bar sideways still drags
    Settle(window.get());
    EXPECT_EQ(Value(), 20);
    HeadlessDisplay::MoveMouse(grab + BPoint(500, 0));
    HeadlessDisplay::ReleaseMouse(grab + BPoint(500, 0), B_PRIMARY_MOUSE_BUTTON);
    Settle(window.get());
    EXPECT_EQ(Value(), 100);
    EXPECT_EQ(TargetLeft(), 100);
}

TEST_F(ScrollBars, TheBarFollowsATargetThatScrollsByItself)
{
    with_lock(window.get(), [&] {
        EXPECT_EQ(target->ScrollBar(B_HORIZONTAL), bar);
        EXPECT_EQ(target->ScrollBar(B_VERTICAL), nullptr);
        target->ScrollTo(30, 0);
    });
    EXPECT_EQ(Value(), 30);
}

TEST_F(ScrollBars, RangeAndProportionAreKeptSane)
{
    with_lock(window.get(), [&] {
        bar->SetValue(80);
        bar->SetRange(0, -40);  // a visible area larger than the whole
        float min, max;
        bar->GetRange(&min, &max);
        EXPECT_EQ(max, 0);
        EXPECT_EQ(bar->Value(), 0);
        EXPECT_EQ(target->Bounds().left, 0) << "the target follows the value into the range";
        bar->SetProportion(0.0f / 0.0f);  // a one-pixel picture divides 0 by 0
        EXPECT_EQ(bar->Proportion(), 1);
        bar->SetProportion(3);
        EXPECT_EQ(bar->Proportion(), 1);
        bar->SetProportion(-1);
        EXPECT_EQ(bar->Proportion(), 0);
    });
}
