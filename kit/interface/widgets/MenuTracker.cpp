/*
 * Runs an open menu as a message loop over a stack of levels, fLevels, with the root at index 0
 * and the deepest submenu last. Open puts up the root, Post queues input from other threads, and
 * Run takes it out and hands it to Handle, which sorts it into moves, presses, releases and keys.
 * These end the loop by setting fDone, with fChosen set if an item was picked. Run closes the
 * levels before it returns, and the caller passes the result to Deliver.
 */
#include "MenuTracker.h"

#include <cctype>
#include <chrono>

#include "DisplayServer.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "MenuMetrics.h"
#include "MenuWindow.h"
#include "Message.h"
#include "Screen.h"

namespace kit {

namespace {

const bigtime_t kPollInterval = 50000;
// A release that never reached the menu (it came before the menu's window was on
// the screen) is taken from the pointer once this long has passed without input.
const bigtime_t kLostReleaseDelay = 150000;
// How long the pointer may rest on another item, on its way to an open submenu,
// before that item takes over.
const bigtime_t kSubmenuGrace = 500000;

}  // namespace

MenuTracker::MenuTracker(BMenu* root, const MenuTrackOptions& options) : fRoot(root), fOptions(options) {}

MenuTracker::~MenuTracker()
{
    CloseLevelsFrom(0);
}

// --- opening and closing -------------------------------------------------------

bool MenuTracker::Open()
{
    if (!fRoot->IsEnabled() || fRoot->fTracker != nullptr)
        return false;
    uint32 buttons = 0;
    // Storing the pointer now lets Moved ignore reports from the same spot once the window appears
    // under it.
    DisplayServer::Default().CallQueryPointer(&fPointer, &buttons);
    // A press that an earlier menu took (one that closed it, say) did not open this one.
    fEarlierPress = buttons != 0 && DisplayServer::Default().PressBeganOnPopup();
    fOpenedWithButton = buttons != 0 && !fEarlierPress;
    if (!fOpenedWithButton && !fOptions.openAnyway)
        return false;
    fFirstRelease = fOpenedWithButton;
    fLastEvent = system_time();
    OpenLevel(fRoot, fOptions.where, nullptr);
    std::lock_guard<std::mutex> lock(fStateLock);
    // Set here and not in Run, so that a Cancel that comes between the two waits for Run to
    // finish.
    fRunning = true;
    return true;
}

// Places the menu at `where`, kept on the screen; a submenu that does not fit to
// the right of its parent (`besides`) opens to its left.
void MenuTracker::OpenLevel(BMenu* menu, BPoint where, const BRect* besides)
{
    menu->LayoutItems();
    BRect frame = menu->LaidOutFrame().OffsetToCopy(where);
    BRect screen = BScreen().Frame();
    // A submenu flips to the other side: with the parent's left at 300 and a width of 150 it spans
    // 149 to 299. A root menu is only pushed back onto the screen.
    if (frame.right > screen.right) {
        if (besides)
            frame.OffsetTo(besides->left - frame.Width() - 1, frame.top);
        else
            frame.OffsetBy(screen.right - frame.right, 0);
    }
    if (frame.bottom > screen.bottom)
        frame.OffsetBy(0, screen.bottom - frame.bottom);
    // Left and top are corrected last, so a menu larger than the screen keeps its top-left corner
    // visible. On a screen from 0 to 767, a menu from 100 to 1000 first moves up to -133, then
    // down to 0.
    if (frame.left < screen.left)
        frame.OffsetBy(screen.left - frame.left, 0);
    if (frame.top < screen.top)
        frame.OffsetBy(0, screen.top - frame.top);

    // Clears what an earlier opening may have left highlighted, before the window is shown.
    for (int32 i = 0; i < menu->CountItems(); i++)
        menu->ItemAt(i)->fSelected = false;
    menu->fHighlighted = -1;
    menu->fTracker = this;
    MenuWindow* window = new MenuWindow(this, menu, frame);
    window->Lock();
    menu->MoveTo(0, 0);
    menu->ResizeTo(frame.Width(), frame.Height());
    window->AddChild(menu);
    window->Show();
    window->Unlock();
    fLevels.push_back({menu, window, BMessenger(window), frame});
}

void MenuTracker::OpenSubmenu(int32 level, int32 index)
{
    BMenuItem* item = fLevels[level].menu->ItemAt(index);
    if (!item || !item->Submenu() || !item->IsEnabled())
        return;
    BRect parent = fLevels[level].frame;
    BRect itemFrame = item->Frame().OffsetByCopy(parent.left, parent.top);
    // Moves up by the outline and inset, 1 + 2 = 3, so that the submenu's first item lines up with
    // its parent item: an item at 100 puts the submenu's top at 97.
    BPoint where(parent.right + 1, itemFrame.top - menu::kBorder - menu::kVerticalInset);
    OpenLevel(item->Submenu(), where, &parent);
}

void MenuTracker::CloseLevelsFrom(int32 level)
{
    // Closes the deepest level first; with three levels open, a `level` of 1 leaves just the root.
    while ((int32)fLevels.size() > level && !fLevels.empty()) {
        Level closing = fLevels.back();
        fLevels.pop_back();
        // The lock fails if the window is already gone, and then only the menu's state is reset.
        // ReleaseMenu comes before Quit because the menu outlives its window and is still used
        // below.
        if (closing.messenger.LockTarget()) {
            closing.window->ReleaseMenu();
            closing.window->Quit();
        }
        closing.menu->fTracker = nullptr;
        closing.menu->fHighlighted = -1;
        for (int32 i = 0; i < closing.menu->CountItems(); i++)
            closing.menu->ItemAt(i)->fSelected = false;
    }
}

void MenuTracker::Finish()
{
    // The windows go before the signal, so a caller waiting in Cancel finds them closed.
    CloseLevelsFrom(0);
    std::lock_guard<std::mutex> lock(fStateLock);
    fRunning = false;
    fFinished = true;
    fFinishedSignal.notify_all();
}

void MenuTracker::Cancel()
{
    // The flag is set before the message is posted, so that Run sees it as soon as it wakes. On
    // the tracking thread itself the wait below would never end, as only that thread can call
    // Finish.
    fCancelled = true;
    Post(new BMessage(kCancel));
    if (find_thread(nullptr) == fTrackingThread) {
        fDone = true;
        return;
    }
    std::unique_lock<std::mutex> lock(fStateLock);
    fFinishedSignal.wait(lock, [this] { return !fRunning; });
}

// --- the loop ------------------------------------------------------------------

void MenuTracker::Post(BMessage* message)
{
    {
        std::lock_guard<std::mutex> lock(fQueueLock);
        // The queue takes ownership of the message.
        fQueue.emplace_back(message);
    }
    fQueued.notify_one();
}

std::unique_ptr<BMessage> MenuTracker::NextMessage(bigtime_t timeout)
{
    std::unique_lock<std::mutex> lock(fQueueLock);
    // The condition also covers a message queued before the wait began. A timeout with nothing
    // queued returns null, which Run uses as its clock tick.
    fQueued.wait_for(lock, std::chrono::microseconds(timeout), [this] { return !fQueue.empty(); });
    if (fQueue.empty())
        return nullptr;
    std::unique_ptr<BMessage> message = std::move(fQueue.front());
    fQueue.pop_front();
    return message;
}

BMenuItem* MenuTracker::Run()
{
    fTrackingThread = find_thread(nullptr);
    while (!fDone && !fCancelled && !fLevels.empty()) {
        std::unique_ptr<BMessage> message = NextMessage(kPollInterval);
        if (fCancelled)
            break;
        if (message) {
            Handle(message.get());
        } else {
            // These checks run only after a full poll interval, 50 ms, without a message, so a
            // deadline may be noticed a little late.
            ExpireSubmenuGrace();
            CatchLostRelease();
        }
    }
    // Cancelling wins over a choice already made.
    if (fCancelled)
        fChosen = nullptr;
    Finish();
    return fChosen;
}

void MenuTracker::Deliver(BMenuItem* item)
{
    if (!item)
        return;
    // Kept apart from Run so that the caller can pick the thread. The mark goes to the menu that
    // holds the item, which may be a submenu.
    item->Menu()->MarkChosen(item);
    if (fOptions.deliversMessage)
        item->Invoke();
}

void MenuTracker::CatchLostRelease()
{
    // Applies only while the release of the opening press is still awaited and input has been
    // quiet for 150 ms.
    if (!fOpenedWithButton || !fFirstRelease || system_time() - fLastEvent < kLostReleaseDelay)
        return;
    BPoint pointer;
    uint32 buttons = 0;
    DisplayServer::Default().GetPointer(&pointer, &buttons);
    if (buttons == 0)
        Release(pointer);
}

void MenuTracker::Handle(BMessage* message)
{
    BPoint screen;
    message->FindPoint("screen_where", &screen);
    uint32 buttons = (uint32)message->FindInt32("buttons");
    switch (message->what) {
        case B_MOUSE_MOVED:
            fLastEvent = system_time();
            // A move with no button down shows that the awaited release was missed, so it is
            // handled as that release.
            if (fOpenedWithButton && fFirstRelease && buttons == 0)
                Release(screen);
            else
                Moved(screen);
            break;
        case B_MOUSE_DOWN:
            fLastEvent = system_time();
            Press(screen);
            break;
        case B_MOUSE_UP:
            fLastEvent = system_time();
            if (buttons == 0)
                Release(screen);
            break;
        case B_KEY_DOWN: {
            const char* bytes = message->FindString("bytes");
            Key(bytes ? bytes : "", (uint32)message->FindInt32("modifiers"));
            break;
        }
        case kWindowGone:
        case kCancel:
            fDone = true;
            break;
    }
}

// --- the pointer ----------------------------------------------------------------

MenuTracker::Hit MenuTracker::HitTest(BPoint screen) const
{
    Hit hit;
    // Searches from the deepest level, so a submenu wins where it overlaps its parent. A level of
    // -1 means the point is outside every menu.
    for (int32 level = (int32)fLevels.size() - 1; level >= 0; level--) {
        const Level& each = fLevels[level];
        if (!each.frame.Contains(screen))
            continue;
        hit.level = level;
        hit.index = each.menu->ItemIndexAt(screen - each.frame.LeftTop());
        return hit;
    }
    return hit;
}

void MenuTracker::Highlight(int32 level, int32 index)
{
    Level& each = fLevels[level];
    if (each.menu->HighlightedIndex() == index)
        return;
    // The highlight is drawn in the menu's window, so that window is locked first; if it is gone,
    // nothing is done.
    if (each.messenger.LockTarget()) {
        each.menu->SetHighlighted(index);
        each.window->Unlock();
    }
}

// The toolkit also reports the pointer where it has not moved (a window opening
// under it), and those reports highlight nothing.
void MenuTracker::Moved(BPoint screen)
{
    if (screen == fPointer)
        return;
    BPoint from = fPointer;
    fPointer = screen;
    Track(screen, from, true);
}

// `patient` lets a submenu stay open while the pointer crosses another item toward it.
void MenuTracker::Track(BPoint screen, BPoint from, bool patient)
{
    // Each call drops the old deadline, and a move that still heads for the submenu sets a new
    // one.
    fGraceEnd = 0;
    Hit hit = HitTest(screen);
    if (hit.level < 0) {
        // Away from every menu: the deepest one shows nothing highlighted.
        Highlight((int32)fLevels.size() - 1, -1);
        return;
    }
    BMenu* menu = fLevels[hit.level].menu;
    int32 index = menu->IsItemSelectable(hit.index) ? hit.index : -1;
    BMenuItem* item = menu->ItemAt(index);
    bool submenuOpen = (int32)fLevels.size() > hit.level + 1;
    // The open submenu belongs to another item than the one under the pointer.
    if (submenuOpen && (!item || item->Submenu() != fLevels[hit.level + 1].menu)) {
        // A border, a separator or a disabled item on the way leaves the submenu open.
        if (!item)
            return;
        if (patient && HeadsForSubmenu(hit.level, from, screen)) {
            fGraceEnd = system_time() + kSubmenuGrace;
            return;
        }
        CloseLevelsFrom(hit.level + 1);
    }
    Highlight(hit.level, index);
    if (item && item->Submenu() && (int32)fLevels.size() == hit.level + 1)
        OpenSubmenu(hit.level, index);
}

// Whether a move from `from` to `to` on a level goes toward the submenu open beside
// it: `to` lies in the triangle between `from` and the submenu's near edge.
bool MenuTracker::HeadsForSubmenu(int32 level, BPoint from, BPoint to) const
{
    const BRect& submenu = fLevels[level + 1].frame;
    float edge;
    // The near edge is the side facing `from`. A start within the submenu's horizontal span has no
    // such side and counts as not heading there.
    if (from.x < submenu.left)
        edge = submenu.left;
    else if (from.x > submenu.right)
        edge = submenu.right;
    else
        return false;
    // The point is inside if the cross products for the three sides do not differ in sign; zero,
    // on a side, counts as inside. From (100, 50) to a submenu with left 200, top 40 and bottom
    // 140, a move to (120, 60) gives 1200, 8000 and 800, so it is inside. A move to (120, 90)
    // gives 4200, 8000 and -2200, so it is not.
    BPoint corners[3] = {from, BPoint(edge, submenu.top), BPoint(edge, submenu.bottom)};
    bool negative = false, positive = false;
    for (int32 i = 0; i < 3; i++) {
        BPoint a = corners[i], b = corners[(i + 1) % 3];
        float cross = (b.x - a.x) * (to.y - a.y) - (b.y - a.y) * (to.x - a.x);
        negative |= cross < 0;
        positive |= cross > 0;
    }
    return !(negative && positive);
}

void MenuTracker::ExpireSubmenuGrace()
{
    if (fGraceEnd == 0 || system_time() < fGraceEnd)
        return;
    // With `patient` false, the item under the resting pointer takes over and the other submenu
    // closes.
    Track(fPointer, fPointer, false);
}

void MenuTracker::Press(BPoint screen)
{
    fFirstRelease = false;
    fEarlierPress = false;
    fPointer = screen;
    if (HitTest(screen).level < 0) {
        fDone = true;
        return;
    }
    // A press only highlights the item or opens its submenu; choosing waits for the release.
    Track(screen, screen, false);
}

void MenuTracker::Release(BPoint screen)
{
    // This release ends a press made on an earlier menu, so it is used up here without effect.
    if (fEarlierPress) {
        fEarlierPress = false;
        return;
    }
    bool first = fFirstRelease;
    fFirstRelease = false;
    // The release that ends the click which opened the menu leaves it open, even
    // over an item.
    if (first && fOptions.hasClickToOpen && fOptions.clickToOpen.Contains(screen))
        return;
    fPointer = screen;
    Hit hit = HitTest(screen);
    if (hit.level >= 0) {
        // Track closes only levels deeper than the one hit, so hit.level is still valid
        // afterwards.
        Track(screen, screen, false);
        BMenu* menu = fLevels[hit.level].menu;
        BMenuItem* item = menu->IsItemSelectable(hit.index) ? menu->ItemAt(hit.index) : nullptr;
        if (item && !item->Submenu())
            Choose(item);
        return;
    }
    // A later release outside the menus is ignored, since Press has already dealt with clicks
    // there.
    if (first)
        fDone = true;
}

// --- the keyboard ------------------------------------------------------------------

void MenuTracker::EnterSubmenu()
{
    int32 level = (int32)fLevels.size() - 1;
    BMenu* menu = fLevels[level].menu;
    int32 index = menu->HighlightedIndex();
    BMenuItem* item = menu->ItemAt(index);
    if (!item || !item->Submenu() || !item->IsEnabled())
        return;
    // The submenu may open under the resting pointer; where it rests is no choice.
    DisplayServer::Default().CallQueryPointer(&fPointer, nullptr);
    OpenSubmenu(level, index);
    // OpenSubmenu may have opened nothing, so the level is checked before its first selectable
    // item is highlighted.
    if ((int32)fLevels.size() > level + 1)
        Highlight(level + 1, fLevels[level + 1].menu->NextSelectable(-1, 1));
}

void MenuTracker::Key(const char* bytes, uint32 modifiers)
{
    // Once a key is used, the release of the opening button no longer counts as the first, and a
    // pending submenu takeover is dropped.
    fFirstRelease = false;
    fGraceEnd = 0;
    fLastEvent = system_time();
    int32 level = (int32)fLevels.size() - 1;
    BMenu* menu = fLevels[level].menu;
    int32 current = menu->HighlightedIndex();
    switch (bytes[0]) {
        case B_DOWN_ARROW:
            Highlight(level, menu->NextSelectable(current, 1));
            return;
        case B_UP_ARROW:
            Highlight(level, menu->NextSelectable(current, -1));
            return;
        case B_RIGHT_ARROW:
            EnterSubmenu();
            return;
        case B_LEFT_ARROW:
            // The root stays open on a left arrow; only submenus close.
            if (level > 0)
                CloseLevelsFrom(level);
            return;
        case B_ESCAPE:
            fDone = true;
            return;
        case B_ENTER:
        case B_SPACE: {
            BMenuItem* item = menu->IsItemSelectable(current) ? menu->ItemAt(current) : nullptr;
            if (item && item->Submenu())
                EnterSubmenu();
            else if (item)
                Choose(item);
            return;
        }
    }
    if (!(modifiers & B_COMMAND_KEY) || !bytes[0])
        return;
    // Looks through the deepest open menu only, ignoring case, so 's' matches a shortcut of 'S'.
    for (int32 i = 0; i < menu->CountItems(); i++) {
        BMenuItem* item = menu->ItemAt(i);
        char shortcut = item->Shortcut();
        if (shortcut && std::tolower((unsigned char)shortcut) == std::tolower((unsigned char)bytes[0])
            && menu->IsItemSelectable(i) && !item->Submenu()) {
            Choose(item);
            return;
        }
    }
}

void MenuTracker::Choose(BMenuItem* item)
{
    // Only records the choice; Run leaves its loop on fDone and closes the windows.
    fChosen = item;
    fDone = true;
}

}  // namespace kit
