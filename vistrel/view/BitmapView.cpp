/*
 * Shows a bitmap at a chosen zoom level and turns keys, wheel and mouse into zooming, scrolling,
 * clipping and menu commands. Geometry goes through a ZoomMapping made from the picture's size,
 * zoomIndex and the present bounds, so that drawing, scroll ranges and pointer positions agree.
 * While a picture arrives, StartArriving, Arrived and FinishArriving track the area that may be
 * drawn, and Draw paints the remainder black. Zooming and panning scroll through ScrollToClamped.
 * Commands that the view does not carry out itself are posted to the window or the application.
 */
#include "BitmapView.h"

#include <algorithm>
#include <cmath>

#include "Application.h"
#include "Bitmap.h"
#include "ImageManip.h"
#include "InterfaceDefs.h"
#include "KeyBindings.h"
#include "Menu.h"
#include "MenuItem.h"
#include "MouseButtons.h"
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
// Tells BuildMenu which items to remember for RefreshMarks. That method uses the three remembered
// items unchecked, so kMenu must hold an entry for each mark other than None.
enum class MenuMark { None, NoDithering, Slideshow, AskFor8Bit };

struct MenuEntry {
    MenuEntryKind kind;
    const char* label;
    uint32 command;
    CommandTarget target;
    MenuMark mark;
};

// A macro rather than a constant, because the compiler has to join it to the string literal before
// it.
#define ELLIPSIS "\xE2\x80\xA6"

// Entries appear in the menu in this order. B_QUIT_REQUESTED occurs twice, closing the window or
// quitting the application, so a command identifies an entry only together with its target.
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

// Both intervals are in microseconds: a selection is polled every 30 ms, a pan every 10 ms for
// smoother movement.
const bigtime_t kSelectionPollInterval = 30000;
const bigtime_t kPanPollInterval = 10000;
// How far the middle button must move, in pixels, before it pans instead of clicking.
const float kPanThreshold = 3;

const rgb_color kSurround = {222, 222, 222, 255};
const rgb_color kFullScreenSurround = {0, 0, 0, 255};

// The signature that Image_GetManipulators and Image_GetConverters share, so that BuildAddonMenu
// can choose between them.
typedef status_t (*AddonListCall)(BitmapAccessor*, BMessage*, image_addon_id**, int32*);

}  // namespace

// #pragma mark - construction and drawing

BitmapView::BitmapView(BBitmap* bitmap)
    : BView(bitmap->Bounds(), "", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS),
      bitmap(nullptr),
      pictureWidth(1),
      pictureHeight(1),
      zoomIndex(zoom::OneToOneIndex()),
      fullScreen(false),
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
    // With a transparent view colour the background is not erased before Draw, which avoids
    // flicker but obliges Draw to paint the whole update area, surround included.
    SetViewColor(B_TRANSPARENT_32_BIT);
    // The member bitmap is still nullptr here, so ChangeBitmap does not return early and sets the
    // picture's size.
    ChangeBitmap(bitmap);
}

BitmapView::~BitmapView()
{
    // The bitmap is not deleted: the view only borrows it.
    delete menu;
}

void BitmapView::AttachedToWindow()
{
    // The cast gives nullptr in a window of another class, which is why SetZoom and BuildMenu test
    // window before using it.
    window = dynamic_cast<MyWindow*>(Window());
    hScrollBar = ScrollBar(B_HORIZONTAL);
    vScrollBar = ScrollBar(B_VERTICAL);
    MakeFocus(true);
    BView::AttachedToWindow();
}

void BitmapView::Draw(BRect updateRect)
{
    ZoomMapping mapping = Mapping();
    BRect picture = mapping.PictureFrame();
    FillAround(updateRect, picture);
    BRect shown = updateRect & picture;
    if (!shown.IsValid())
        return;
    if (!arriving) {
        DrawPicture(mapping, shown);
        return;
    }
    // A right edge left of the left edge makes an invalid rectangle, which stands for "nothing"
    // here and in arrivedArea.
    BRect arrived(0, 0, -1, -1);
    if (arrivedArea.IsValid())
        arrived = mapping.ViewPixelsOver(arrivedArea) & shown;
    if (arrived.IsValid())
        DrawPicture(mapping, arrived);
    DrawNotArrived(shown, arrived);
}

