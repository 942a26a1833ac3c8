#include "JPEGTranslator.h"

#include "ColorProfile.h"
#include "DataIO.h"
#include "JPEGDecoder.h"
#include "JPEGEncoder.h"
#include "SourceReader.h"
#include "TranslatorAddOn.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"
#include "TranslatorSettings.h"
#include "TranslatorSettingsView.h"

using namespace translators;

namespace {

const translation_format kJPEGFormat = {JPEG_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.7f, 0.8f, "image/jpeg",
                                        "JPEG image"};
const translation_format kBitsFormat = {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f,
                                        B_TRANSLATOR_BITMAP_MIME_TYPE, "Be Bitmap Format (JPEG)"};
const translation_format kFormats[] = {kJPEGFormat, kBitsFormat};

TranslatorSettings load_settings(const BMessage* ioExtension)
{
    TranslatorSettings settings(JPEG_SETTINGS_NAME, jpeg_default_settings());
    settings.Load();
    settings.Override(ioExtension);
    return settings;
}

// A start-of-image marker followed by another marker.
bool is_jpeg(BPositionIO* source)
{
    uint8 start[3];
    if (read_exactly_at(source, source->Position(), start, sizeof(start)) != B_OK)
        return false;
    return start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
}

int clamped(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

status_t identify(BPositionIO* source, const translation_format*, BMessage*, translator_info* info,
                  uint32 outType)
{
    return guarded([&]() -> status_t {
        if (identify_bitmap_input(source, kBitsFormat, outType, info, JPEG_IMAGE_TYPE) == B_OK)
            return B_OK;
        if (!decodes_to(outType) || !is_jpeg(source))
            return B_NO_TRANSLATOR;
        fill_info(info, kJPEGFormat);
        return B_OK;
    });
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension, uint32 outType,
                   BPositionIO* destination)
{
    return guarded([&]() -> status_t {
        TranslatorSettings settings = load_settings(ioExtension);
        switch (translation_direction(info->type, outType, JPEG_IMAGE_TYPE)) {
            case Direction::kDecode: {
                JPEGDecoder decoder(source, destination, ioExtension, settings.Limits(),
                                    settings.Bool(JPEG_SETTING_ORIENTATION), settings.Bool(kConvertProfilesField));
                return decoder.Decode();
            }
            case Direction::kEncode: {
                JPEGEncoderSettings encoding;
                encoding.quality = clamped(settings.Int32(JPEG_SETTING_QUALITY), 1, 100);
                encoding.progressive = settings.Bool(JPEG_SETTING_PROGRESSIVE);
                encoding.subsampling = clamped(settings.Int32(JPEG_SETTING_SUBSAMPLING), kSubsampling444,
                                               kSubsampling420);
                encoding.comment = comment_from(ioExtension);
                JPEGEncoder encoder(source, destination, encoding);
                return encoder.Encode();
            }
            default:
                return B_NO_TRANSLATOR;
        }
    });
}

const SettingChoice kSubsamplings[] = {
    {"4:4:4 (none)", kSubsampling444},
    {"4:2:2", kSubsampling422},
    {"4:2:0", kSubsampling420},
};
const SettingControl kControls[] = {
    {SettingControl::kSlider, JPEG_SETTING_QUALITY, "Quality", 1, 100, NULL, 0},
    {SettingControl::kCheckBox, JPEG_SETTING_PROGRESSIVE, "Progressive", 0, 0, NULL, 0},
    {SettingControl::kMenu, JPEG_SETTING_SUBSAMPLING, "Colour subsampling", 0, 0, kSubsamplings, 3},
    {SettingControl::kCheckBox, JPEG_SETTING_ORIENTATION, "Turn pictures upright as their EXIF data says", 0, 0,
     NULL, 0},
    {SettingControl::kCheckBox, kConvertProfilesField, kConvertProfilesLabel, 0, 0, NULL, 0},
};

status_t make_config_view(BMessage*, BView** outView, BRect* outExtent)
{
    return make_settings_view(JPEG_SETTINGS_NAME, jpeg_default_settings(), kControls, (int32)(sizeof(kControls) / sizeof(kControls[0])), outView,
                              outExtent);
}

status_t get_config_message(BMessage* ioExtension)
{
    return guarded([&]() -> status_t { return load_settings(NULL).CopyTo(ioExtension); });
}

const translator_descriptor kDescriptor = {
    B_TRANSLATOR_INTERFACE_VERSION,
    "JPEG images",
    "Reads and writes JPEG pictures, baseline and progressive (libjpeg-turbo).",
    100,
    kFormats, 2,
    kFormats, 2,
    identify,
    translate,
    make_config_view,
    get_config_message,
};

}  // namespace

BMessage jpeg_default_settings()
{
    BMessage settings;
    settings.AddInt32(JPEG_SETTING_QUALITY, 90);
    settings.AddBool(JPEG_SETTING_PROGRESSIVE, false);
    settings.AddInt32(JPEG_SETTING_SUBSAMPLING, kSubsampling420);
    settings.AddBool(JPEG_SETTING_ORIENTATION, true);
    settings.AddBool(kConvertProfilesField, true);
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

TRANSLATOR_ENTRY const translator_descriptor* vistrel_translator()
{
    return &kDescriptor;
}
