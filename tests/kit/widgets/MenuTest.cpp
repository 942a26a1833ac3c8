// Pop-up menus on the headless screen: an asynchronous Go delivering the chosen
// item's message to its target, a synchronous Go returning the item (also when
// opened again as soon as the last opening closed), the click-to-open rectangle
// keeping the menu open, a release elsewhere closing it,
// marks, disabled items and shortcuts as drawn, submenus by hover and by keys, the
// pointer's way into a submenu, a pointer that does not move highlighting nothing,
// a menu deleted while open closing first, and the desktop dismissing an open menu.
#include <future>

#include "InterfaceDefs.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "WidgetLook.h"
#include "WidgetTestSupport.h"

namespace {

const uint32 kChosen = 'chsn';

BMenuItem* item(const char* label, char shortcut = 0)
{
    BMessage* message = new BMessage(kChosen);
    message->AddString("label", label);
    return new BMenuItem(label, message, shortcut);
}

// Opens its menu on a secondary press as a context menu does, asynchronously, with
// the 11 x 11 click-to-open square around the point.
class MenuView : public BView {
public:
    // The menu is only borrowed: the fixture owns it, and it has to outlive the presses on this
    // view.
    MenuView(BRect frame, BPopUpMenu* menu) : BView(frame, "menu view", B_FOLLOW_NONE, B_WILL_DRAW), fMenu(menu) {}

    void MouseDown(BPoint where) override
    {
        BPoint screen = ConvertToScreen(where);
        fMenu->Go(screen, true, true, BRect(screen.x - 5, screen.y - 5, screen.x + 5, screen.y + 5), true);
    }

private:
    BPopUpMenu* fMenu;
};

class Menus : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (IsSkipped())
            return;
        // The window a context menu belongs to, which has the keyboard.
        owner = MakeWindow(150, 100, "owner");
        ShowAndSettle(owner.get());
        menu.reset(new BPopUpMenu("context", false, false));
        menu->AddItem(item("Picture Information", 'I'));
        menu->AddSeparatorItem();
        menu->AddItem(item("Save As\xE2\x80\xA6", 'S'));
        BMenu* sub = new BMenu("Manipulate Image");
        sub->AddItem(item("Invert"));
        sub->AddItem(item("Greyscale"));
        menu->AddItem(sub);
        BMenuItem* marked = item("No Dithering");
        marked->SetMarked(true);
        menu->AddItem(marked);
        BMenuItem* off = item("Disabled");
        off->SetEnabled(false);
        menu->AddItem(off);
        menu->SetTargetForItems(catcher.get());
        sub->SetTargetForItems(catcher.get());
    }

    // Deletes the menu while the owner window and the catcher still exist, even when a failed
    // assertion left it open. After a skipped test the pointer is empty, which reset accepts.
    void TearDown() override { menu.reset(); }

    // An open menu is looked up by its name, so the menu and its submenu need different ones.
    BRect WaitOpen(BMenu* which) { return wait_for_menu(which->Name()); }
    bool WaitClosed(BMenu* which) { return wait_for_menu_closed(which->Name()); }

    // The middle of an item of an open menu, on the screen.
    BPoint ItemOnScreen(BMenu* which, int32 index, BRect frame)
    {
        BRect itemFrame = which->ItemAt(index)->Frame();
        return frame.LeftTop() + BPoint(itemFrame.left + 30, std::floor((itemFrame.top + itemFrame.bottom) / 2));
    }

    // Moves the pointer along the line from `from` to `to`, a few pixels at a time.
    static void Glide(BPoint from, BPoint to)
    {
        for (int32 i = 1; i <= 10; i++)
            HeadlessDisplay::MoveMouse(from + BPoint((to.x - from.x) * i / 10, (to.y - from.y) * i / 10));
    }

    static bool Eventually(const std::function<bool()>& condition)
    {
        for (bigtime_t deadline = system_time() + kDeadline; !condition(); snooze(5000))
            if (system_time() > deadline)
                return false;
        return true;
    }

    rgb_color MenuPixel(BMenu* which, BPoint where)
    {
        return HeadlessDisplay::PixelAt(menu_window(which->Name()), where);
    }

    LooperHolder<MessageCatcher> catcher{new MessageCatcher()};
    LooperHolder<BWindow> owner;
    std::unique_ptr<BPopUpMenu> menu;
};

}  // namespace