// One to one, the part is copied straight; zoomed, the whole picture is drawn onto
// its zoomed frame clipped to the part, so that every part lines up with the others.
void BitmapView::DrawPicture(const ZoomMapping& mapping, BRect rect)
{
    // The source part is the view part moved back by the picture's origin. For a bitmap starting
    // at 0 with its origin at x = 40, view column 50 is copied from bitmap column 10.
    BPoint origin = mapping.Origin();
    BRect bounds = bitmap->Bounds();
    if (zoom::LevelAt(zoomIndex).IsOneToOne()) {
        DrawBitmap(bitmap, rect.OffsetByCopy(bounds.left - origin.x, bounds.top - origin.y), rect);
        return;
    }
    BRegion clip(rect);
    ConstrainClippingRegion(&clip);
    DrawBitmap(bitmap, bounds, mapping.PictureFrame());
    // The clipping must be lifted again, or later drawing in this view would stay confined to this
    // part.
    ConstrainClippingRegion(nullptr);
}

void BitmapView::FillAround(BRect updateRect, BRect picture)
{
    // Only the area outside the picture is filled, so the picture is not painted over and does not
    // flash on a redraw.
    BRegion rest(updateRect);
    rest.Exclude(picture);
    SetHighColor(fullScreen ? kFullScreenSurround : kSurround);
    for (int32 i = 0; i < rest.CountRects(); i++)
        FillRect(rest.RectAt(i));
}

void BitmapView::DrawNotArrived(BRect shown, BRect arrived)
{
    BRegion rest(shown);
    if (arrived.IsValid())
        rest.Exclude(arrived);
    if (rest.CountRects() == 0)
        return;
    SetHighColor(0, 0, 0);
    for (int32 i = 0; i < rest.CountRects(); i++)
        FillRect(rest.RectAt(i));
}

void BitmapView::DrawPicturePart(BRect pictureRect)
{
    // The part is painted at once instead of being invalidated, so newly decoded rows need not
    // wait for an update.
    BRect part = Mapping().ViewPixelsOver(pictureRect) & Bounds();
    if (part.IsValid())
        Draw(part);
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
    // The union is the smallest rectangle around both: rows 0 to 9 followed by rows 10 to 19
    // become rows 0 to 19.
    arrivedArea = arrivedArea.IsValid() ? (arrivedArea | rect) : rect;
}

void BitmapView::FinishArriving()
{
    if (!arriving)
        return;
    arriving = false;
    // What never arrived now shows as the bitmap holds it.
    BRect visible = Mapping().PicturePixelsUnder(Bounds());
    // The redraw is skipped when everything visible had arrived already, since those pixels are on
    // the screen as they should be.
    if (!visible.IsValid() || !arrivedArea.IsValid() || !arrivedArea.Contains(visible))
        Invalidate();
}

void BitmapView::ChangeBitmap(BBitmap* newBitmap)
{
    // Passing the bitmap already shown does nothing, not even a redraw; a caller that has altered
    // its pixels must have them drawn in another way.
    if (newBitmap == bitmap)
        return;
    bitmap = newBitmap;
    BRect bounds = bitmap->Bounds();
    // A BRect includes both its edges, so bounds from 0 to 639 have a width of 639 and hold 640
    // pixels.
    pictureWidth = bounds.IntegerWidth() + 1;
    pictureHeight = bounds.IntegerHeight() + 1;
    Invalidate();
}

void BitmapView::FrameResized(float /*width*/, float /*height*/)
{
    UpdateScrollBars();
}

void BitmapView::UpdateScrollBars()
{
    if (hScrollBar == nullptr || vScrollBar == nullptr)
        return;
    BRect bounds = Bounds();
    float width = bounds.Width();
    float height = bounds.Height();
    ZoomMapping mapping = Mapping();
    // One is subtracted to match BRect widths. A zoomed width of 1000 pixels in a view of 400
    // gives 999 - 399, a range of 0 to 600, and at 600 the last column is at the view's right
    // edge.
    float zoomedWidth = float(mapping.ZoomedWidth() - 1);
    float zoomedHeight = float(mapping.ZoomedHeight() - 1);
    // A picture one pixel wide or tall is all visible at once.
    hScrollBar->SetProportion(zoomedWidth > 0 ? width / zoomedWidth : 1);
    vScrollBar->SetProportion(zoomedHeight > 0 ? height / zoomedHeight : 1);
    hScrollBar->SetRange(0, std::max(0.0f, zoomedWidth - width));
    vScrollBar->SetRange(0, std::max(0.0f, zoomedHeight - height));
    // An arrow on the scroll bar moves 8 pixels and a page moves one view; ScrollWithKey reads the
    // same steps back.
    hScrollBar->SetSteps(8, width);
    vScrollBar->SetSteps(8, height);
}

