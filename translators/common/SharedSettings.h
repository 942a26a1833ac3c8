// SharedSettings: the settings that mean the same in every translator that has them
// (turning pictures upright, converting colour profiles, the picture limit), their
// defaults, and the rows of the settings view that show them and the usual
// quality and lossless switches of a writer.
#pragma once

#include "ColorProfile.h"
#include "PictureOrientation.h"
#include "TranslatorSettings.h"
#include "TranslatorSettingsView.h"

class BMessage;

namespace translators {

// What a reader is asked to do with a picture's orientation and colour profile.
struct PictureReadSettings {
    bool applyOrientation = true;
    bool convertProfiles = true;
};

// kApplyOrientationField and kConvertProfilesField as the settings hold them.
PictureReadSettings picture_read_settings(const TranslatorSettings& settings);

// Adds the colour-profile switch (on) and the picture limit.
void add_profile_and_limit_defaults(BMessage& settings);
// Adds the orientation switch (on) too.
void add_read_defaults(BMessage& settings);

// Constant, so that the translators' control tables are made before any code runs.
inline constexpr SettingControl kApplyOrientationControl = {
    SettingControl::kCheckBox, kApplyOrientationField, kApplyOrientationLabel, 0, 0, {}};
inline constexpr SettingControl kConvertProfilesControl = {
    SettingControl::kCheckBox, kConvertProfilesField, kConvertProfilesLabel, 0, 0, {}};

constexpr SettingControl quality_control(const char* field, int32 lowest = 0)
{
    return {SettingControl::kSlider, field, "Quality", lowest, 100, {}};
}

constexpr SettingControl lossless_control(const char* field)
{
    return {SettingControl::kCheckBox, field, "Lossless", 0, 0, {}};
}

}  // namespace translators
