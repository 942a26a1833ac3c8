// Check boxes, sliders, status bars and menu fields on the headless screen: what
// a click or a key sends, and how each looks in the places that show its state.
#include "CheckBox.h"
#include "InterfaceDefs.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "Slider.h"
#include "StatusBar.h"
#include "WidgetLook.h"
#include "WidgetTestSupport.h"

namespace {

const uint32 kToggled = 'chkb';
const uint32 kSlid = 'sldr';
const uint32 kSliding = 'sldm';

class Controls : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (IsSkipped())
            return;
        window = MakeWindow(400, 300);
    }

    // An "Interlaced" check box that sends kToggled to the catcher, in the shown window.
    BCheckBox* ShowCheckBox()
    {
        BCheckBox* box = new BCheckBox(BRect(10, 10, 200, 30), "box", "Interlaced", new BMessage(kToggled));
        box->SetTarget(catcher.get());
        window->AddChild(box);
        ShowAndSettle(window.get());
        return box;
    }

    // Whether any pixel inside the rectangle of the view is darker than mid-grey.
    bool AnyDark(BView* view, BRect area)
    {
        // Both ends are included because a BRect's right and bottom name its last pixels: from 2
        // to 10 is 9 columns.
        for (float y = area.top; y <= area.bottom; y++)
            for (float x = area.left; x <= area.right; x++) {
                rgb_color c = PixelOf(view, BPoint(x, y));
                // All three channels must be low, so a strong colour such as (0, 0, 255) does not
                // count as dark.
                if (c.red < 128 && c.green < 128 && c.blue < 128)
                    return true;
            }
        return false;
    }

    LooperHolder<MessageCatcher> catcher{new MessageCatcher()};
    LooperHolder<BWindow> window;
};

}  // namespace

TEST_F(Controls, ACheckBoxTurnsOverOnAClickOrSpaceAndShowsItsMark)
{
    BCheckBox* box = ShowCheckBox();
    BRect inside;
    // Drawn in by 2 on each side to leave out the box's own outline, which AnyDark() could take
    // for a mark.
    with_lock(window.get(), [&] { inside = box->BoxFrame().InsetByCopy(2, 2); });
    EXPECT_FALSE(AnyDark(box, inside)) << "no mark while off";

    ClickOn(box, BPoint(100, 10));  // on the label
    ASSERT_TRUE(catcher->WaitFor(kToggled));
    EXPECT_EQ(catcher->Messages(kToggled)[0].FindInt32("be:value"), B_CONTROL_ON);
    EXPECT_TRUE(AnyDark(box, inside)) << "the tick shows";

    with_lock(window.get(), [&] { box->MakeFocus(true); });
    HeadlessDisplay::TypeKey(" ");
    // The catcher keeps earlier messages, so this waits for a total of 2 and the new one is
    // element 1.
    ASSERT_TRUE(catcher->WaitFor(kToggled, 2));
    EXPECT_EQ(catcher->Messages(kToggled)[1].FindInt32("be:value"), B_CONTROL_OFF);

    with_lock(window.get(), [&] { box->SetEnabled(false); });
    ClickOn(box, BPoint(100, 10));
    EXPECT_EQ(catcher->Count(kToggled), 2u) << "a disabled box stays as it is";
}

TEST_F(Controls, ACheckBoxPressDraggedOffShowsPressedOnlyOverItAndDoesNotTurnOver)
{
    BCheckBox* box = ShowCheckBox();
    BPoint inBox;
    // The colour is read just inside the corner of the box, while the press lands on the label:
    // the whole view takes the press, and the box shows it.
    with_lock(window.get(), [&] { inBox = box->BoxFrame().LeftTop() + BPoint(2, 2); });
    BPoint onLabel = OnScreen(box, BPoint(100, 10));
    HeadlessDisplay::MoveMouse(onLabel);
    HeadlessDisplay::PressMouse(onLabel, B_PRIMARY_MOUSE_BUTTON);
    Settle(window.get());
    ExpectPixel(box, inBox, kit::look::PressedFace(), "pressed while held over the label");
    HeadlessDisplay::MoveMouse(onLabel + BPoint(0, 60));
    Settle(window.get());
    ExpectPixel(box, inBox, kit::look::FieldBackground(), "unpressed once the pointer left");
    HeadlessDisplay::MoveMouse(onLabel);
    Settle(window.get());
    ExpectPixel(box, inBox, kit::look::PressedFace(), "pressed again back over it");
    HeadlessDisplay::MoveMouse(onLabel + BPoint(0, 60));
    HeadlessDisplay::ReleaseMouse(onLabel + BPoint(0, 60), B_PRIMARY_MOUSE_BUTTON);
    Settle(window.get());
    ExpectPixel(box, inBox, kit::look::FieldBackground(), "unpressed after the release");
    EXPECT_EQ(catcher->Count(kToggled), 0u);
    with_lock(window.get(), [&] { EXPECT_EQ(box->Value(), B_CONTROL_OFF); });
}