void BitmapView::SetFullScreen(bool on)
{
    if (on == fullScreen)
        return;
    fullScreen = on;
    Invalidate();
}

// #pragma mark - zoom

ZoomMapping BitmapView::Mapping() const
{
    // The bounds carry the scroll position, so a mapping is out of date once the view scrolls,
    // resizes or zooms. Callers fetch a new one instead of keeping it.
    BRect bounds = Bounds();
    return ZoomMapping(pictureWidth, pictureHeight, zoomIndex, bounds.LeftTop(), bounds.IntegerWidth() + 1,
                       bounds.IntegerHeight() + 1);
}

int32 BitmapView::FitIndex() const
{
    BRect bounds = Bounds();
    return FitIndex(bounds.Width() + 1, bounds.Height() + 1);
}

int32 BitmapView::FitIndex(float width, float height) const
{
    return zoom::FitIndex(pictureWidth, pictureHeight, int64(width), int64(height));
}

void BitmapView::SetZoom(int32 index)
{
    BRect bounds = Bounds();
    // The anchor is the middle of the view, on a whole pixel: bounds from 0 to 399 give 200.
    SetZoom(index,
            BPoint(std::floor((bounds.left + bounds.right + 1) / 2), std::floor((bounds.top + bounds.bottom + 1) / 2)));
}

void BitmapView::SetZoom(int32 index, BPoint anchor)
{
    index = zoom::Step(index, 0);
    if (index == zoomIndex)
        return;
    BRect bounds = Bounds();
    // Both points must be taken before zoomIndex changes and the scroll bars move. They record
    // which picture point lies under the anchor and where in the view it has to stay.
    BPoint onScreen = anchor - bounds.LeftTop();
    BPoint picturePoint = Mapping().ToPicture(anchor);
    zoomIndex = index;
    ZoomMapping unscrolled(pictureWidth, pictureHeight, zoomIndex, BPoint(0, 0), bounds.IntegerWidth() + 1,
                           bounds.IntegerHeight() + 1);
    // Scrolling makes up the difference. In a picture larger than the view, scrolled to 100, an
    // anchor at 150 is 50 pixels in; if doubling the size moves its picture point to 300, the new
    // left edge is 250 and the point is again 50 pixels in.
    BPoint leftTop = unscrolled.ToView(picturePoint) - onScreen;
    // The ranges have to fit the new zoom before the scroll, because a scroll bar keeps its value
    // within its range.
    UpdateScrollBars();
    ScrollToClamped(BPoint(std::round(leftTop.x), std::round(leftTop.y)));
    Invalidate();
    if (window != nullptr)
        window->ZoomChanged();
}

// Never past the zoomed picture's far edge, nor before its near one.
void BitmapView::ScrollToClamped(BPoint leftTop)
{
    BRect bounds = Bounds();
    ZoomMapping mapping = Mapping();
    // These are the upper ends that UpdateScrollBars gives the ranges. The 0 covers a picture
    // smaller than the view and keeps the limits valid for std::clamp.
    float maxX = std::max(0.0f, float(mapping.ZoomedWidth() - 1) - bounds.Width());
    float maxY = std::max(0.0f, float(mapping.ZoomedHeight() - 1) - bounds.Height());
    ScrollTo(std::clamp(leftTop.x, 0.0f, maxX), std::clamp(leftTop.y, 0.0f, maxY));
}

void BitmapView::MessageReceived(BMessage* message)
{
    // Wheel turns without the Command key go on to BView, as do all other messages.
    if (message->what == B_MOUSE_WHEEL_CHANGED && (message->FindInt32("modifiers") & B_COMMAND_KEY) != 0) {
        ZoomWithWheel(message);
        return;
    }
    BView::MessageReceived(message);
}

void BitmapView::ZoomWithWheel(BMessage* message)
{
    float delta = message->FindFloat("be:wheel_delta_y");
    BPoint where;
    if (delta == 0 || message->FindPoint("where", &where) != B_OK)
        return;
    // The wheel turned away from the user zooms in.
    BPoint anchor = ConvertFromScreen(Window()->ConvertToScreen(where));
    // The size of delta is ignored: one message moves one zoom level.
    SetZoom(zoom::Step(zoomIndex, delta < 0 ? 1 : -1), anchor);
}

