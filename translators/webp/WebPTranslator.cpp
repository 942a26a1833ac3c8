#include "WebPTranslator.h"

#include <cstring>

#include "ColorProfile.h"
#include "DataIO.h"
#include "PictureOrientation.h"
#include "SourceReader.h"
#include "TranslatorAddOn.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"
#include "TranslatorSettings.h"
#include "TranslatorSettingsView.h"
#include "WebPDecoder.h"
#include "WebPEncoder.h"

using namespace translators;

namespace {

const translation_format kWebPFormat = {WEBP_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.7f, "image/webp",
                                        "WebP image"};
const translation_format kBitsFormat = {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f,
                                        B_TRANSLATOR_BITMAP_MIME_TYPE, "Be Bitmap Format (WebP)"};
const translation_format kFormats[] = {kWebPFormat, kBitsFormat};

TranslatorSettings load_settings(const BMessage* ioExtension)
{
    TranslatorSettings settings(WEBP_SETTINGS_NAME, webp_default_settings());
    settings.Load();
    settings.Override(ioExtension);
    return settings;
}

bool is_webp(BPositionIO* source)
{
    char start[12];
    if (read_exactly_at(source, source->Position(), start, sizeof(start)) != B_OK)
        return false;
    return memcmp(start, "RIFF", 4) == 0 && memcmp(start + 8, "WEBP", 4) == 0;
}

status_t identify(BPositionIO* source, const translation_format*, BMessage*, translator_info* info,
                  uint32 outType)
{
    return guarded([&]() -> status_t {
        if (identify_bitmap_input(source, kBitsFormat, outType, info, WEBP_IMAGE_TYPE) == B_OK)
            return B_OK;
        if (!decodes_to(outType) || !is_webp(source))
            return B_NO_TRANSLATOR;
        fill_info(info, kWebPFormat);
        return B_OK;
    });
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension, uint32 outType,
                   BPositionIO* destination)
{
    return guarded([&]() -> status_t {
        TranslatorSettings settings = load_settings(ioExtension);
        switch (translation_direction(info->type, outType, WEBP_IMAGE_TYPE)) {
            case Direction::kDecode: {
                WebPDecoder decoder(source, destination, ioExtension, settings.Limits(),
                                    settings.Bool(kApplyOrientationField), settings.Bool(kConvertProfilesField));
                return decoder.Decode();
            }
            case Direction::kEncode: {
                int quality = settings.Int32(WEBP_SETTING_QUALITY);
                quality = quality < 0 ? 0 : (quality > 100 ? 100 : quality);
                WebPEncoder encoder(source, destination, quality, settings.Bool(WEBP_SETTING_LOSSLESS),
                                    settings.Limits());
                return encoder.Encode();
            }
            default:
                return B_NO_TRANSLATOR;
        }
    });
}

const SettingControl kControls[] = {
    {SettingControl::kSlider, WEBP_SETTING_QUALITY, "Quality", 0, 100, NULL, 0},
    {SettingControl::kCheckBox, WEBP_SETTING_LOSSLESS, "Lossless", 0, 0, NULL, 0},
    {SettingControl::kCheckBox, kApplyOrientationField, kApplyOrientationLabel, 0, 0, NULL, 0},
    {SettingControl::kCheckBox, kConvertProfilesField, kConvertProfilesLabel, 0, 0, NULL, 0},
};

status_t make_config_view(BMessage*, BView** outView, BRect* outExtent)
{
    return make_settings_view(WEBP_SETTINGS_NAME, webp_default_settings(), kControls, (int32)(sizeof(kControls) / sizeof(kControls[0])), outView,
                              outExtent);
}

status_t get_config_message(BMessage* ioExtension)
{
    return guarded([&]() -> status_t { return load_settings(NULL).CopyTo(ioExtension); });
}

const translator_descriptor kDescriptor = {
    B_TRANSLATOR_INTERFACE_VERSION,
    "WebP images",
    "Reads and writes still WebP pictures, lossy and lossless (libwebp).",
    100,
    kFormats, 2,
    kFormats, 2,
    identify,
    translate,
    make_config_view,
    get_config_message,
};

}  // namespace

BMessage webp_default_settings()
{
    BMessage settings;
    settings.AddInt32(WEBP_SETTING_QUALITY, 90);
    settings.AddBool(WEBP_SETTING_LOSSLESS, false);
    settings.AddBool(kApplyOrientationField, true);
    settings.AddBool(kConvertProfilesField, true);
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

TRANSLATOR_ENTRY const translator_descriptor* vistrel_translator()
{
    return &kDescriptor;
}
