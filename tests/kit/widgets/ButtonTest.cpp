// Buttons on the headless screen: a click invokes with the control's fields, a
// press dragged off does not and shows the pressed face only while over the
// button, a disabled button is greyed and deaf, Enter presses the default button
// wherever the focus is, Space the focused one, and Tab walks the focus.
#include "Button.h"
#include "InterfaceDefs.h"
#include "WidgetLook.h"
#include "WidgetTestSupport.h"

namespace {

const uint32 kFirst = 'btn1';
const uint32 kSecond = 'btn2';

class Buttons : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // A skip raised in the base SetUp() returns from that function alone, so this one has to
        // look for it before it makes a window.
        if (IsSkipped())
            return;
        window = MakeWindow(300, 100);
        first = new BButton(BRect(10, 10, 89, 34), "first", "First", new BMessage(kFirst));
        // The frame is left empty because ResizeToPreferred() gives the size. That call follows
        // MakeDefault(), since being the default adds 6 to the preferred width and height.
        second = new BButton(BRect(110, 10, 0, 0), "second", "Second", new BMessage(kSecond));
        second->MakeDefault(true);
        second->ResizeToPreferred();
        first->SetTarget(catcher.get());
        second->SetTarget(catcher.get());
        window->AddChild(first);
        window->AddChild(second);
        ShowAndSettle(window.get());
    }

    // Declared before the window, so it is destroyed after it and the buttons' target outlives the
    // buttons.
    LooperHolder<MessageCatcher> catcher{new MessageCatcher()};
    LooperHolder<BWindow> window;
    // Borrowed pointers: the window owns both buttons once AddChild() has taken them.
    BButton* first = nullptr;
    BButton* second = nullptr;
};

}  // namespace

TEST_F(Buttons, AClickInvokesWithTheControlsFields)
{
    ClickOn(first, BPoint(40, 12));
    // Has to be an ASSERT: the next line takes element 0, which is not there if no message came.
    ASSERT_TRUE(catcher->WaitFor(kFirst));
    BMessage sent = catcher->Messages(kFirst)[0];
    EXPECT_TRUE(sent.HasInt64("when"));
    void* source = nullptr;
    EXPECT_EQ(sent.FindPointer("source", &source), B_OK);
    EXPECT_EQ(source, first);
    EXPECT_EQ(catcher->Count(kSecond), 0u);
}

TEST_F(Buttons, APressDraggedOffTheButtonDoesNotInvoke)
{
    // The button is 80 by 25, so this is its middle. A point 60 lower is at y 72 in the button,
    // past its last row 24, but at y 82 in the window, still within its height of 100.
    BPoint inside = OnScreen(first, BPoint(40, 12));
    HeadlessDisplay::MoveMouse(inside);
    HeadlessDisplay::PressMouse(inside, B_PRIMARY_MOUSE_BUTTON);
    Settle(window.get());
    ExpectPixel(first, BPoint(40, 20), kit::look::PressedFace(), "pressed face");
    HeadlessDisplay::MoveMouse(inside + BPoint(0, 60));
    Settle(window.get());
    ExpectPixel(first, BPoint(40, 20), kit::look::Face(), "face once the pointer left");
    HeadlessDisplay::ReleaseMouse(inside + BPoint(0, 60), B_PRIMARY_MOUSE_BUTTON);
    Settle(window.get());
    EXPECT_EQ(catcher->Count(kFirst), 0u);
}

TEST_F(Buttons, ADisabledButtonIsGreyedAndTakesNoClick)
{
    with_lock(window.get(), [&] { first->SetEnabled(false); });
    Settle(window.get());
    ExpectPixel(first, BPoint(0, 12), kit::look::DisabledFrame(), "greyed outline");
    ClickOn(first, BPoint(40, 12));
    EXPECT_EQ(catcher->Count(kFirst), 0u);
    with_lock(window.get(), [&] { first->SetEnabled(true); });
    // The click that works after enabling shows that the count of 0 came from the disabled state
    // and not from a click that missed.
    ClickOn(first, BPoint(40, 12));
    EXPECT_TRUE(catcher->WaitFor(kFirst));
}

TEST_F(Buttons, EnterPressesTheDefaultButtonAndSpaceTheFocusedOne)
{
    float plainWidth, plainHeight, defaultWidth, defaultHeight;
    with_lock(window.get(), [&] {
        EXPECT_EQ(window->DefaultButton(), second);
        // Same label as the second button but not the default, so the two preferred sizes differ
        // just by the default frame. It lives on the stack and is not added to the window.
        BButton probe(BRect(0, 0, 0, 0), "probe", "Second", nullptr);
        probe.GetPreferredSize(&plainWidth, &plainHeight);
        second->GetPreferredSize(&defaultWidth, &defaultHeight);
        // Puts the focus on the other button, so that Enter and Space have different targets and
        // the two codes tell them apart.
        first->MakeFocus(true);
    });
    EXPECT_EQ(defaultWidth, plainWidth + 6) << "room for the default frame";
    EXPECT_EQ(defaultHeight, plainHeight + 6);
    ExpectPixel(second, BPoint(0, 10), kit::look::DarkShadow(), "the default button's outer frame");

    HeadlessDisplay::TypeKey("\n");
    ASSERT_TRUE(catcher->WaitFor(kSecond));
    EXPECT_EQ(catcher->Count(kFirst), 0u) << "Enter went to the default button, not the focus";
    HeadlessDisplay::TypeKey(" ");
    ASSERT_TRUE(catcher->WaitFor(kFirst));

    with_lock(window.get(), [&] { first->MakeDefault(true); });
    with_lock(window.get(), [&] {
        EXPECT_EQ(window->DefaultButton(), first);
        EXPECT_FALSE(second->IsDefault()) << "a window has one default button";
    });
}

TEST_F(Buttons, TabMovesTheFocusBetweenNavigableViews)
{
    with_lock(window.get(), [&] { first->MakeFocus(true); });
    HeadlessDisplay::TypeKey("\t");
    Settle(window.get());
    with_lock(window.get(), [&] { EXPECT_TRUE(second->IsFocus()); });
    HeadlessDisplay::TypeKey("\t", B_SHIFT_KEY);
    Settle(window.get());
    with_lock(window.get(), [&] {
        EXPECT_TRUE(first->IsFocus());
        // Disabled before the next Tab, which then finds no other view to go to and leaves the
        // focus on the first button.
        second->SetEnabled(false);
    });
    HeadlessDisplay::TypeKey("\t");
    Settle(window.get());
    with_lock(window.get(), [&] { EXPECT_TRUE(first->IsFocus()) << "a disabled control is skipped"; });
}
