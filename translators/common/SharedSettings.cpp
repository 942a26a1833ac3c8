#include "SharedSettings.h"

#include "Message.h"
#include "PictureLimits.h"

namespace translators {

PictureReadSettings picture_read_settings(const TranslatorSettings& settings)
{
    PictureReadSettings reading;
    reading.applyOrientation = settings.Bool(kApplyOrientationField);
    reading.convertProfiles = settings.Bool(kConvertProfilesField);
    return reading;
}

void add_profile_and_limit_defaults(BMessage& settings)
{
    settings.AddBool(kConvertProfilesField, true);
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
}

void add_read_defaults(BMessage& settings)
{
    settings.AddBool(kApplyOrientationField, true);
    add_profile_and_limit_defaults(settings);
}

}  // namespace translators
