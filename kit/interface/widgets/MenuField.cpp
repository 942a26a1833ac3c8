/*
 * Shows a menu's current choice on a button beside an optional label, and opens the menu on a
 * click, the space bar or the down arrow. OpenMenu runs a kit::MenuTracker on a thread of its own,
 * which sends kMenuClosed to the view once tracking ends; MessageReceived then delivers the
 * choice. fOpening stays set until that message is handled, which bars a second opening meanwhile.
 */
#include "MenuField.h"

#include <cmath>
#include <thread>

#include "Menu.h"
#include "MenuItem.h"
#include "MenuTracker.h"
#include "OS.h"
#include "Window.h"
#include "WidgetLook.h"

namespace {

const float kLabelGap = 8;
const float kArrowRoom = 18;  // at the button's right, for the arrow
const float kTextInset = 6;
const float kPadding = 8;  // above and below the text in the button, together
const uint32 kMenuClosed = '_mfc';

}  // namespace

// The menu while it is open: its tracker and the thread that runs it.
struct BMenuField::Opening {
    std::unique_ptr<kit::MenuTracker> tracker;
    std::thread thread;
    BMenuItem* chosen = nullptr;
};

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fMenu(menu), fLabel(label ? label : ""), fDivider(0), fEnabled(true)
{
    SetViewColor(kit::look::Panel());
    SetLowColor(kit::look::Panel());
    // The button starts right after the label: a label 41.3 wide gives a divider of 42 + 8 = 50,
    // and no label leaves it at 0.
    if (!fLabel.empty())
        fDivider = std::ceil(StringWidth(fLabel.c_str())) + kLabelGap;
}

BMenuField::~BMenuField()
{
    // The tracking thread works on fMenu, so it must have ended before the menu is deleted.
    EndOpening();
    delete fMenu;
}

void BMenuField::EndOpening()
{
    if (!fOpening)
        return;
    // Cancel returns once the tracker's windows are closed, but the thread still uses the Opening
    // after that, so it is joined before the reset.
    fOpening->tracker->Cancel();
    if (fOpening->thread.joinable())
        fOpening->thread.join();
    fOpening.reset();
}

void BMenuField::AttachedToWindow()
{
    if (BView* parent = Parent()) {
        SetViewColor(parent->ViewColor());
        SetLowColor(parent->ViewColor());
    }
    BView::AttachedToWindow();
}

BMenu* BMenuField::Menu() const
{
    return fMenu;
}

void BMenuField::SetLabel(const char* label)
{
    fLabel = label ? label : "";
    Invalidate();
}

const char* BMenuField::Label() const
{
    return fLabel.c_str();
}

void BMenuField::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    if (!enabled && IsFocus())
        BView::MakeFocus(false);
    SetFlags(enabled ? (Flags() | B_NAVIGABLE) : (Flags() & ~B_NAVIGABLE));
    Invalidate();
}

bool BMenuField::IsEnabled() const
{
    return fEnabled;
}

void BMenuField::SetDivider(float xCoordinate)
{
    fDivider = std::fmax(0, xCoordinate);
    Invalidate();
}

float BMenuField::Divider() const
{
    return fDivider;
}

const char* BMenuField::ChoiceLabel() const
{
    if (!fMenu)
        return "";
    if (BMenuItem* marked = fMenu->FindMarked())
        return marked->Label();
    return fMenu->Name() ? fMenu->Name() : "";
}

BRect BMenuField::ButtonFrame() const
{
    // The button is centred in the view and never taller than it. With bounds from 0 to 30 and a
    // line height of 16, it is 24 high and runs from 3 to 27.
    BRect bounds = Bounds();
    float height = std::fmin(bounds.Height(), kit::look::LineHeight(this) + kPadding);
    float top = bounds.top + std::floor((bounds.Height() - height) / 2);
    return BRect(bounds.left + fDivider, top, bounds.right, top + height);
}

void BMenuField::GetPreferredSize(float* width, float* height)
{
    // Sized for the widest item, so that a new choice needs no resize: a divider of 50 and a
    // widest item of 70 give 50 + 12 + 70 + 18 = 150.
    float widest = 0;
    for (int32 i = 0; fMenu && i < fMenu->CountItems(); i++)
        widest = std::fmax(widest, std::ceil(StringWidth(fMenu->ItemAt(i)->Label())));
    if (width)
        *width = fDivider + 2 * kTextInset + widest + kArrowRoom;
    if (height)
        *height = kit::look::LineHeight(this) + kPadding;
}