// #pragma mark - keys

void BitmapView::KeyDown(const char* bytes, int32 numBytes)
{
    BMessage* message = Window()->CurrentMessage();
    const KeyBinding* binding = nullptr;
    // A binding by key code and modifiers takes precedence; the character is looked up only when
    // there is none.
    if (message != nullptr)
        binding = FindKeyCodeBinding(message->FindInt32("key"), uint32(message->FindInt32("modifiers")));
    if (binding == nullptr && numBytes > 0)
        binding = FindViewKey(bytes[0]);
    if (binding == nullptr) {
        DropQueuedKeyDowns();
        BView::KeyDown(bytes, numBytes);
        return;
    }
    ActOnKey(*binding, bytes, numBytes);
}

void BitmapView::ActOnKey(const KeyBinding& binding, const char* bytes, int32 numBytes)
{
    switch (binding.command) {
        case KEY_CONTEXT_MENU:
            // The current message is a key press without a "buttons" field, so MouseDown finds no
            // button and opens the menu at the view's top-left corner.
            MouseDown(Bounds().LeftTop());
            return;
        case B_QUIT_REQUESTED:
            // Full screen is left first; only then does Escape close the window.
            Window()->PostMessage(Window()->IsFullScreen() ? uint32(MSG_TOGGLE_FULL_SCREEN) : uint32(B_QUIT_REQUESTED));
            return;
        case KEY_ZOOM_IN:
            SetZoom(zoom::Step(zoomIndex, 1));
            return;
        case KEY_ZOOM_OUT:
            SetZoom(zoom::Step(zoomIndex, -1));
            return;
        case KEY_ZOOM_ONE_TO_ONE:
            SetZoom(zoom::OneToOneIndex());
            return;
        case KEY_ZOOM_TO_FIT:
            SetZoom(FitIndex());
            return;
        case KEY_SCROLL:
            // Key repeats that piled up while the last scroll was drawn are thrown away, so the
            // picture stops soon after the key is released.
            DropQueuedKeyDowns();
            ScrollWithKey(bytes[0]);
            return;
    }
    // Bindings not handled in the switch are forwarded by target; one aimed at neither the
    // application nor the window gets BView's default treatment.
    if (binding.target == CommandTarget::Application)
        be_app->PostMessage(binding.command);
    else if (binding.target == CommandTarget::Window)
        Window()->PostMessage(binding.command);
    else
        BView::KeyDown(bytes, numBytes);
}

void BitmapView::DropQueuedKeyDowns()
{
    BMessageQueue* queue = Window()->MessageQueue();
    // Index 0 is asked for each time because removing a message moves the next one up. A message
    // taken out of the queue belongs to the caller and is deleted here.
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
    BRect picture = Mapping().PictureFrame();
    // Never past the picture's edge, nor backwards when the view is larger.
    auto amount = [](float step, float remaining) { return std::max(0.0f, std::min(step, remaining)); };
    // With a step of 8 and 3 pixels left, the view moves by 3. If it already reaches 20 pixels
    // beyond the edge, the remainder is -20 and it does not move.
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
    // The side buttons browse; they neither open the menu nor take part in a drag.
    if ((buttons & kit::kSideMouseButtons) != 0) {
        // If both side buttons are down, the forward one wins.
        if ((buttons & kit::kForwardMouseButton) != 0)
            Window()->PostMessage(MSG_NEXT_PICTURE);
        else
            Window()->PostMessage(MSG_PREVIOUS_PICTURE);
        return;
    }
    // The comparison is exact, so a primary press combined with another main button opens the menu
    // instead of starting a selection.
    if (buttons == B_PRIMARY_MOUSE_BUTTON)
        TrackSelection(where);
    else if (buttons == B_TERTIARY_MOUSE_BUTTON)
        TrackPan(where);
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
        // A side button pressed during the drag is masked out and does not end it.
        buttons &= ~kit::kSideMouseButtons;
    }
    EndRectTracking();

    // The corners are sorted, so a drag up and to the left works as well: from (90, 80) to (30,
    // 20) it gives left 30, top 20, right 90, bottom 80.
    BRect selection(std::min(start.x, point.x), std::min(start.y, point.y), std::max(start.x, point.x),
                    std::max(start.y, point.y));
    selection = selection & Bounds();
    bool moreThanAPoint = selection.left != selection.right || selection.top != selection.bottom;
    // Buttons still down at this point mean that another main button joined the primary one, which
    // cancels the selection. A plain click selects nothing either.
    if (!moreThanAPoint || buttons != 0)
        return;
    BRect pixels = Mapping().PicturePixelsUnder(selection);
    if (!pixels.IsValid())
        return;
    BMessage clip(MSG_TAKE_CLIP);
    // The mapping counts picture pixels from 0, so the rectangle is moved to where the bitmap's
    // own bounds begin.
    clip.AddRect("rect", pixels.OffsetByCopy(bitmap->Bounds().left, bitmap->Bounds().top));
    Window()->PostMessage(&clip);
}

