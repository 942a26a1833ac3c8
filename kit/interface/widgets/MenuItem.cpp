/*
 * Keeps the state of one menu entry and draws it into the view of the menu that holds it, as an
 * item is no view itself. Setters pass changes on through the menu's ItemChanged, and do only the
 * storing while fMenu is null. Draw paints the background, then the content, mark, arrow and
 * shortcut over it. BSeparatorItem replaces the size and the drawing and stays disabled.
 */
#include "MenuItem.h"

#include <cctype>
#include <cmath>

#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuMetrics.h"
#include "Message.h"
#include "OS.h"
#include "Invocation.h"
#include "WidgetLook.h"

namespace {

using namespace kit::menu;

// How modifiers read before a shortcut's key, in the order shown.
struct ModifierName {
    uint32 modifier;
    const char* name;
};
const ModifierName kModifierNames[] = {
    {B_CONTROL_KEY, "Super+"},
    {B_OPTION_KEY, "Alt+"},
    {B_SHIFT_KEY, "Shift+"},
};

}  // namespace

// A shortcut always includes B_COMMAND_KEY, whether or not the caller passed it; without a
// shortcut the modifiers are dropped.
BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BInvoker(message, nullptr, nullptr),
      fLabel(label ? label : ""),
      fSubmenu(nullptr),
      fMenu(nullptr),
      fShortcut(shortcut),
      fModifiers(shortcut ? (modifiers | B_COMMAND_KEY) : 0),
      fMarked(false),
      fEnabled(true),
      fSelected(false)
{
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
    : BInvoker(message, nullptr, nullptr),
      fLabel(submenu && submenu->Name() ? submenu->Name() : ""),
      fSubmenu(submenu),
      fMenu(nullptr),
      fShortcut(0),
      fModifiers(0),
      fMarked(false),
      fEnabled(true),
      fSelected(false)
{
    // The item owns the submenu from here on, and the submenu gets a link back to it.
    if (fSubmenu)
        fSubmenu->fSuperitem = this;
}

BMenuItem::~BMenuItem()
{
    // The menu must let go of the item before it is gone, or it would keep a dangling pointer.
    if (fMenu)
        fMenu->RemoveItem(this);
    delete fSubmenu;
}

void BMenuItem::SetMenu(BMenu* menu)
{
    fMenu = menu;
}

void BMenuItem::SetLabel(const char* label)
{
    fLabel = label ? label : "";
    if (fMenu)
        fMenu->ItemChanged(this);
}

const char* BMenuItem::Label() const
{
    return fLabel.c_str();
}

void BMenuItem::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    if (fMenu)
        fMenu->ItemChanged(this);
}

bool BMenuItem::IsEnabled() const
{
    // A disabled submenu disables its item too, even though the item's own flag is still set.
    if (!fEnabled)
        return false;
    if (fSubmenu && !fSubmenu->IsEnabled())
        return false;
    return true;
}

void BMenuItem::SetMarked(bool marked)
{
    if (marked == fMarked)
        return;
    fMarked = marked;
    if (fMenu)
        fMenu->ItemChanged(this);
}

bool BMenuItem::IsMarked() const
{
    return fMarked;
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
    fShortcut = shortcut;
    fModifiers = shortcut ? (modifiers | B_COMMAND_KEY) : 0;
    if (fMenu)
        fMenu->ItemChanged(this);
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
    if (modifiers)
        *modifiers = fModifiers;
    return fShortcut;
}

std::string BMenuItem::ShortcutText() const
{
    if (!fShortcut)
        return "";
    // B_COMMAND_KEY reads as "Ctrl+" and needs no test, since a shortcut cannot be set without it.
    // The key 's' with B_SHIFT_KEY gives "Ctrl+Shift+S".
    std::string text = "Ctrl+";
    for (const ModifierName& m : kModifierNames)
        if (fModifiers & m.modifier)
            text += m.name;
    text += (char)std::toupper((unsigned char)fShortcut);
    return text;
}

BMenu* BMenuItem::Submenu() const
{
    return fSubmenu;
}
BMenu* BMenuItem::Menu() const
{
    return fMenu;
}
BRect BMenuItem::Frame() const
{
    return fFrame;
}
bool BMenuItem::IsSelected() const
{
    return fSelected;
}

BPoint BMenuItem::ContentLocation() const
{
    return BPoint(fFrame.left + kMarkColumn, fFrame.top);
}

status_t BMenuItem::Invoke(BMessage* message)
{
    // The index goes into a local copy, so the caller's message does not gain the field. An item
    // outside any menu reports -1.
    BMessage copy;
    if (!make_invocation(message, Message(), this, &copy))
        return B_BAD_VALUE;
    copy.AddInt32("index", fMenu ? fMenu->IndexOf(this) : -1);
    return BInvoker::Invoke(&copy);
}

