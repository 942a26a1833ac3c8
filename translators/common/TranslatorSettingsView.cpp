/*
 * Builds a column of widgets from a table of controls and writes a change back to the settings
 * file as soon as a widget reports it. The constructor loads the saved values first, because
 * AddControl reads them to set up the widgets, and then fits the view to what was added. Once the
 * view is in a window, AttachedToWindow points the widgets at it, and their messages arrive in
 * MessageReceived. A message names its setting in "setting", which is looked up in the view's own
 * copy of the table to decide how the value is stored.
 */
#include "TranslatorSettingsView.h"

#include <cstdio>
#include <cstring>

#include "CheckBox.h"
#include "InterfaceDefs.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "Slider.h"
#include "TranslatorHooks.h"

namespace translators {

namespace {

const uint32 kSettingChanged = 'tsch';
const float kMargin = 8;
const float kSpacing = 6;
const float kMinimumWidth = 280;

// A slider that shows its value beside its label.
class ValueSlider : public BSlider {
public:
    // Takes the BSlider arguments unchanged; the class exists for UpdateText alone.
    ValueSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minimum, int32 maximum)
        : BSlider(frame, name, label, message, minimum, maximum)
    {
    }

    const char* UpdateText() const override
    {
        // 16 bytes hold the longest 32-bit value, "-2147483648", with its terminator.
        snprintf(fText, sizeof(fText), "%d", (int)Value());
        return fText;
    }

private:
    // The text is a member because the pointer UpdateText returns must outlive the call, and
    // mutable because that hook is const.
    mutable char fText[16];
};

// Makes a new message for one widget or menu item, which takes ownership of it, so a message must
// not be shared between two of them.
BMessage* change_message(const char* name)
{
    BMessage* message = new BMessage(kSettingChanged);
    message->AddString("setting", name);
    return message;
}

}  // namespace

