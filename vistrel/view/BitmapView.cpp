#include "BitmapView.h"

#include <algorithm>

#include "Application.h"
#include "Bitmap.h"
#include "ImageManip.h"
#include "InterfaceDefs.h"
#include "KeyBindings.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MessageQueue.h"
#include "MyApplication.h"
#include "MyWindow.h"
#include "OS.h"
#include "PopUpMenu.h"
#include "Region.h"
#include "ScrollBar.h"
#include "Window.h"

namespace {

// #pragma mark - the context menu

enum class MenuEntryKind { Item, Separator, ManipulateMenu, ConvertMenu };
enum class MenuMark { None, NoDithering, Slideshow, AskFor8Bit };

struct MenuEntry {
    MenuEntryKind kind;
    const char* label;
    uint32 command;
    CommandTarget target;
    MenuMark mark;
};

#define ELLIPSIS "\xE2\x80\xA6"

const MenuEntry kMenu[] = {
    {MenuEntryKind::Item, "About Vistrel", B_ABOUT_REQUESTED, CommandTarget::Application, MenuMark::None},
    {MenuEntryKind::Item, "Picture Information", MSG_PICTURE_INFO, CommandTarget::Window, MenuMark::None},
    {MenuEntryKind::Separator, nullptr, 0, CommandTarget::Window, MenuMark::None},
    {MenuEntryKind::Item, "Open" ELLIPSIS, MSG_SHOW_OPEN_PANEL, CommandTarget::Application, MenuMark::None},
    {MenuEntryKind::Item, "Save As" ELLIPSIS, MSG_SAVE_IMAGE, CommandTarget::Window, MenuMark::None},
    {MenuEntryKind::Separator, nullptr, 0, CommandTarget::Window, MenuMark::None},
    {MenuEntryKind::ManipulateMenu, "Manipulate Image", MSG_MANIPULATE_IMAGE, CommandTarget::Window, MenuMark::None},
    {MenuEntryKind::ConvertMenu, "Convert Image", MSG_CONVERT_IMAGE, CommandTarget::Window, MenuMark::None},
    {MenuEntryKind::Separator, nullptr, 0, CommandTarget::Window, MenuMark::None},
    {MenuEntryKind::Item, "No Dithering", MSG_TOGGLE_NO_DITHER, CommandTarget::Application, MenuMark::NoDithering},
    {MenuEntryKind::Item, "Slideshow Mode", MSG_TOGGLE_SLIDESHOW, CommandTarget::Application, MenuMark::Slideshow},
    {MenuEntryKind::Item, "Ask Translator for 8-bit", MSG_TOGGLE_ASK_8BIT, CommandTarget::Application,
     MenuMark::AskFor8Bit},
    {MenuEntryKind::Separator, nullptr, 0, CommandTarget::Window, MenuMark::None},
    {MenuEntryKind::Item, "Translator Settings" ELLIPSIS, MSG_TRANSLATOR_SETTINGS, CommandTarget::Application,
     MenuMark::None},
    {MenuEntryKind::Separator, nullptr, 0, CommandTarget::Window, MenuMark::None},
    {MenuEntryKind::Item, "Close Window", B_QUIT_REQUESTED, CommandTarget::Window, MenuMark::None},
    {MenuEntryKind::Item, "Quit Vistrel", B_QUIT_REQUESTED, CommandTarget::Application, MenuMark::None},
};

// The square around the menu's point inside which releasing the button leaves the
// menu open.
const float kClickToOpenRadius = 5;

const bigtime_t kSelectionPollInterval = 30000;

typedef status_t (*AddonListCall)(BitmapAccessor*, BMessage*, image_addon_id**, int32*);

}  // namespace

// #pragma mark - construction and drawing

BitmapView::BitmapView(BBitmap* bitmap)
    : BView(bitmap->Bounds(), "", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS),
      bitmap(nullptr),
      bitmapWidth(0),
      bitmapHeight(0),
      arriving(false),
      arrivedArea(0, 0, -1, -1),
      window(nullptr),
      hScrollBar(nullptr),
      vScrollBar(nullptr),
      menu(nullptr),
      noDitherItem(nullptr),
      askItem(nullptr),
      slideshowItem(nullptr)
{
    SetViewColor(B_TRANSPARENT_32_BIT);
    ChangeBitmap(bitmap);
}

BitmapView::~BitmapView()
{
    delete menu;
}

void BitmapView::AttachedToWindow()
{
    window = dynamic_cast<MyWindow*>(Window());
    hScrollBar = ScrollBar(B_HORIZONTAL);
    vScrollBar = ScrollBar(B_VERTICAL);
    MakeFocus(true);
    BView::AttachedToWindow();
}

