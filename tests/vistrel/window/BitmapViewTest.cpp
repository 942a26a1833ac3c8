// The bitmap view on the headless screen: scrolling with keys, closing with Escape,
// rectangle selection with the pointer and the context menu.
#include <gtest/gtest.h>

#include <memory>

#include "Alert.h"
#include "Application.h"
#include "Entry.h"
#include "BitmapView.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MyApplication.h"
#include "MyWindow.h"
#include "PopUpMenu.h"
#include "Window.h"
#include "WindowTestSupport.h"

using namespace wintest;

namespace {

const char* const kEllipsis = "\xE2\x80\xA6";

// The pop-up window of an open menu, or nullptr.
BWindow* OpenMenuWindow()
{
    // The flags are read on the display's thread, where a listed window cannot go.
    std::vector<BWindow*> popups;
    HeadlessDisplay::VisitWindows([&](BWindow* window) {
        if ((window->Flags() & B_POPUP_WINDOW) != 0)
            popups.push_back(window);
    });
    // A pop-up may be listed without being visible; only a visible one counts as an open menu.
    for (BWindow* window : popups) {
        if (InfoOf(window).visible)
            return window;
    }
    return nullptr;
}

BWindow* WaitForMenu()
{
    BWindow* menu = nullptr;
    // The condition stores what it finds, so after a timeout menu is nullptr and the caller's
    // assertion reports it.
    WaitUntil([&] { return (menu = OpenMenuWindow()) != nullptr; });
    return menu;
}

// Until the menu's window has gone, and its tracking with it: a menu that is still
// winding down does not open again.
bool WaitForMenuClosed()
{
    // Stricter than OpenMenuWindow: a pop-up that is still listed counts as open even when it is
    // no longer visible.
    bool gone = WaitUntil([] {
        // On the display's thread, where a listed window cannot go meanwhile.
        bool open = false;
        HeadlessDisplay::VisitWindows([&](BWindow* window) { open = open || (window->Flags() & B_POPUP_WINDOW) != 0; });
        return !open;
    });
    snooze(50000);
    return gone;
}

class BitmapViewTest : public ImageWindowTest {
protected:
    // A window on a picture larger than the screen, so that it scrolls both ways.
    void OpenLargeWindow()
    {
        // The window takes the bitmap over: release() gives up the test's ownership.
        window = new MyWindow(MakePicture(2000, 1500).release(), "Clip");
        ASSERT_TRUE(WaitForShown(window));
        ASSERT_EQ(B_OK, HeadlessDisplay::Activate(window));
        ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
        window->Lock();
        // Read once the window is idle and before any scrolling, so the left top is 0, 0. The
        // tests work out their scroll limits and drag points from it.
        visible = window->View()->Bounds();
        window->Unlock();
    }

    BPoint ScrollPosition()
    {
        window->Lock();
        // Scrolling a view moves the origin of its bounds, so their left top is the scroll
        // position.
        BPoint position = window->View()->Bounds().LeftTop();
        window->Unlock();
        return position;
    }

    void ScrollTo(BPoint where)
    {
        window->Lock();
        window->View()->ScrollTo(where);
        window->Unlock();
        // The wait comes after the unlock, because the window's thread can handle nothing while
        // the test holds the lock.
        ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    }

    // A window point on the screen.
    BPoint OnScreen(BPoint where) { return where + InfoOf(window).frame.LeftTop(); }

    // Not to be deleted: a BWindow frees itself when it quits, and the pointer is stale from then
    // on.
    MyWindow* window = nullptr;
    BRect visible;
};

}  // namespace

// #pragma mark - drawing