TEST_F(Menus, AnAsynchronousGoReturnsAtOnceAndDeliversTheChoice)
{
    EXPECT_EQ(menu->Go(BPoint(300, 200), true, true, true), nullptr);
    BRect frame = WaitOpen(menu.get());
    EXPECT_EQ(frame.LeftTop(), BPoint(300, 200));
    BPoint save = ItemOnScreen(menu.get(), 2, frame);
    HeadlessDisplay::MoveMouse(save);
    HeadlessDisplay::Click(save);
    ASSERT_TRUE(catcher->WaitFor(kChosen));
    BMessage chosen = catcher->Messages(kChosen)[0];
    EXPECT_STREQ(chosen.FindString("label"), "Save As\xE2\x80\xA6");
    EXPECT_EQ(chosen.FindInt32("index"), 2);
    EXPECT_TRUE(WaitClosed(menu.get()));
}

TEST_F(Menus, ASynchronousGoReturnsTheChosenItem)
{
    std::future<BMenuItem*> going =
        std::async(std::launch::async, [&] { return menu->Go(BPoint(200, 100), false, true); });
    BRect frame = WaitOpen(menu.get());
    BPoint first = ItemOnScreen(menu.get(), 0, frame);
    HeadlessDisplay::MoveMouse(first);
    HeadlessDisplay::Click(first);
    ASSERT_EQ(going.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(going.get(), menu->ItemAt(0));
    snooze(100000);
    EXPECT_EQ(catcher->Count(kChosen), 0u) << "without deliversMessage nothing is sent";
}

// A menu opened again as soon as its last opening returned works like the first:
// nothing of the closing (its key, its windows going, the press that closed it and
// that press's release, which may come over the new menu) ends the new one.
TEST_F(Menus, ASynchronousGoRightAfterTheLastOneClosedReturnsTheNewChoice)
{
    enum Closing { kChoice, kEscape, kPressOutside };
    for (Closing closing : {kChoice, kEscape, kPressOutside}) {
        SCOPED_TRACE(closing == kChoice   ? "closed by a choice"
                     : closing == kEscape ? "closed with Escape"
                                          : "closed by a press outside");
        std::promise<BMenuItem*> firstChoice;
        std::future<BMenuItem*> first = firstChoice.get_future();
        std::future<BMenuItem*> second = std::async(std::launch::async, [&] {
            firstChoice.set_value(menu->Go(BPoint(200, 100), false, true));
            return menu->Go(BPoint(200, 100), false, true);
        });
        BRect frame = WaitOpen(menu.get());
        BPoint info = ItemOnScreen(menu.get(), 0, frame);
        BPoint outside = frame.LeftTop() + BPoint(-20, 10);
        if (closing == kChoice) {
            HeadlessDisplay::MoveMouse(info);
            HeadlessDisplay::Click(info);
        } else if (closing == kEscape) {
            HeadlessDisplay::TypeKey("\x1b");
        } else {
            HeadlessDisplay::MoveMouse(outside);
            HeadlessDisplay::PressMouse(outside, B_PRIMARY_MOUSE_BUTTON);
        }
        ASSERT_EQ(first.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(first.get(), closing == kChoice ? menu->ItemAt(0) : nullptr);

        frame = WaitOpen(menu.get());
        if (closing == kPressOutside) {
            // Released over an item of the new menu: not a click on it.
            HeadlessDisplay::MoveMouse(info);
            HeadlessDisplay::ReleaseMouse(info, B_PRIMARY_MOUSE_BUTTON);
            snooze(200000);
            EXPECT_EQ(second.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
                << "the release of the press that closed the last menu ended the new one";
        }
        BPoint save = ItemOnScreen(menu.get(), 2, frame);
        HeadlessDisplay::MoveMouse(save);
        HeadlessDisplay::Click(save);
        ASSERT_EQ(second.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(second.get(), menu->ItemAt(2));
        EXPECT_TRUE(WaitClosed(menu.get()));
    }
}

TEST_F(Menus, ReleasingInsideTheClickToOpenRectangleLeavesTheMenuOpen)
{
    LooperHolder<BWindow> window = MakeWindow(300, 200);
    MenuView* view = new MenuView(window->Bounds(), menu.get());
    window->AddChild(view);
    ShowAndSettle(window.get());
    BPoint press = OnScreen(view, BPoint(50, 50));
    HeadlessDisplay::MoveMouse(press);
    HeadlessDisplay::PressMouse(press, B_SECONDARY_MOUSE_BUTTON);
    BRect frame = WaitOpen(menu.get());
    HeadlessDisplay::MoveMouse(press + BPoint(3, 3));
    HeadlessDisplay::ReleaseMouse(press + BPoint(3, 3), B_SECONDARY_MOUSE_BUTTON);
    snooze(200000);
    EXPECT_NE(menu_window("context"), nullptr) << "a click leaves the menu open";

    BPoint info = ItemOnScreen(menu.get(), 0, frame);
    HeadlessDisplay::MoveMouse(info);
    HeadlessDisplay::Click(info);
    ASSERT_TRUE(catcher->WaitFor(kChosen));
    EXPECT_STREQ(catcher->Messages(kChosen)[0].FindString("label"), "Picture Information");
    EXPECT_TRUE(WaitClosed(menu.get()));

    // A press dragged away from the menu and released there closes it, choosing nothing.
    HeadlessDisplay::MoveMouse(press);
    HeadlessDisplay::PressMouse(press, B_SECONDARY_MOUSE_BUTTON);
    WaitOpen(menu.get());
    HeadlessDisplay::MoveMouse(press + BPoint(-40, 40));
    HeadlessDisplay::ReleaseMouse(press + BPoint(-40, 40), B_SECONDARY_MOUSE_BUTTON);
    EXPECT_TRUE(WaitClosed(menu.get()));
    EXPECT_EQ(catcher->Count(kChosen), 1u);
    Settle(window.get());
}

TEST_F(Menus, MarksShortcutsAndDisabledItemsShow)
{
    EXPECT_EQ(menu->ItemAt(0)->ShortcutText(), "Ctrl+I");
    menu->Go(BPoint(300, 200), true, true, true);
    BRect frame = WaitOpen(menu.get());
    BRect marked = menu->ItemAt(4)->Frame();
    BRect plain = menu->ItemAt(0)->Frame();
    auto dark_in = [&](BRect area) {
        for (float y = area.top; y <= area.bottom; y++)
            for (float x = area.left; x <= area.right; x++) {
                rgb_color c = MenuPixel(menu.get(), BPoint(x, y));
                if (c.red < 100)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(dark_in(BRect(marked.left + 4, marked.top + 2, marked.left + 17, marked.bottom - 2))) << "the mark";
    EXPECT_FALSE(dark_in(BRect(plain.left + 4, plain.top + 2, plain.left + 17, plain.bottom - 2)));
    EXPECT_TRUE(dark_in(BRect(plain.right - 40, plain.top + 2, plain.right - 8, plain.bottom - 2)))
        << "the shortcut at the right";

    BRect disabled = menu->ItemAt(5)->Frame();
    bool anyBlack = false, anyGrey = false;
    for (float x = disabled.left + 20; x < disabled.left + 70; x++)
        for (float y = disabled.top; y <= disabled.bottom; y++) {
            rgb_color c = MenuPixel(menu.get(), BPoint(x, y));
            anyBlack |= c.red < 60;
            anyGrey |= c.red >= 120 && c.red <= 180 && c.red == c.green;
        }
    EXPECT_FALSE(anyBlack) << "a disabled label is greyed";
    EXPECT_TRUE(anyGrey);
    BPoint off = ItemOnScreen(menu.get(), 5, frame);
    HeadlessDisplay::MoveMouse(off);
    HeadlessDisplay::Click(off);
    snooze(200000);
    EXPECT_NE(menu_window("context"), nullptr) << "a disabled item is not chosen";
    EXPECT_EQ(catcher->Count(kChosen), 0u);
    HeadlessDisplay::TypeKey("\x1b");
    EXPECT_TRUE(WaitClosed(menu.get())) << "Escape closes the menu";
}

TEST_F(Menus, SubmenusOpenByHoverAndByTheKeys)
{
    menu->Go(BPoint(300, 200), true, true, true);
    BRect frame = WaitOpen(menu.get());
    HeadlessDisplay::MoveMouse(ItemOnScreen(menu.get(), 3, frame));
    BMenu* sub = menu->SubmenuAt(3);
    BRect subFrame = WaitOpen(sub);
    EXPECT_EQ(subFrame.left, frame.right + 1) << "beside its item";
    EXPECT_EQ(menu->HighlightedIndex(), 3);
    BPoint grey = ItemOnScreen(sub, 1, subFrame);
    HeadlessDisplay::MoveMouse(grey);
    HeadlessDisplay::Click(grey);
    ASSERT_TRUE(catcher->WaitFor(kChosen));
    EXPECT_STREQ(catcher->Messages(kChosen)[0].FindString("label"), "Greyscale");
    EXPECT_TRUE(WaitClosed(menu.get()));
    EXPECT_TRUE(WaitClosed(sub));

    // With the keys: down to the submenu's item, right into it, down, Enter.
    menu->Go(BPoint(300, 200), true, true, true);
    WaitOpen(menu.get());
    for (const char* key : {"\x1f", "\x1f", "\x1f"})  // the separator is skipped
        HeadlessDisplay::TypeKey(key);
    HeadlessDisplay::TypeKey("\x1d");
    WaitOpen(sub);
    HeadlessDisplay::TypeKey("\x1f");
    HeadlessDisplay::TypeKey("\n");
    ASSERT_TRUE(catcher->WaitFor(kChosen, 2));
    EXPECT_STREQ(catcher->Messages(kChosen)[1].FindString("label"), "Greyscale");
}

// The pointer crosses the menu's border, and another item on a slightly diagonal
// way down to the submenu's second item: the submenu stays open all along.
TEST_F(Menus, TheWayIntoASubmenuKeepsItOpen)
{
    menu->Go(BPoint(300, 200), true, true, true);
    BRect frame = WaitOpen(menu.get());
    BPoint manipulate = ItemOnScreen(menu.get(), 3, frame);
    HeadlessDisplay::MoveMouse(manipulate);
    BMenu* sub = menu->SubmenuAt(3);
    BRect subFrame = WaitOpen(sub);
    HeadlessDisplay::MoveMouse(BPoint(frame.right, manipulate.y));
    HeadlessDisplay::MoveMouse(manipulate);
    BPoint grey = ItemOnScreen(sub, 1, subFrame);
    BPoint overNext(frame.right - 10, ItemOnScreen(menu.get(), 4, frame).y);
    Glide(manipulate, overNext);
    Glide(overNext, grey);
    ASSERT_TRUE(Eventually([&] { return sub->HighlightedIndex() == 1; })) << "the pointer never reached the submenu";
    EXPECT_EQ(menu->HighlightedIndex(), 3) << "the submenu's item stays highlighted";
    HeadlessDisplay::Click(grey);
    ASSERT_TRUE(catcher->WaitFor(kChosen));
    EXPECT_STREQ(catcher->Messages(kChosen)[0].FindString("label"), "Greyscale");
}

// Away from the submenu's way, or resting on the way, another item takes over.
TEST_F(Menus, AnotherItemTakesOverFromAnOpenSubmenu)
{
    menu->Go(BPoint(300, 200), true, true, true);
    BRect frame = WaitOpen(menu.get());
    BPoint manipulate = ItemOnScreen(menu.get(), 3, frame);
    BPoint next = ItemOnScreen(menu.get(), 4, frame);
    BMenu* sub = menu->SubmenuAt(3);
    for (bool headingForIt : {false, true}) {
        SCOPED_TRACE(headingForIt ? "resting on the way" : "straight down");
        HeadlessDisplay::MoveMouse(manipulate);
        WaitOpen(sub);
        HeadlessDisplay::MoveMouse(headingForIt ? BPoint(frame.right - 10, next.y) : next);
        EXPECT_TRUE(WaitClosed(sub));
        EXPECT_TRUE(Eventually([&] { return menu->HighlightedIndex() == 4; }));
    }
}

// A menu opening under a still pointer is told of the pointer there; that is not
// a hover, and Enter chooses the item the keys highlighted. A real move is.
TEST_F(Menus, APointerThatDoesNotMoveHighlightsNothing)
{
    BMenu* sub = menu->SubmenuAt(3);
    auto openWithKeys = [&] {
        menu->Go(BPoint(300, 200), true, true, true);
        WaitOpen(menu.get());
        for (const char* key : {"\x1f", "\x1f", "\x1f", "\x1d"})
            HeadlessDisplay::TypeKey(key);
        return WaitOpen(sub);
    };
    BRect subFrame = openWithKeys();
    HeadlessDisplay::TypeKey("\x1b");
    ASSERT_TRUE(WaitClosed(menu.get()));
    BPoint grey = ItemOnScreen(sub, 1, subFrame);
    HeadlessDisplay::MoveMouse(grey);

    openWithKeys();
    HeadlessDisplay::MoveMouse(grey);
    snooze(100000);
    EXPECT_EQ(sub->HighlightedIndex(), 0) << "the pointer did not move";
    HeadlessDisplay::MoveMouse(grey + BPoint(1, 0));
    EXPECT_TRUE(Eventually([&] { return sub->HighlightedIndex() == 1; })) << "the pointer moved";
    HeadlessDisplay::TypeKey("\x1e");
    HeadlessDisplay::TypeKey("\n");
    ASSERT_TRUE(catcher->WaitFor(kChosen));
    EXPECT_STREQ(catcher->Messages(kChosen)[0].FindString("label"), "Invert");
}

// The desktop asks a menu's window to close when another program takes the focus:
// every level closes and nothing is chosen, and the menu opens again as before.
TEST_F(Menus, TheDesktopDismissingAnyLevelClosesTheWholeMenu)
{
    BMenu* sub = menu->SubmenuAt(3);
    for (BMenu* dismissed : {static_cast<BMenu*>(menu.get()), sub}) {
        SCOPED_TRACE(dismissed == sub ? "the submenu's window" : "the menu's window");
        HeadlessDisplay::MoveMouse(BPoint(10, 10));
        std::future<BMenuItem*> going =
            std::async(std::launch::async, [&] { return menu->Go(BPoint(200, 100), true, true); });
        BRect frame = WaitOpen(menu.get());
        BPoint manipulate = ItemOnScreen(menu.get(), 3, frame);
        HeadlessDisplay::MoveMouse(manipulate);
        WaitOpen(sub);
        ASSERT_EQ(HeadlessDisplay::PressCloseBox(menu_window(dismissed->Name())), B_OK);
        bool closed = going.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!closed)
            HeadlessDisplay::TypeKey("\x1b");  // so that the failure ends the test
        ASSERT_TRUE(closed) << "the menu stayed open";
        EXPECT_EQ(going.get(), nullptr);
        EXPECT_TRUE(WaitClosed(sub));
        EXPECT_TRUE(WaitClosed(menu.get()));
    }
    EXPECT_EQ(catcher->Count(kChosen), 0u);
    EXPECT_NE(HeadlessDisplay::FindWindow("owner"), nullptr) << "the window the menu belongs to went too";

    menu->Go(BPoint(200, 100), true, true, true);
    BRect frame = WaitOpen(menu.get());
    BPoint info = ItemOnScreen(menu.get(), 0, frame);
    HeadlessDisplay::MoveMouse(info);
    HeadlessDisplay::Click(info);
    ASSERT_TRUE(catcher->WaitFor(kChosen));
    EXPECT_STREQ(catcher->Messages(kChosen)[0].FindString("label"), "Picture Information");
}

TEST_F(Menus, AMenuDeletedWhileOpenClosesFirst)
{
    menu->Go(BPoint(300, 200), true, true, true);
    WaitOpen(menu.get());
    menu.reset();
    EXPECT_EQ(menu_window("context"), nullptr) << "its window went with it";
    EXPECT_EQ(catcher->Count(kChosen), 0u);
}