void BitmapView::Draw(BRect updateRect)
{
    if (!arriving) {
        DrawBitmap(bitmap, updateRect, updateRect);
        return;
    }
    BRect arrived = updateRect & arrivedArea;
    if (arrived.IsValid())
        DrawBitmap(bitmap, arrived, arrived);
    DrawNotArrived(updateRect);
}

void BitmapView::DrawNotArrived(BRect updateRect)
{
    BRegion rest(updateRect);
    if (arrivedArea.IsValid())
        rest.Exclude(arrivedArea);
    if (rest.CountRects() == 0)
        return;
    SetHighColor(0, 0, 0);
    for (int32 i = 0; i < rest.CountRects(); i++)
        FillRect(rest.RectAt(i));
}

void BitmapView::StartArriving()
{
    arriving = true;
    arrivedArea = BRect(0, 0, -1, -1);
}

void BitmapView::Arrived(BRect rect)
{
    if (!arriving || !rect.IsValid())
        return;
    arrivedArea = arrivedArea.IsValid() ? (arrivedArea | rect) : rect;
}

void BitmapView::FinishArriving()
{
    if (!arriving)
        return;
    arriving = false;
    // What never arrived now shows as the bitmap holds it.
    if (!arrivedArea.Contains(Bounds()))
        Invalidate();
}

void BitmapView::ChangeBitmap(BBitmap* newBitmap)
{
    if (newBitmap == bitmap)
        return;
    bitmap = newBitmap;
    BRect bounds = bitmap->Bounds();
    bitmapWidth = bounds.right - bounds.left;
    bitmapHeight = bounds.bottom - bounds.top;
    Invalidate();
}

void BitmapView::FrameResized(float width, float height)
{
    if (hScrollBar == nullptr || vScrollBar == nullptr)
        return;
    // A picture one pixel wide or tall is all visible at once.
    hScrollBar->SetProportion(bitmapWidth > 0 ? width / bitmapWidth : 1);
    vScrollBar->SetProportion(bitmapHeight > 0 ? height / bitmapHeight : 1);
    hScrollBar->SetRange(0, std::max(0.0f, bitmapWidth - width));
    vScrollBar->SetRange(0, std::max(0.0f, bitmapHeight - height));
    hScrollBar->SetSteps(8, width);
    vScrollBar->SetSteps(8, height);
}

// #pragma mark - keys

void BitmapView::KeyDown(const char* bytes, int32 numBytes)
{
    const KeyBinding* binding = numBytes > 0 ? FindViewKey(bytes[0]) : nullptr;
    if (binding != nullptr && binding->command == KEY_CONTEXT_MENU) {
        MouseDown(Bounds().LeftTop());
        return;
    }
    if (binding != nullptr && binding->command == B_QUIT_REQUESTED) {
        Window()->PostMessage(B_QUIT_REQUESTED);
        return;
    }
    DropQueuedKeyDowns();
    if (binding != nullptr && binding->command == KEY_SCROLL)
        ScrollWithKey(bytes[0]);
    else
        BView::KeyDown(bytes, numBytes);
}

void BitmapView::DropQueuedKeyDowns()
{
    BMessageQueue* queue = Window()->MessageQueue();
    while (BMessage* queued = queue->FindMessage(B_KEY_DOWN, 0)) {
        queue->RemoveMessage(queued);
        delete queued;
    }
}

void BitmapView::ScrollWithKey(char key)
{
    if (hScrollBar == nullptr || vScrollBar == nullptr)
        return;
    float hSmall, hLarge, vSmall, vLarge;
    hScrollBar->GetSteps(&hSmall, &hLarge);
    vScrollBar->GetSteps(&vSmall, &vLarge);

    int32 modifiers = 0;
    BMessage* message = Window()->CurrentMessage();
    bool shift =
        message != nullptr && message->FindInt32("modifiers", &modifiers) == B_OK && (modifiers & B_SHIFT_KEY) != 0;
    float hStep = shift ? hLarge : hSmall;
    float vStep = shift ? vLarge : vSmall;

    BRect visible = Bounds();
    BRect picture = bitmap->Bounds();
    // Never past the picture's edge, nor backwards when the view is larger.
    auto amount = [](float step, float remaining) { return std::max(0.0f, std::min(step, remaining)); };
    switch (key) {
        case B_LEFT_ARROW:
            ScrollBy(-amount(hStep, visible.left - picture.left), 0);
            break;
        case B_RIGHT_ARROW:
            ScrollBy(amount(hStep, picture.right - visible.right), 0);
            break;
        case B_UP_ARROW:
            ScrollBy(0, -amount(vStep, visible.top - picture.top));
            break;
        case B_DOWN_ARROW:
            ScrollBy(0, amount(vStep, picture.bottom - visible.bottom));
            break;
    }
}