// The picture follows the pointer once it has gone past the threshold, and is
// shown as it moves; a press that never went that far is a click.
void BitmapView::TrackPan(BPoint start)
{
    // Movement is measured on the screen because view coordinates shift under a resting pointer as
    // the view scrolls.
    BPoint startOnScreen = ConvertToScreen(start);
    BPoint startLeftTop = Bounds().LeftTop();
    bool panning = false;
    BPoint point = start;
    uint32 buttons = B_TERTIARY_MOUSE_BUTTON;
    while ((buttons & B_TERTIARY_MOUSE_BUTTON) != 0) {
        snooze(kPanPollInterval);
        GetMouse(&point, &buttons, true);
        BPoint moved = ConvertToScreen(point) - startOnScreen;
        // A move of exactly 3 pixels is still a click. Once panning has begun the test no longer
        // applies, so the picture can be brought back to where it started.
        if (!panning && std::max(std::fabs(moved.x), std::fabs(moved.y)) <= kPanThreshold)
            continue;
        panning = true;
        // The position is computed from the start, not from the last step, so movement beyond an
        // edge does not add up. Moving the pointer 20 pixels right lowers the left edge by 20.
        ScrollToClamped(startLeftTop - moved);
        // This loop keeps the window's thread from handling its messages, so the exposed parts
        // have to be drawn and sent out here.
        Window()->UpdateIfNeeded();
        Window()->Flush();
    }
    if (!panning)
        OpenContextMenu(ConvertFromScreen(startOnScreen));
}

void BitmapView::OpenContextMenu(BPoint where)
{
    if (menu == nullptr)
        BuildMenu();
    // The marks are refreshed at each opening, since the settings belong to the application and
    // may have changed since the last one.
    RefreshMarks();
    BPoint screenPoint = ConvertToScreen(where);
    BRect clickToOpen(screenPoint.x - kClickToOpenRadius, screenPoint.y - kClickToOpenRadius,
                      screenPoint.x + kClickToOpenRadius, screenPoint.y + kClickToOpenRadius);
    // The last argument makes the call return while the menu is still open, so the menu has to
    // live on as a member.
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
    // Radio mode is off, so that several of the settings can be marked at the same time.
    menu = new BPopUpMenu("", false, false, B_ITEMS_IN_COLUMN);

    BBitmap* picture = window != nullptr ? window->RealBitmap() : bitmap;
    // The accessor describes the picture to the add-on queries. It is told not to own the bitmap,
    // or deleting it at the end would delete the picture as well.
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
    // Any command other than MSG_MANIPULATE_IMAGE lists the converters.
    AddonListCall list = command == MSG_MANIPULATE_IMAGE ? Image_GetManipulators : Image_GetConverters;
    image_addon_id* ids = nullptr;
    int32 count = 0;
    if (list(accessor, nullptr, &ids, &count) == B_OK) {
        for (int32 i = 0; ids != nullptr && i < count; i++) {
            const char* name = nullptr;
            // An add-on that cannot give its name is left out of the menu, and the others are
            // still listed.
            if (Image_GetAddonInfo(ids[i], &name, nullptr, nullptr, nullptr) != B_OK || name == nullptr)
                continue;
            BMessage* message = new BMessage(command);
            // The items of a submenu share one command, and this id tells the window which add-on
            // was picked.
            message->AddInt32("addon_id", ids[i]);
            BMenuItem* item = new BMenuItem(name, message);
            item->SetTarget(Window());
            addonMenu->AddItem(item);
        }
        // The array of ids is handed over to the caller and is freed here once the items hold
        // their own copies.
        delete[] ids;
    } else {
        count = 0;
    }
    // A failed query and an empty list both arrive here with a count of 0, and the submenu is then
    // shown disabled.
    if (count <= 0)
        addonMenu->SetEnabled(false);
    return addonMenu;
}
