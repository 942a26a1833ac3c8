// Lists on the headless screen: what a click, a double click, a click below the
// last item and the keys send (the selection and invocation messages with their
// "index"), multiple selection with Shift and Ctrl, the look of a selected row,
// and the scroll bar following the items.
#include "InterfaceDefs.h"
#include "ListView.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "WidgetLook.h"
#include "WidgetTestSupport.h"

namespace {

const uint32 kSelected = 'itsl';
const uint32 kInvoked = 'smsg';

class Lists : public WidgetTest {
protected:
    // A list of `count` items in a scroll view, sending to the catcher.
    void Build(int32 count, list_view_type type = B_SINGLE_SELECTION_LIST)
    {
        window = MakeWindow(300, 300);
        list = new BListView(BRect(10, 10, 189, 199), "list", type);
        for (int32 i = 0; i < count; i++)
            list->AddItem(new BStringItem(("item " + std::to_string(i)).c_str()));
        list->SetSelectionMessage(new BMessage(kSelected));
        list->SetInvocationMessage(new BMessage(kInvoked));
        list->SetTarget(catcher.get());
        window->AddChild(new BScrollView("scroll", list, B_FOLLOW_NONE, 0, false, true));
        ShowAndSettle(window.get());
        with_lock(window.get(), [&] { rowHeight = list->ItemAt(0) ? list->ItemAt(0)->Height() : 16; });
    }

    void TearDown() override
    {
        // The list is null if the test was skipped before Build(), as TearDown() still runs then.
        // The list does not own its items, so they are deleted here while the window still exists.
        if (list)
            with_lock(window.get(), [&] {
                // The cast picks the overload that takes an index; a bare 0 could also mean a null
                // BListItem pointer. The loop ends when the empty list returns null.
                while (BListItem* item = list->RemoveItem((int32)0))
                    delete item;
            });
    }

    // The middle of a row, counted from the top of an unscrolled list of equal rows: at a height
    // of 16, row 3 gives 3 * 16 + 8 = 56.
    BPoint Row(int32 index) { return BPoint(40, index * rowHeight + rowHeight / 2); }

    void Key(const char* bytes, uint32 modifiers = 0)
    {
        HeadlessDisplay::TypeKey(bytes, modifiers);
        Settle(window.get());
    }

    std::vector<int32> Selection()
    {
        std::vector<int32> selected;
        with_lock(window.get(), [&] {
            // CurrentSelection(i) gives the index of the i-th selected item and a negative number
            // past the last, so an empty selection gives an empty vector.
            for (int32 i = 0; list->CurrentSelection(i) >= 0; i++)
                selected.push_back(list->CurrentSelection(i));
        });
        return selected;
    }

    LooperHolder<MessageCatcher> catcher{new MessageCatcher()};
    LooperHolder<BWindow> window;
    BListView* list = nullptr;
    float rowHeight = 16;
};

}  // namespace

TEST_F(Lists, AClickSelectsTheItemAndSendsItsIndexOnce)
{
    Build(20);
    ClickOn(list, Row(3));
    ASSERT_TRUE(catcher->WaitFor(kSelected));
    EXPECT_EQ(indexes_of(catcher->Messages(kSelected)[0]), std::vector<int32>{3});
    ExpectPixel(list, BPoint(150, Row(3).y), kit::look::Selection(), "the selected row with the focus");
    ExpectPixel(list, BPoint(150, Row(4).y), kit::look::FieldBackground(), "the next row");

    ClickOn(list, Row(3));
    EXPECT_EQ(catcher->Count(kSelected), 1u) << "selecting the selected item again sends nothing";
    EXPECT_EQ(catcher->Count(kInvoked), 0u);
}

TEST_F(Lists, ADoubleClickAndEnterInvokeWithTheIndex)
{
    Build(20);
    ClickOn(list, Row(5));
    // The last argument is the click count: the first click selects the row, and this second one,
    // counted as 2, invokes it.
    ClickOn(list, Row(5), B_PRIMARY_MOUSE_BUTTON, 2);
    ASSERT_TRUE(catcher->WaitFor(kInvoked));
    EXPECT_EQ(indexes_of(catcher->Messages(kInvoked)[0]), std::vector<int32>{5});
    Key("\n");
    ASSERT_TRUE(catcher->WaitFor(kInvoked, 2));
    EXPECT_EQ(indexes_of(catcher->Messages(kInvoked)[1]), std::vector<int32>{5});
}

