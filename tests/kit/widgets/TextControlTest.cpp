// Text fields on the headless screen: typing (UTF-8 included) with a modification
// message for each change, Backspace, Shift and mouse selection, the clipboard
// keys, and Enter or leaving the field invoking it.
#include "Button.h"
#include "InterfaceDefs.h"
#include "TextControl.h"
#include "WidgetTestSupport.h"

namespace {

const uint32 kEdited = 'edtd';
const uint32 kEntered = 'entr';

// Each test starts with the field focused and empty, because SetUp ends with a click in its text.
// The button is there as the next stop for Tab.
class TextFields : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it makes a window.
        if (IsSkipped())
            return;
        window = MakeWindow(400, 100);
        field = new BTextControl(BRect(10, 10, 300, 32), "name", "Name:", "", new BMessage(kEntered));
        field->SetModificationMessage(new BMessage(kEdited));
        field->SetTarget(catcher.get());
        other = new BButton(BRect(10, 50, 90, 74), "other", "Other", nullptr);
        window->AddChild(field);
        window->AddChild(other);
        ShowAndSettle(window.get());
        BRect text;
        // The label shares the field's frame, so the click is measured from where the text starts,
        // not from the field's left edge.
        with_lock(window.get(), [&] { text = field->TextFrame(); });
        ClickOn(field, BPoint(text.left + 10, 10));
    }

    // Settles after the key, so a test can read the field straight away.
    void Type(const char* bytes, uint32 modifiers = 0)
    {
        HeadlessDisplay::TypeKey(bytes, modifiers);
        Settle(window.get());
    }

    std::string Text()
    {
        std::string text;
        // Copied while the window is locked, so the result doesn't depend on the field's own
        // buffer after the unlock.
        with_lock(window.get(), [&] { text = field->Text(); });
        return text;
    }

    std::pair<int32, int32> Selection()
    {
        int32 start = 0, end = 0;
        with_lock(window.get(), [&] { field->GetSelection(&start, &end); });
        return {start, end};
    }

    // Declared before the window so that it is destroyed after it: the field sends its messages
    // here.
    LooperHolder<MessageCatcher> catcher{new MessageCatcher()};
    LooperHolder<BWindow> window;
    BTextControl* field = nullptr;
    BButton* other = nullptr;
};

}  // namespace

TEST_F(TextFields, TypingEditsTheTextAndReportsEachChange)
{
    // The last key is one character of two bytes, so four keys give five bytes but four messages.
    for (const char* key : {"s", "u", "n", "\xC3\xA9"})
        Type(key);
    EXPECT_EQ(Text(), "sun\xC3\xA9");
    ASSERT_TRUE(catcher->WaitFor(kEdited, 4));
    Type("\x08");  // Backspace takes the whole é
    EXPECT_EQ(Text(), "sun");
    Type("\x1c");  // left
    // The caret went from 3 to 2, and Shift extends from there to 1, which selects the "u" that
    // the "o" then replaces.
    Type("\x1c", B_SHIFT_KEY);
    EXPECT_EQ(Selection(), (std::pair<int32, int32>(1, 2)));
    Type("o");
    EXPECT_EQ(Text(), "son");
    Type("\x01");  // Home
    Type("\x7f");  // Delete
    EXPECT_EQ(Text(), "on");
    // The count runs from the start of the test: four typed keys, Backspace, the replacing "o" and
    // Delete.
    ASSERT_TRUE(catcher->WaitFor(kEdited, 7));
    EXPECT_EQ(catcher->Count(kEntered), 0u);
}

TEST_F(TextFields, TheClipboardKeysCopyCutAndPaste)
{
    for (const char* key : {"a", "b", "c"})
        Type(key);
    Type("a", B_COMMAND_KEY);  // select all
    EXPECT_EQ(Selection(), (std::pair<int32, int32>(0, 3)));
    Type("c", B_COMMAND_KEY);
    // Drops the selection; otherwise the paste would replace "abc" and not append to it.
    Type("\x04");  // End
    Type("v", B_COMMAND_KEY);
    EXPECT_EQ(Text(), "abcabc");
    Type("\x01", B_SHIFT_KEY);  // Shift+Home selects back to the start
    Type("x", B_COMMAND_KEY);
    EXPECT_EQ(Text(), "");
    // Gives six letters only if the cut replaced the copied "abc" on the clipboard.
    Type("v", B_COMMAND_KEY);
    EXPECT_EQ(Text(), "abcabc");
}

TEST_F(TextFields, TheMouseSelectsAndADoubleClickSelectsAll)
{
    with_lock(window.get(), [&] { field->SetText("picture.png"); });
    BRect text;
    with_lock(window.get(), [&] { text = field->TextFrame(); });
    BPoint start = OnScreen(field, BPoint(text.left + 2, 11));
    HeadlessDisplay::MoveMouse(start);
    HeadlessDisplay::PressMouse(start, B_PRIMARY_MOUSE_BUTTON);
    // Ends far beyond the last letter, so the selection stops at the text's end, 11.
    HeadlessDisplay::MoveMouse(start + BPoint(200, 0));
    HeadlessDisplay::ReleaseMouse(start + BPoint(200, 0), B_PRIMARY_MOUSE_BUTTON);
    Settle(window.get());
    EXPECT_EQ(Selection(), (std::pair<int32, int32>(0, 11)));
    ClickOn(field, BPoint(text.left + 20, 11));
    EXPECT_EQ(Selection().first, Selection().second) << "a click leaves a caret";
    ClickOn(field, BPoint(text.left + 20, 11), B_PRIMARY_MOUSE_BUTTON, 2);
    EXPECT_EQ(Selection(), (std::pair<int32, int32>(0, 11)));
}

TEST_F(TextFields, EnterAndLeavingAfterAChangeInvoke)
{
    Type("x");
    Type("\n");
    ASSERT_TRUE(catcher->WaitFor(kEntered));
    EXPECT_EQ(catcher->Messages(kEntered)[0].FindInt32("be:value"), 0);
    Type("\t");  // nothing changed since Enter: leaving sends nothing
    with_lock(window.get(), [&] { EXPECT_TRUE(other->IsFocus()); });
    EXPECT_EQ(catcher->Count(kEntered), 1u);
    with_lock(window.get(), [&] { field->MakeFocus(true); });
    Type("y");
    Type("\t");
    // Two in total: the earlier Enter and this Tab after the "y".
    ASSERT_TRUE(catcher->WaitFor(kEntered, 2));
}