TEST_F(Controls, ASliderMovesWithKeysAndTheThumbAndDrawsItsHashMarks)
{
    BSlider* slider = new BSlider(BRect(10, 10, 310, 80), "slider", "Quality", new BMessage(kSlid), 0, 100);
    // Sent while the thumb is being dragged, under a code of its own; kSlid comes when a change is
    // finished, so the counts of kSlid below do not depend on the number of moves.
    slider->SetModificationMessage(new BMessage(kSliding));
    slider->SetHashMarks(B_HASH_MARKS_BOTTOM);
    slider->SetHashMarkCount(5);
    slider->SetKeyIncrementValue(5);
    slider->SetTarget(catcher.get());
    window->AddChild(slider);
    ShowAndSettle(window.get());

    BRect bar, thumb;
    with_lock(window.get(), [&] {
        slider->MakeFocus(true);
        bar = slider->BarFrame();
        thumb = slider->ThumbFrame();
    });
    // The five marks under the bar, at its ends and every quarter between.
    for (int i = 0; i < 5; i++) {
        // Rounded to a whole pixel, where the mark is drawn. With a bar from 8 to 292, mark 1 is
        // at 8 + 284 / 4 = 79 and mark 4 at 292.
        float x = std::round(bar.left + (bar.right - bar.left) * i / 4.0f);
        ExpectPixel(slider, BPoint(x, thumb.bottom + 3), kit::look::DarkShadow(), "hash mark " + std::to_string(i));
    }

    HeadlessDisplay::TypeKey("\x1d");  // right
    ASSERT_TRUE(catcher->WaitFor(kSlid));
    EXPECT_EQ(catcher->Messages(kSlid)[0].FindInt32("be:value"), 5);
    HeadlessDisplay::TypeKey("\x04");  // End
    ASSERT_TRUE(catcher->WaitFor(kSlid, 2));
    EXPECT_EQ(catcher->Messages(kSlid)[1].FindInt32("be:value"), 100);
    // The value is already 100, so 105 is held at 100; the key sends its message all the same,
    // which the next wait relies on.
    HeadlessDisplay::TypeKey("\x1d");
    ASSERT_TRUE(catcher->WaitFor(kSlid, 3));
    EXPECT_EQ(catcher->Messages(kSlid)[2].FindInt32("be:value"), 100) << "kept within the limits";

    // Dragging the thumb to the middle of the bar.
    with_lock(window.get(), [&] { thumb = slider->ThumbFrame(); });
    // The thumb is at the right end after the End key, so its frame was read again. Taking it by
    // its centre lets the centre follow the pointer exactly, with no offset to allow for.
    BPoint grab = OnScreen(slider, BPoint((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2));
    HeadlessDisplay::MoveMouse(grab);
    HeadlessDisplay::PressMouse(grab, B_PRIMARY_MOUSE_BUTTON);
    // Just the x of this conversion counts: grab.y is a screen coordinate already, so converting
    // it again gives a y of no use, which the next line replaces.
    BPoint middle = OnScreen(slider, BPoint((bar.left + bar.right) / 2, grab.y));
    middle.y = grab.y;
    HeadlessDisplay::MoveMouse(middle);
    HeadlessDisplay::ReleaseMouse(middle, B_PRIMARY_MOUSE_BUTTON);
    ASSERT_TRUE(catcher->WaitFor(kSlid, 4));
    EXPECT_EQ(catcher->Messages(kSlid)[3].FindInt32("be:value"), 50);
    EXPECT_GE(catcher->Count(kSliding), 1u) << "the drag reported its changes";
    with_lock(window.get(), [&] {
        BRect now = slider->ThumbFrame();
        EXPECT_EQ((now.left + now.right) / 2, std::round((bar.left + bar.right) / 2));
    });
}

TEST_F(Controls, AStatusBarFillsInProportionAndNeverPastItsEnd)
{
    BStatusBar* status = new BStatusBar(BRect(10, 10, 211, 50), "status");
    window->AddChild(status);
    ShowAndSettle(window.get());
    BRect inside;
    with_lock(window.get(), [&] {
        status->SetMaxValue(400);
        inside = status->BarFrame().InsetByCopy(2, 2);
        status->Update(100);
    });
    Settle(window.get());
    // Width() is one less than the number of pixels, hence the + 1; 100 of 400 is a quarter. If
    // the inside is 198 pixels across, 198 / 4 = 49.5 rounds to 50: columns 0 to 49 are filled and
    // column 50 is background.
    float quarter = std::round((inside.Width() + 1) / 4);
    float y = (inside.top + inside.bottom) / 2;
    ExpectPixel(status, BPoint(inside.left, y), kit::look::BarFill(), "start of the fill");
    ExpectPixel(status, BPoint(inside.left + quarter - 1, y), kit::look::BarFill(), "end of a quarter");
    ExpectPixel(status, BPoint(inside.left + quarter, y), kit::look::FieldBackground(), "past the quarter");

    with_lock(window.get(), [&] {
        // Update() adds to the current value rather than setting it: 100 + 250 gives 350, and the
        // second call would reach 600.
        status->Update(250);
        status->Update(250);  // 600 of 400
        EXPECT_EQ(status->CurrentValue(), 400);
    });
    Settle(window.get());
    ExpectPixel(status, BPoint(inside.right, y), kit::look::BarFill(), "full");
    ExpectPixel(status, BPoint(inside.right + 1, y), kit::look::Frame(), "the frame is untouched");

    with_lock(window.get(), [&] {
        status->Reset();
        // 50 of 0 has no proportion to draw, so the bar is expected to stay empty rather than
        // divide by zero or fill up.
        status->SetMaxValue(0);
        status->Update(50);
    });
    Settle(window.get());
    ExpectPixel(status, BPoint(inside.left, y), kit::look::FieldBackground(), "a maximum of 0 leaves it empty");
}

TEST_F(Controls, AMenuFieldOpensItsMenuAndShowsTheChoice)
{
    BPopUpMenu* menu = new BPopUpMenu("format");
    for (const char* label : {"PNG", "JPEG", "TIFF"}) {
        BMessage* message = new BMessage('fmt!');
        message->AddString("label", label);
        menu->AddItem(new BMenuItem(label, message));
    }
    menu->ItemAt(0)->SetMarked(true);
    // Comes after the loop, because it sets the target on the items the menu holds at the time.
    menu->SetTargetForItems(catcher.get());
    BMenuField* field = new BMenuField(BRect(10, 10, 250, 34), "field", "Format:", menu);
    window->AddChild(field);
    ShowAndSettle(window.get());
    BRect button;
    with_lock(window.get(), [&] {
        EXPECT_STREQ(field->ChoiceLabel(), "PNG");
        button = field->ButtonFrame();
    });
    ClickOn(field, BPoint(button.left + 20, button.top + 5));
    BRect open = wait_for_menu("format");
    ASSERT_TRUE(open.IsValid());
    // An item's frame is in the menu's own coordinates, so the open menu's corner is added. With
    // the menu at (100, 50) and an item at left 1 from y 33 to 48, the target is (121, 90.5).
    BRect third = menu->ItemAt(2)->Frame();
    BPoint target = open.LeftTop() + BPoint(third.left + 20, (third.top + third.bottom) / 2);
    HeadlessDisplay::MoveMouse(target);
    HeadlessDisplay::Click(target);
    ASSERT_TRUE(catcher->WaitFor('fmt!'));
    EXPECT_STREQ(catcher->Messages('fmt!')[0].FindString("label"), "TIFF");
    // The message can reach the catcher before the window has taken over the new choice, so the
    // window is given time before its label is read.
    Settle(window.get());
    with_lock(window.get(), [&] {
        EXPECT_STREQ(field->ChoiceLabel(), "TIFF");
        EXPECT_TRUE(menu->ItemAt(2)->IsMarked());
        EXPECT_FALSE(menu->ItemAt(0)->IsMarked()) << "a radio menu keeps one mark";
    });
    EXPECT_TRUE(wait_for_menu_closed("format")) << "the menu closed";
}
