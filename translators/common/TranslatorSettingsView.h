// TranslatorSettingsView: a translator's settings as the kit's widgets, made from a
// table: a check box for a bool setting, a slider for a range of int32 values, a
// pop-up menu for a choice among int32 values. Every change is saved at once to the
// translator's settings file, so the next translation (in any program) uses it.
//
// The view is made detached; whoever asked for it places it in a window, and owns
// and deletes it. It runs on that window's thread.
#pragma once

#include <vector>

#include "CountedArray.h"
#include "TranslatorSettings.h"
#include "View.h"

class BControl;
class BMenuField;

namespace translators {

struct SettingChoice {
    const char* label;
    int32 value;
};

struct SettingControl {
    enum Kind { kCheckBox, kSlider, kMenu };

    Kind kind;
    const char* name;  // the setting's field
    const char* label;
    int32 minimum;  // sliders
    int32 maximum;
    CountedArray<SettingChoice> choices;  // menus
};

class TranslatorSettingsView : public BView {
public:
    TranslatorSettingsView(const char* settingsName, const BMessage& defaults, const SettingControl* controls,
                           int32 count);

    virtual void AttachedToWindow();
    virtual void MessageReceived(BMessage* message);

    const TranslatorSettings& Settings() const { return fSettings; }

private:
    float AddControl(const SettingControl& control, float top);
    const SettingControl* ControlNamed(const char* name) const;

    TranslatorSettings fSettings;
    std::vector<SettingControl> fControls;
    std::vector<BControl*> fInvokers;
    std::vector<BMenuField*> fMenus;
    float fWidestControl;
};

// The make_config_view hook of a translator with such a view.
status_t make_settings_view(const char* settingsName, const BMessage& defaults, const SettingControl* controls,
                            int32 count, BView** outView, BRect* outExtent);

}  // namespace translators