// #pragma mark - pointer

void BitmapView::MouseDown(BPoint where)
{
    int32 buttons = 0;
    BMessage* message = Window()->CurrentMessage();
    if (message != nullptr)
        message->FindInt32("buttons", &buttons);
    if (buttons == B_PRIMARY_MOUSE_BUTTON)
        TrackSelection(where);
    else
        OpenContextMenu(where);
}

void BitmapView::TrackSelection(BPoint start)
{
    BeginRectTracking(BRect(start, start), B_TRACK_RECT_CORNER);
    BPoint point = start;
    uint32 buttons = B_PRIMARY_MOUSE_BUTTON;
    while (buttons == B_PRIMARY_MOUSE_BUTTON) {
        snooze(kSelectionPollInterval);
        buttons = 0;
        GetMouse(&point, &buttons, true);
    }
    EndRectTracking();

    BRect selection(std::min(start.x, point.x), std::min(start.y, point.y), std::max(start.x, point.x),
                    std::max(start.y, point.y));
    selection = selection & Bounds();
    bool moreThanAPoint = selection.left != selection.right || selection.top != selection.bottom;
    if (moreThanAPoint && buttons == 0) {
        BMessage clip(MSG_TAKE_CLIP);
        clip.AddRect("rect", selection);
        Window()->PostMessage(&clip);
    }
}

void BitmapView::OpenContextMenu(BPoint where)
{
    if (menu == nullptr)
        BuildMenu();
    RefreshMarks();
    BPoint screenPoint = ConvertToScreen(where);
    BRect clickToOpen(screenPoint.x - kClickToOpenRadius, screenPoint.y - kClickToOpenRadius,
                      screenPoint.x + kClickToOpenRadius, screenPoint.y + kClickToOpenRadius);
    menu->Go(screenPoint, true, true, clickToOpen, true);
}

void BitmapView::RefreshMarks()
{
    MyApplication* app = MyApplication::Instance();
    if (app == nullptr)
        return;
    noDitherItem->SetMarked(app->noDithering);
    askItem->SetMarked(app->askFor8Bit);
    slideshowItem->SetMarked(app->slideshowMode);
}

void BitmapView::BuildMenu()
{
    menu = new BPopUpMenu("", false, false, B_ITEMS_IN_COLUMN);

    BBitmap* picture = window != nullptr ? window->RealBitmap() : bitmap;
    BitmapAccessor* accessor = Image_CreateBBitmapAccessor(picture, nullptr);
    if (accessor != nullptr)
        accessor->SetOwnsBitmap(false);

    for (const MenuEntry& entry : kMenu) {
        switch (entry.kind) {
            case MenuEntryKind::Separator:
                menu->AddSeparatorItem();
                break;
            case MenuEntryKind::ManipulateMenu:
            case MenuEntryKind::ConvertMenu:
                menu->AddItem(new BMenuItem(BuildAddonMenu(entry.label, entry.command, accessor)));
                break;
            case MenuEntryKind::Item: {
                BMenuItem* item = new BMenuItem(entry.label, new BMessage(entry.command),
                                                MenuShortcutFor(entry.command, entry.target), 0);
                if (entry.target == CommandTarget::Application)
                    item->SetTarget(be_app);
                else
                    item->SetTarget(Window());
                menu->AddItem(item);
                if (entry.mark == MenuMark::NoDithering)
                    noDitherItem = item;
                else if (entry.mark == MenuMark::Slideshow)
                    slideshowItem = item;
                else if (entry.mark == MenuMark::AskFor8Bit)
                    askItem = item;
                break;
            }
        }
    }
    delete accessor;
}

BMenu* BitmapView::BuildAddonMenu(const char* label, uint32 command, BitmapAccessor* accessor)
{
    BMenu* addonMenu = new BMenu(label, B_ITEMS_IN_COLUMN);
    AddonListCall list = command == MSG_MANIPULATE_IMAGE ? Image_GetManipulators : Image_GetConverters;
    image_addon_id* ids = nullptr;
    int32 count = 0;
    if (list(accessor, nullptr, &ids, &count) == B_OK) {
        for (int32 i = 0; ids != nullptr && i < count; i++) {
            const char* name = nullptr;
            if (Image_GetAddonInfo(ids[i], &name, nullptr, nullptr, nullptr) != B_OK || name == nullptr)
                continue;
            BMessage* message = new BMessage(command);
            message->AddInt32("addon_id", ids[i]);
            BMenuItem* item = new BMenuItem(name, message);
            item->SetTarget(Window());
            addonMenu->AddItem(item);
        }
        delete[] ids;
    } else {
        count = 0;
    }
    if (count <= 0)
        addonMenu->SetEnabled(false);
    return addonMenu;
}