void BMenuItem::GetContentSize(float* width, float* height)
{
    // Without a menu there is no font to measure with, so 0 by 16 stands in. In a menu, a line
    // height of 16 gives 16 + 5 = 21.
    float w = 0, h = 16;
    if (fMenu) {
        w = std::ceil(fMenu->StringWidth(fLabel.c_str()));
        h = kit::look::LineHeight(fMenu) + kItemPadding;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void BMenuItem::Highlight(bool highlighted)
{
    fSelected = highlighted;
    Draw();
}

void BMenuItem::Draw()
{
    if (!fMenu)
        return;
    // A disabled item keeps the plain background even when it is selected.
    bool selected = fSelected && IsEnabled();
    fMenu->SetHighColor(selected ? ui_color(B_MENU_SELECTION_BACKGROUND_COLOR) : ui_color(B_MENU_BACKGROUND_COLOR));
    fMenu->FillRect(fFrame);
    DrawContent();
    rgb_color color = IsEnabled() ? ui_color(selected ? B_MENU_SELECTED_ITEM_TEXT_COLOR : B_MENU_ITEM_TEXT_COLOR)
                                  : kit::look::DisabledText();
    if (fMarked)
        DrawMark(fFrame, color);
    if (fSubmenu)
        DrawSubmenuArrow(fFrame, color);
    std::string shortcut = ShortcutText();
    if (!shortcut.empty()) {
        // Shortcuts end at one right edge, and the arrow column is left free for the whole menu if
        // fArrowWidth is set. With the frame's right at 200 and an arrow column, that edge is 200
        // - 8 - 14 = 178, and a text 40 wide starts at 139.
        float right = fFrame.right - kRightPadding - (fMenu->fArrowWidth > 0 ? kArrowColumn : 0);
        float x = right + 1 - std::ceil(fMenu->StringWidth(shortcut.c_str()));
        fMenu->SetHighColor(color);
        fMenu->DrawString(shortcut.c_str(), BPoint(x, kit::look::CenteredBaseline(fMenu, fFrame)));
    }
}

// Needs a menu, which Draw has checked. It sets the text colour itself because Draw leaves the
// background colour as the high colour.
void BMenuItem::DrawContent()
{
    bool selected = fSelected && IsEnabled();
    fMenu->SetHighColor(IsEnabled() ? ui_color(selected ? B_MENU_SELECTED_ITEM_TEXT_COLOR : B_MENU_ITEM_TEXT_COLOR)
                                    : kit::look::DisabledText());
    BPoint where = ContentLocation();
    fMenu->DrawString(fLabel.c_str(), BPoint(where.x, kit::look::CenteredBaseline(fMenu, fFrame)));
}

void BMenuItem::DrawMark(BRect frame, rgb_color color)
{
    float size = 9;
    // Centres the mark in the row: in a frame from 0 to 21 it runs from 6 to 15.
    float top = std::floor(frame.top + (frame.Height() - size) / 2);
    BRect box(frame.left + 6, top, frame.left + 6 + size, top + size);
    kit::look::DrawCheckMark(fMenu, box, color);
}

void BMenuItem::DrawSubmenuArrow(BRect frame, rgb_color color)
{
    float middle = std::floor((frame.top + frame.bottom) / 2);
    BRect box(frame.right - kRightPadding - 7, middle - 4, frame.right - kRightPadding, middle + 4);
    kit::look::DrawArrow(fMenu, box, kit::look::kArrowRight, color);
}

// --- BSeparatorItem -------------------------------------------------------------

BSeparatorItem::BSeparatorItem() : BMenuItem("", nullptr)
{
    // Set directly, because this class's SetEnabled does nothing; that empty override also keeps
    // callers from enabling a separator later.
    fEnabled = false;
}

BSeparatorItem::~BSeparatorItem() {}

void BSeparatorItem::SetEnabled(bool) {}

void BSeparatorItem::GetContentSize(float* width, float* height)
{
    // A width of 0 keeps a separator from widening the menu.
    if (width)
        *width = 0;
    if (height)
        *height = kSeparatorHeight;
}

void BSeparatorItem::Draw()
{
    BMenu* menu = Menu();
    if (!menu)
        return;
    BRect frame = Frame();
    menu->SetHighColor(ui_color(B_MENU_BACKGROUND_COLOR));
    menu->FillRect(frame);
    // A dark line with a light one just below it looks like a groove: a frame from 0 to 8 puts
    // them at 4 and 5.
    float y = std::floor((frame.top + frame.bottom) / 2);
    menu->SetHighColor(kit::look::Shadow());
    menu->StrokeLine(BPoint(frame.left + 2, y), BPoint(frame.right - 2, y));
    menu->SetHighColor(kit::look::Shine());
    menu->StrokeLine(BPoint(frame.left + 2, y + 1), BPoint(frame.right - 2, y + 1));
}