TEST_F(BitmapViewTest, WhileAPictureArrivesOnlyItsReportedPartIsDrawnThenAllOfIt)
{
    window = new MyWindow(MakePicture(100, 80).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    window->Lock();
    window->View()->StartArriving();
    window->View()->Arrived(BRect(0, 0, 99, 9));
    // The whole view is asked to redraw, not just the ten rows that arrived, so the black pixel
    // further down shows that the view itself holds the rest back.
    window->View()->Invalidate();
    window->Unlock();
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    // The expected colours follow from the place: red is x + y, green is y and blue is x. That
    // makes (15, 5, 10) at (10, 5) and (60, 50, 10) at (10, 50).
    EXPECT_EQ(make_color(15, 5, 10, 255), HeadlessDisplay::PixelAt(window, BPoint(10, 5)));
    EXPECT_EQ(make_color(0, 0, 0, 255), HeadlessDisplay::PixelAt(window, BPoint(10, 50)));
    window->Lock();
    // No Invalidate follows here, so the missing part must be redrawn because of this call.
    window->View()->FinishArriving();
    window->Unlock();
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    EXPECT_EQ(make_color(60, 50, 10, 255), HeadlessDisplay::PixelAt(window, BPoint(10, 50)));
}

// #pragma mark - keys

TEST_F(BitmapViewTest, ArrowKeysScrollByStepsAndStopAtThePicturesEdges)
{
    OpenLargeWindow();
    float width = visible.Width();
    float height = visible.Height();
    // Width() is the last column less the first, one less than the number of columns. A view of
    // 1000 columns has a width of 999 and can scroll to 1000, where it shows columns 1000 to 1999.
    float maxX = 1999 - width;
    float maxY = 1499 - height;
    struct Case {
        const char* name;
        BPoint from;
        const char* key;
        uint32 modifiers;
        BPoint to;
    };
    // A plain arrow moves by 8 and one with Shift by the view's width or height. A move that would
    // pass an edge stops on it: from 5, left ends at 0 and not at -3, and from maxY - 3, down ends
    // at maxY.
    const Case cases[] = {
        {"right", BPoint(0, 0), "\x1d", 0, BPoint(8, 0)},
        {"shift right", BPoint(0, 0), "\x1d", B_SHIFT_KEY, BPoint(width, 0)},
        {"left at the edge", BPoint(0, 0), "\x1c", 0, BPoint(0, 0)},
        {"left, less than a step left", BPoint(5, 0), "\x1c", 0, BPoint(0, 0)},
        {"up", BPoint(0, 10), "\x1e", 0, BPoint(0, 2)},
        {"down, less than a step left", BPoint(0, maxY - 3), "\x1f", 0, BPoint(0, maxY)},
        {"shift down to the bottom", BPoint(0, maxY - 100), "\x1f", B_SHIFT_KEY, BPoint(0, maxY)},
        {"shift down at the bottom", BPoint(0, maxY), "\x1f", B_SHIFT_KEY, BPoint(0, maxY)},
        {"right at the edge", BPoint(maxX, 0), "\x1d", 0, BPoint(maxX, 0)},
        {"shift left", BPoint(maxX, 0), "\x1c", B_SHIFT_KEY, BPoint(maxX - width, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own starting point, so none depends on where the one before ended.
        ScrollTo(c.from);
        ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey(c.key, c.modifiers));
        ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
        EXPECT_EQ(c.to, ScrollPosition());
    }
}

TEST_F(BitmapViewTest, AKeyDropsTheKeyDownsStillWaiting)
{
    OpenLargeWindow();
    // With the window locked its thread cannot take the first key before all five are in the
    // queue, which is the situation under test.
    window->Lock();
    const char* keys[] = {"\x1f", "\x1f", "\x1d", "\x1f", "a"};
    for (const char* key : keys) {
        BMessage down(B_KEY_DOWN);
        down.AddString("bytes", key);
        down.AddInt32("modifiers", 0);
        window->PostMessage(&down);
    }
    window->Unlock();
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    // Only the first key, down, has scrolled. Had all been handled, three downs and one right
    // would have led to (8, 24).
    EXPECT_EQ(BPoint(0, 8), ScrollPosition());
}

TEST_F(BitmapViewTest, EscapeAsksTheWindowToClose)
{
    OpenLargeWindow();
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1b"));
    // From here on the window pointer must not be used; the remaining checks look at the window
    // count and at the messages the application received.
    EXPECT_TRUE(WaitUntil([] { return ImageWindows().empty(); }));
    EXPECT_EQ(0, MyWindow::WindowCount);
    EXPECT_EQ(1, CountAppMessages(MSG_WINDOW_CLOSED));
}

TEST_F(BitmapViewTest, EscapeLeavesAWindowThatRefusesToCloseOpen)
{
    entry_ref ref;
    ASSERT_EQ(B_OK, get_ref_for_path(WriteStaged("refusing.staged", "hold", 40, 30, 5).c_str(), &ref));
    window = new MyWindow(&ref);
    ASSERT_TRUE(WaitForShown(window));
    ASSERT_EQ(B_OK, HeadlessDisplay::Activate(window));
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1b"));
    // The refusal must have run its course before the windows are counted. Without the wait, the
    // count would still be 1 simply because Escape had not been handled yet.
    ASSERT_TRUE(WaitUntilIdle(window));
    EXPECT_EQ(1u, ImageWindows().size());
    EXPECT_EQ(1, MyWindow::WindowCount);
}

TEST_F(BitmapViewTest, SpaceAndEnterOpenTheMenuAtTheVisibleCorner)
{
    OpenLargeWindow();
    ScrollTo(BPoint(100, 50));
    const char* keys[] = {" ", "\n"};
    for (const char* key : keys) {
        SCOPED_TRACE(key[0] == ' ' ? "space" : "enter");
        // The pointer is put well inside the window, so a menu that opened at the pointer would
        // miss the corner expected below.
        ASSERT_EQ(B_OK, HeadlessDisplay::MoveMouse(OnScreen(BPoint(500, 400))));
        ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey(key));
        BWindow* menu = WaitForMenu();
        ASSERT_NE(nullptr, menu);
        EXPECT_EQ(InfoOf(window).frame.LeftTop(), InfoOf(menu).frame.LeftTop());
        // Space and Enter must not scroll the picture as well.
        EXPECT_EQ(BPoint(100, 50), ScrollPosition());
        // This Escape is for the menu alone: the next round, or the end of the test, still needs
        // the window.
        ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1b"));
        ASSERT_TRUE(WaitForMenuClosed());
    }
}

// #pragma mark - selection

TEST_F(BitmapViewTest, DraggingARectangleOpensThatPartAsAClip)
{
    OpenLargeWindow();
    struct Case {
        const char* name;
        BPoint press, release;
        BRect expected;  // in the picture; invalid when no clip is made
        bool secondButton;
    };
    // Its right side lies left of its left side, which makes IsValid() false; the loop reads that
    // as no clip expected.
    const BRect none(0, 0, -1, -1);
    // The view is not scrolled, so window points and picture points are the same. Both ends belong
    // to the selection: 10 to 40 is 31 columns, and a sideways drag still gives one row. A drag
    // past the visible edge is cut to the visible part.
    const Case cases[] = {
        {"down and right", BPoint(10, 5), BPoint(40, 30), BRect(10, 5, 40, 30), false},
        {"up and left", BPoint(40, 30), BPoint(10, 5), BRect(10, 5, 40, 30), false},
        {"sideways only", BPoint(10, 20), BPoint(50, 20), BRect(10, 20, 50, 20), false},
        {"past the visible edge", BPoint(visible.right - 20, visible.bottom - 10),
         BPoint(visible.right + 60, visible.bottom + 90),
         BRect(visible.right - 20, visible.bottom - 10, visible.right, visible.bottom), false},
        {"a click without moving", BPoint(20, 20), BPoint(20, 20), none, false},
        {"a second button", BPoint(10, 5), BPoint(40, 30), none, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(B_OK, HeadlessDisplay::PressMouse(OnScreen(c.press), B_PRIMARY_MOUSE_BUTTON));
        // The drag goes by way of the middle with pauses, so that the tracking sees the pointer on
        // its way and not only at its end.
        BPoint middle((c.press.x + c.release.x) / 2, (c.press.y + c.release.y) / 2);
        ASSERT_EQ(B_OK, HeadlessDisplay::MoveMouse(OnScreen(middle)));
        snooze(40000);
        ASSERT_EQ(B_OK, HeadlessDisplay::MoveMouse(OnScreen(c.release)));
        snooze(40000);
        // The second button goes down and up while the primary is still held. It must end the
        // selection without a clip and, as checked below, without opening the menu.
        if (c.secondButton) {
            ASSERT_EQ(B_OK, HeadlessDisplay::PressMouse(OnScreen(c.release), B_SECONDARY_MOUSE_BUTTON));
            snooze(40000);
            ASSERT_EQ(B_OK, HeadlessDisplay::ReleaseMouse(OnScreen(c.release), B_SECONDARY_MOUSE_BUTTON));
        }
        ASSERT_EQ(B_OK, HeadlessDisplay::ReleaseMouse(OnScreen(c.release), B_PRIMARY_MOUSE_BUTTON));
        // Gives a clip or menu that should not appear the time to do so before the checks for
        // their absence.
        snooze(100000);
        ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
        EXPECT_EQ(nullptr, OpenMenuWindow());

        if (!c.expected.IsValid()) {
            EXPECT_EQ(1u, ImageWindows().size());
            continue;
        }
        MyWindow* clip = WaitForImageWindow(1);
        ASSERT_NE(nullptr, clip);
        ASSERT_TRUE(WaitForShown(clip));
        // Both windows stay locked during the comparison, so neither bitmap can change or go away
        // under the pointers.
        clip->Lock();
        window->Lock();
        BBitmap* copy = clip->RealBitmap();
        BBitmap* picture = window->RealBitmap();
        // The clip's bitmap starts at 0, 0 whatever part was taken: (10, 5, 40, 30) becomes (0, 0,
        // 30, 25).
        ASSERT_EQ(c.expected.OffsetToCopy(0, 0), copy->Bounds());
        for (int32 y = 0; y <= int32(copy->Bounds().bottom); y++) {
            // Starts at the selection's top row and moves right by four bytes for each pixel. The
            // two bitmaps differ in width, so each row is found with its own BytesPerRow.
            const uint8* from = static_cast<const uint8*>(picture->Bits())
                                + size_t(y + c.expected.top) * picture->BytesPerRow() + 4 * size_t(c.expected.left);
            const uint8* to = static_cast<const uint8*>(copy->Bits()) + size_t(y) * copy->BytesPerRow();
            // Width() is one less than the number of pixels: for 10 to 40 it is 30, so 31 pixels
            // or 124 bytes are compared. Padding at the end of a row is left out.
            EXPECT_EQ(0, memcmp(from, to, 4 * size_t(c.expected.Width() + 1))) << "row " << y;
        }
        window->Unlock();
        clip->Unlock();
        clip->Lock();
        clip->Quit();
        // The next case counts on the original being the only image window again.
        ASSERT_TRUE(WaitUntil([] { return ImageWindows().size() == 1; }));
        // The clip may have become the active window, so the original is brought back for the next
        // drag.
        ASSERT_EQ(B_OK, HeadlessDisplay::Activate(window));
    }
}

// #pragma mark - the context menu

TEST_F(BitmapViewTest, TheContextMenuListsEveryCommandWithItsShortcut)
{
    OpenLargeWindow();
    ASSERT_EQ(B_OK, HeadlessDisplay::Click(OnScreen(BPoint(30, 40)), B_SECONDARY_MOUSE_BUTTON));
    BWindow* menuWindow = WaitForMenu();
    ASSERT_NE(nullptr, menuWindow);
    EXPECT_EQ(OnScreen(BPoint(30, 40)), InfoOf(menuWindow).frame.LeftTop());

    // The menu is read straight from the test's thread, so the window stays locked until the last
    // item has been checked.
    window->Lock();
    BPopUpMenu* menu = window->View()->ContextMenu();
    ASSERT_NE(nullptr, menu);
    struct Expected {
        const char* label;  // nullptr: a separator
        uint32 command;
        char shortcut;
    };
    std::string open = std::string("Open") + kEllipsis;
    std::string saveAs = std::string("Save As") + kEllipsis;
    std::string settings = std::string("Translator Settings") + kEllipsis;
    // The order matters beyond this test: others reach items by index, 6 and 7 for the submenus
    // and 9 to 11 for the options. The labels taken with c_str() point into the strings above,
    // which must outlive the table.
    const Expected expected[] = {
        {"About Vistrel", B_ABOUT_REQUESTED, 0},
        {"Picture Information", MSG_PICTURE_INFO, 'I'},
        {nullptr, 0, 0},
        {open.c_str(), MSG_SHOW_OPEN_PANEL, 'O'},
        {saveAs.c_str(), MSG_SAVE_IMAGE, 'S'},
        {nullptr, 0, 0},
        {"Manipulate Image", 0, 0},
        {"Convert Image", 0, 0},
        {nullptr, 0, 0},
        {"No Dithering", MSG_TOGGLE_NO_DITHER, 0},
        {"Slideshow Mode", MSG_TOGGLE_SLIDESHOW, 0},
        {"Ask Translator for 8-bit", MSG_TOGGLE_ASK_8BIT, 0},
        {nullptr, 0, 0},
        {settings.c_str(), MSG_TRANSLATOR_SETTINGS, 0},
        {nullptr, 0, 0},
        {"Close Window", B_QUIT_REQUESTED, 'W'},
        {"Quit Vistrel", B_QUIT_REQUESTED, 'Q'},
    };
    ASSERT_EQ(int32(sizeof(expected) / sizeof(expected[0])), menu->CountItems());
    for (int32 i = 0; i < menu->CountItems(); i++) {
        SCOPED_TRACE(testing::Message() << "item " << i);
        BMenuItem* item = menu->ItemAt(i);
        if (expected[i].label == nullptr) {
            EXPECT_NE(nullptr, dynamic_cast<BSeparatorItem*>(item));
            continue;
        }
        EXPECT_STREQ(expected[i].label, item->Label());
        EXPECT_EQ(expected[i].shortcut, item->Shortcut());
        // A command of 0 marks the two submenu items. Their command and state are not checked
        // here; without add-ons they are disabled.
        if (expected[i].command != 0) {
            EXPECT_EQ(expected[i].command, item->Command());
            EXPECT_TRUE(item->IsEnabled());
        }
    }
    BLooper* looper = nullptr;
    // Close Window and Quit Vistrel send the same command, so only the target tells them apart:
    // the window for item 15, the application for item 16.
    menu->ItemAt(15)->Target(&looper);
    EXPECT_EQ(window, looper);
    menu->ItemAt(16)->Target(&looper);
    EXPECT_EQ(be_app, looper);
    // Unlocked before the key is typed, because the window's thread can do nothing while the test
    // holds its lock.
    window->Unlock();
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1b"));
    EXPECT_TRUE(WaitForMenuClosed());
}

TEST_F(BitmapViewTest, TheMarksFollowTheOptionsAtEveryOpening)
{
    OpenLargeWindow();
    struct Case {
        bool noDithering, slideshow, askFor8Bit;
    };
    // The second case turns every option round, so each mark is seen both appearing and going
    // away.
    const Case cases[] = {{true, false, true}, {false, true, false}};
    BPopUpMenu* first = nullptr;
    for (const Case& c : cases) {
        // The options are changed on the application while the menu is closed. As the same menu
        // object is used again, its marks must be brought up to date at each opening.
        app->noDithering = c.noDithering;
        app->slideshowMode = c.slideshow;
        app->askFor8Bit = c.askFor8Bit;
        ASSERT_EQ(B_OK, HeadlessDisplay::Click(OnScreen(BPoint(30, 40)), B_SECONDARY_MOUSE_BUTTON));
        ASSERT_NE(nullptr, WaitForMenu());
        window->Lock();
        BPopUpMenu* menu = window->View()->ContextMenu();
        if (first == nullptr)
            first = menu;
        EXPECT_EQ(first, menu) << "the menu is built once";
        EXPECT_EQ(c.noDithering, menu->ItemAt(9)->IsMarked());
        EXPECT_EQ(c.slideshow, menu->ItemAt(10)->IsMarked());
        EXPECT_EQ(c.askFor8Bit, menu->ItemAt(11)->IsMarked());
        // Items outside 9 to 11 must carry no mark, whatever the options are.
        for (int32 i = 0; i < menu->CountItems(); i++) {
            if (i < 9 || i > 11) {
                EXPECT_FALSE(menu->ItemAt(i)->IsMarked()) << "item " << i;
            }
        }
        window->Unlock();
        ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1b"));
        ASSERT_TRUE(WaitForMenuClosed());
    }
}

TEST_F(BitmapViewTest, EveryButtonButThePrimaryAloneOpensTheMenu)
{
    OpenLargeWindow();
    BPoint where(60, 70);
    for (uint32 button : {B_SECONDARY_MOUSE_BUTTON, B_TERTIARY_MOUSE_BUTTON}) {
        SCOPED_TRACE(testing::Message() << "buttons " << button);
        // The middle button pans when dragged: it opens the menu once clicked.
        bool opensOnRelease = button == B_TERTIARY_MOUSE_BUTTON;
        // The secondary button is still held while the menu opens and is released only afterwards.
        // The middle button is released first, as nothing opens before that.
        ASSERT_EQ(B_OK, HeadlessDisplay::PressMouse(OnScreen(where), button));
        if (opensOnRelease)
            ASSERT_EQ(B_OK, HeadlessDisplay::ReleaseMouse(OnScreen(where), button));
        BWindow* menu = WaitForMenu();
        ASSERT_NE(nullptr, menu);
        EXPECT_EQ(OnScreen(where), InfoOf(menu).frame.LeftTop());
        if (!opensOnRelease)
            ASSERT_EQ(B_OK, HeadlessDisplay::ReleaseMouse(OnScreen(where), button));
        // Released inside the click-to-open square, the menu stays open.
        snooze(50000);
        EXPECT_NE(nullptr, OpenMenuWindow());
        ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1b"));
        ASSERT_TRUE(WaitForMenuClosed());
        // None of these presses may have been taken for a selection and opened a clip.
        EXPECT_EQ(1u, ImageWindows().size());
    }

    // A press that holds the primary and the secondary button at once.
    BMessage chord(B_MOUSE_DOWN);
    chord.AddPoint("where", where);
    chord.AddInt32("buttons", B_PRIMARY_MOUSE_BUTTON | B_SECONDARY_MOUSE_BUTTON);
    chord.AddInt32("modifiers", 0);
    chord.AddInt32("clicks", 1);
    window->PostMessage(&chord);
    BWindow* menu = WaitForMenu();
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(OnScreen(where), InfoOf(menu).frame.LeftTop());
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1b"));
    ASSERT_TRUE(WaitForMenuClosed());
}

TEST_F(BitmapViewTest, WithoutTheAddOnLibraryBothAddOnMenusAreDisabled)
{
    OpenLargeWindow();
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey(" "));
    ASSERT_NE(nullptr, WaitForMenu());
    window->Lock();
    BPopUpMenu* menu = window->View()->ContextMenu();
    // These are Manipulate Image and Convert Image. Each keeps its submenu, which is empty, and
    // both the submenu and the item that leads to it are disabled.
    for (int32 index : {6, 7}) {
        BMenu* submenu = menu->ItemAt(index)->Submenu();
        ASSERT_NE(nullptr, submenu);
        EXPECT_FALSE(submenu->IsEnabled());
        EXPECT_EQ(0, submenu->CountItems());
        EXPECT_FALSE(menu->ItemAt(index)->IsEnabled());
    }
    window->Unlock();
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1b"));
    ASSERT_TRUE(WaitForMenuClosed());
}

TEST_F(BitmapViewTest, ChoosingAnItemSendsItsCommand)
{
    OpenLargeWindow();
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey(" "));
    ASSERT_NE(nullptr, WaitForMenu());
    // The menu was opened with a key and has nothing selected. The first down arrow reaches About
    // Vistrel, the second Picture Information, and Enter chooses it.
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1f"));
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1f"));
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\n"));
    ASSERT_TRUE(WaitForMenuClosed());
    BAlert* alert = WaitForAlert();
    ASSERT_NE(nullptr, alert);
    // Compares only the first 19 characters, the length of the heading, because details of the
    // picture may follow it.
    EXPECT_EQ(0, strncmp("Picture Information", alert->Text(), 19));
}