void BMenuField::ResizeToPreferred()
{
    float width, height;
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

void BMenuField::Draw(BRect)
{
    BRect button = ButtonFrame();
    float baseline = kit::look::CenteredBaseline(this, button);
    rgb_color text = fEnabled ? kit::look::Text() : kit::look::DisabledText();
    if (!fLabel.empty()) {
        SetHighColor(text);
        DrawString(fLabel.c_str(), BPoint(Bounds().left, baseline));
    }
    kit::look::DrawButtonFace(this, button, false, fEnabled);
    if (IsFocus()) {
        SetHighColor(kit::look::Focus());
        StrokeRect(button);
    }
    // The clip keeps a long choice from running under the arrow, and is lifted before the arrow is
    // drawn, since the arrow lies outside it. With the button's right at 100, the text stops at 80
    // and the arrow spans 86 to 94.
    BRect inside = button.InsetByCopy(2, 2);
    inside.right -= kArrowRoom;
    BRegion clip(inside);
    ConstrainClippingRegion(&clip);
    SetHighColor(text);
    DrawString(ChoiceLabel(), BPoint(button.left + kTextInset, baseline));
    ConstrainClippingRegion(nullptr);
    float middle = std::floor((button.top + button.bottom) / 2);
    BRect arrow(button.right - kArrowRoom + 4, middle - 4, button.right - 6, middle + 4);
    kit::look::DrawArrow(this, arrow, kit::look::kArrowDown, text);
}

void BMenuField::MakeFocus(bool focus)
{
    if (focus && !fEnabled)
        return;
    BView::MakeFocus(focus);
    Invalidate();
}

void BMenuField::MouseDown(BPoint where)
{
    if (!fEnabled || !ButtonFrame().Contains(where))
        return;
    OpenMenu();
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes > 0 && fEnabled && (bytes[0] == B_SPACE || bytes[0] == B_DOWN_ARROW)) {
        OpenMenu();
        return;
    }
    BView::KeyDown(bytes, numBytes);
}

void BMenuField::MessageReceived(BMessage* message)
{
    if (message->what == kMenuClosed && fOpening) {
        // The choice is marked and sent here, on the window's thread, so that its
        // receiver finds the new mark.
        BMenuItem* chosen = fOpening->chosen;
        // fOpening owns the tracker, so Deliver has to come before the reset. The join is short,
        // because sending this message was the thread's last step.
        kit::MenuTracker* tracker = fOpening->tracker.get();
        if (fOpening->thread.joinable())
            fOpening->thread.join();
        tracker->Deliver(chosen);
        fOpening.reset();
        Invalidate();
        return;
    }
    BView::MessageReceived(message);
}

// The menu opens below the button; items without a target of their own send to
// this window.
void BMenuField::OpenMenu()
{
    if (!fMenu || !Window() || fOpening)
        return;
    for (int32 i = 0; i < fMenu->CountItems(); i++) {
        BMenuItem* item = fMenu->ItemAt(i);
        if (!item->Messenger().IsValid())
            item->SetTarget(Window());
    }
    BRect button = ConvertToScreen(ButtonFrame());
    kit::MenuTrackOptions options;
    options.where = BPoint(button.left, button.bottom + 1);
    options.deliversMessage = true;
    // A key opens the menu with no button held, which Open would otherwise refuse. The rectangle
    // lets the opening click's release leave the menu open.
    options.openAnyway = true;
    options.hasClickToOpen = true;
    options.clickToOpen = button;
    std::unique_ptr<Opening> opening(new Opening());
    opening->tracker.reset(new kit::MenuTracker(fMenu, options));
    // On failure the local Opening is freed and fOpening stays null, so a later click can try
    // again.
    if (!opening->tracker->Open())
        return;
    // The thread may keep this plain pointer: moving the unique_ptr into fOpening changes the
    // owner, not the object's address.
    Opening* running = opening.get();
    BMessenger field(this);
    opening->thread = std::thread([running, field] {
        rename_thread(find_thread(nullptr), "menu field menu");
        running->chosen = running->tracker->Run();
        field.SendMessage(kMenuClosed);
    });
    fOpening = std::move(opening);
}