// Copies the table entries but not the text behind their name and label pointers, so those strings
// must live as long as the view.
TranslatorSettingsView::TranslatorSettingsView(const char* settingsName, const BMessage& defaults,
                                               const SettingControl* controls, int32 count)
    : BView(BRect(0, 0, kMinimumWidth - 1, 0), "translator settings", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
      fSettings(settingsName, defaults),
      fControls(controls, controls + count),
      fWidestControl(0)
{
    fSettings.Load();
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    // top is the y where the next control goes. AddControl returns the bottom of what it placed,
    // so a control ending at 28 puts the next one at 34.
    float top = kMargin;
    for (const SettingControl& control : fControls)
        top = AddControl(control, top) + kSpacing;
    // As wide as the widest control wants, sliders and menus across all of it.
    float width = max_c(kMinimumWidth, fWidestControl + 1 + 2 * kMargin);
    // A BRect's width is one less than its pixels: at the minimum of 280 a child gets 280 - 1 - 16
    // = 263, and a widest control of 300 gives a view of 317 and children of 300. Check boxes keep
    // their preferred width.
    for (BView* child = ChildAt(0); child != nullptr; child = child->NextSibling()) {
        if (dynamic_cast<BCheckBox*>(child) == nullptr)
            child->ResizeTo(width - 1 - 2 * kMargin, child->Bounds().Height());
    }
    // The spacing after the last control is taken off again and replaced by the bottom margin.
    ResizeTo(width - 1, top - kSpacing + kMargin);
}

float TranslatorSettingsView::AddControl(const SettingControl& control, float top)
{
    BRect frame(kMargin, top, kMinimumWidth - 1 - kMargin, top + 20);
    switch (control.kind) {
        case SettingControl::kCheckBox: {
            BCheckBox* box = new BCheckBox(frame, control.name, control.label, change_message(control.name));
            box->SetValue(fSettings.Bool(control.name) ? B_CONTROL_ON : B_CONTROL_OFF);
            box->ResizeToPreferred();
            fWidestControl = max_c(fWidestControl, box->Frame().Width());
            AddChild(box);
            fInvokers.push_back(box);
            return box->Frame().bottom;
        }
        case SettingControl::kSlider: {
            ValueSlider* slider = new ValueSlider(frame, control.name, control.label, change_message(control.name),
                                                  control.minimum, control.maximum);
            char low[16], high[16];
            snprintf(low, sizeof(low), "%d", (int)control.minimum);
            snprintf(high, sizeof(high), "%d", (int)control.maximum);
            slider->SetLimitLabels(low, high);
            // The limits are given to the constructor before the saved value is set.
            slider->SetValue(fSettings.Int32(control.name));
            float width, height;
            slider->GetPreferredSize(&width, &height);
            fWidestControl = max_c(fWidestControl, width);
            slider->ResizeTo(frame.Width(), height);
            AddChild(slider);
            fInvokers.push_back(slider);
            return slider->Frame().bottom;
        }
        case SettingControl::kMenu: {
            BPopUpMenu* menu = new BPopUpMenu(control.label);
            int32 current = fSettings.Int32(control.name);
            for (const SettingChoice& choice : control.choices) {
                BMessage* message = change_message(control.name);
                message->AddInt32("value", choice.value);
                BMenuItem* item = new BMenuItem(choice.label, message);
                // When the saved value matches none of the choices, no item is marked.
                item->SetMarked(choice.value == current);
                menu->AddItem(item);
            }
            BMenuField* field = new BMenuField(frame, control.name, control.label, menu);
            field->SetDivider(StringWidth(control.label) + 12);
            float width, height;
            field->GetPreferredSize(&width, &height);
            fWidestControl = max_c(fWidestControl, width);
            field->ResizeTo(frame.Width(), height);
            AddChild(field);
            fMenus.push_back(field);
            return field->Frame().bottom;
        }
    }
    // Reached for a kind outside the enum: nothing is added and top is unchanged.
    return top;
}

// The targets are set here and not in the constructor, since a message target has to belong to a
// looper and the view has none until it is in a window. Menu items are invokers of their own, so
// they are reached through their menu.
void TranslatorSettingsView::AttachedToWindow()
{
    BView::AttachedToWindow();
    for (BControl* control : fInvokers)
        control->SetTarget(this);
    for (BMenuField* field : fMenus)
        field->Menu()->SetTargetForItems(this);
}

// The pointer returned is into fControls, which does not change after construction; an unknown
// name gives null.
const SettingControl* TranslatorSettingsView::ControlNamed(const char* name) const
{
    for (const SettingControl& control : fControls) {
        if (strcmp(control.name, name) == 0)
            return &control;
    }
    return nullptr;
}

void TranslatorSettingsView::MessageReceived(BMessage* message)
{
    if (message->what != kSettingChanged) {
        BView::MessageReceived(message);
        return;
    }
    const char* name;
    if (message->FindString("setting", &name) != B_OK)
        return;
    const SettingControl* control = ControlNamed(name);
    if (control == nullptr)
        return;
    int32 value;
    // Menu items carry their choice in "value", put there by AddControl. Check boxes and sliders
    // have no such field, and the kit adds their current value as "be:value" when they are
    // invoked.
    if (message->FindInt32("value", &value) != B_OK && message->FindInt32("be:value", &value) != B_OK)
        return;
    if (control->kind == SettingControl::kCheckBox)
        fSettings.SetBool(name, value == B_CONTROL_ON);
    else
        fSettings.SetInt32(name, value);
    fSettings.Save();
}

status_t make_settings_view(const char* settingsName, const BMessage& defaults, const SettingControl* controls,
                            int32 count, BView** outView, BRect* outExtent)
{
    return guarded([&]() -> status_t {
        TranslatorSettingsView* view = new TranslatorSettingsView(settingsName, defaults, controls, count);
        *outView = view;
        // The constructor has already resized the view, so its bounds are the final extent.
        // outExtent may be null.
        if (outExtent != nullptr)
            *outExtent = view->Bounds();
        return B_OK;
    });
}

}  // namespace translators