TEST_F(Lists, AClickBelowTheLastItemClearsTheSelectionAndSendsNoIndex)
{
    Build(3);
    ClickOn(list, Row(1));
    ASSERT_TRUE(catcher->WaitFor(kSelected));
    // Below the rows but inside the list: at a height of 16 the three rows end at y 47, and the
    // list goes on to 189.
    ClickOn(list, BPoint(40, 150));
    ASSERT_TRUE(catcher->WaitFor(kSelected, 2));
    BMessage cleared = catcher->Messages(kSelected)[1];
    EXPECT_FALSE(cleared.HasInt32("index"));
    EXPECT_TRUE(cleared.HasPointer("source"));
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(catcher->Count(kInvoked), 0u);
}

TEST_F(Lists, KeysMoveTheSelectionAndKeepItInView)
{
    Build(20);
    with_lock(window.get(), [&] { list->MakeFocus(true); });
    Key("\x1f");  // down: the first item when none is selected
    EXPECT_EQ(Selection(), std::vector<int32>{0});
    Key("\x1f");
    EXPECT_EQ(Selection(), std::vector<int32>{1});
    Key("\x04");  // End
    EXPECT_EQ(Selection(), std::vector<int32>{19});
    with_lock(window.get(), [&] {
        BRect last = list->ItemFrame(19);
        EXPECT_TRUE(list->Bounds().Contains(last)) << "the list scrolled to the last item";
        EXPECT_EQ(list->ScrollBar(B_VERTICAL)->Value(), list->Bounds().top);
    });
    Key("\x0b");  // Page Up
    std::vector<int32> paged = Selection();
    ASSERT_EQ(paged.size(), 1u);
    // How far a page goes depends on the row height, so the test asks just for a row strictly
    // between the ends.
    EXPECT_LT(paged[0], 19);
    EXPECT_GT(paged[0], 0);
    Key("\x01");  // Home
    EXPECT_EQ(Selection(), std::vector<int32>{0});
    Key("\x1e");  // up at the top stays
    EXPECT_EQ(Selection(), std::vector<int32>{0});
    ASSERT_TRUE(catcher->WaitFor(kSelected, 5)) << "one message for each move that changed the selection";
    // Five keys changed the selection and the last did not. The pause gives an unwanted sixth
    // message time to arrive before the exact count.
    snooze(50000);
    std::vector<BMessage> sent = catcher->Messages(kSelected);
    EXPECT_EQ(sent.size(), 5u);
    EXPECT_EQ(indexes_of(sent.back()), std::vector<int32>{0});
}

TEST_F(Lists, ShiftExtendsAndCtrlTogglesInAMultipleList)
{
    Build(10, B_MULTIPLE_SELECTION_LIST);
    ClickOn(list, Row(2));
    // An empty string sends no character: the modifier is just held down, over the click that
    // follows, until KeyUp().
    HeadlessDisplay::KeyDown("", B_SHIFT_KEY | B_LEFT_SHIFT_KEY);
    ClickOn(list, Row(5));
    HeadlessDisplay::KeyUp("", 0);
    EXPECT_EQ(Selection(), (std::vector<int32>{2, 3, 4, 5}));
    HeadlessDisplay::KeyDown("", B_COMMAND_KEY | B_LEFT_COMMAND_KEY);
    ClickOn(list, Row(3));
    ClickOn(list, Row(8));
    HeadlessDisplay::KeyUp("", 0);
    // Ctrl takes 3 out of {2, 3, 4, 5} and puts 8 in, leaving the others alone.
    EXPECT_EQ(Selection(), (std::vector<int32>{2, 4, 5, 8}));
    ASSERT_TRUE(catcher->WaitFor(kSelected, 4));
    EXPECT_EQ(indexes_of(catcher->Messages(kSelected)[3]), (std::vector<int32>{2, 4, 5, 8}))
        << "every selected item, in order";
}

TEST_F(Lists, TheScrollBarSpansTheItems)
{
    Build(20);
    with_lock(window.get(), [&] {
        BScrollBar* bar = list->ScrollBar(B_VERTICAL);
        ASSERT_NE(bar, nullptr);
        float min, max;
        bar->GetRange(&min, &max);
        float visible = list->Bounds().Height() + 1;
        // The list is 190 pixels high, so at a row height of 16 the range ends at 320 - 190 = 130
        // and the proportion below is 190 / 320 = 0.59375.
        EXPECT_EQ(max, 20 * rowHeight - visible);
        EXPECT_FLOAT_EQ(bar->Proportion(), visible / (20 * rowHeight));
        while (list->CountItems() > 2)
            delete list->RemoveItem(list->CountItems() - 1);
        bar->GetRange(&min, &max);
        // Two rows of 16 take 32 of the 190 pixels; the maximum then stays at 0 instead of going
        // to -158.
        EXPECT_EQ(max, 0) << "nothing to scroll once the items fit";
    });
}
