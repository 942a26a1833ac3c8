#include "JXLTranslator.h"

#include <jxl/decode.h>

#include "ColorProfile.h"
#include "DataIO.h"
#include "JXLDecoder.h"
#include "JXLEncoder.h"
#include "PictureOrientation.h"
#include "SourceReader.h"
#include "TranslatorAddOn.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"
#include "TranslatorSettings.h"
#include "TranslatorSettingsView.h"

using namespace translators;

namespace {

const translation_format kJXLFormat = {JXL_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.7f, "image/jxl",
                                       "JPEG XL image"};
const translation_format kBitsFormat = {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f,
                                        B_TRANSLATOR_BITMAP_MIME_TYPE, "Be Bitmap Format (JPEG XL)"};
const translation_format kFormats[] = {kJXLFormat, kBitsFormat};

TranslatorSettings load_settings(const BMessage* ioExtension)
{
    TranslatorSettings settings(JXL_SETTINGS_NAME, jxl_default_settings());
    settings.Load();
    settings.Override(ioExtension);
    return settings;
}

// A bare codestream starts with FF 0A, the container with its signature box.
bool is_jxl(BPositionIO* source)
{
    uint8 start[12];
    ssize_t got = source->ReadAt(source->Position(), start, sizeof(start));
    if (got < 2)
        return false;
    JxlSignature signature = JxlSignatureCheck(start, (size_t)got);
    return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

int clamped(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

status_t identify(BPositionIO* source, const translation_format*, BMessage*, translator_info* info,
                  uint32 outType)
{
    return guarded([&]() -> status_t {
        if (identify_bitmap_input(source, kBitsFormat, outType, info, JXL_IMAGE_TYPE) == B_OK)
            return B_OK;
        if (!decodes_to(outType) || !is_jxl(source))
            return B_NO_TRANSLATOR;
        fill_info(info, kJXLFormat);
        return B_OK;
    });
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension, uint32 outType,
                   BPositionIO* destination)
{
    return guarded([&]() -> status_t {
        TranslatorSettings settings = load_settings(ioExtension);
        switch (translation_direction(info->type, outType, JXL_IMAGE_TYPE)) {
            case Direction::kDecode: {
                JXLReadSettings reading;
                reading.applyOrientation = settings.Bool(kApplyOrientationField);
                reading.convertProfiles = settings.Bool(kConvertProfilesField);
                JXLDecoder decoder(source, destination, ioExtension, settings.Limits(), reading);
                return decoder.Decode();
            }
            case Direction::kEncode: {
                JXLEncoderSettings writing;
                writing.quality = clamped(settings.Int32(JXL_SETTING_QUALITY), 0, 100);
                writing.lossless = settings.Bool(JXL_SETTING_LOSSLESS);
                writing.effort = clamped(settings.Int32(JXL_SETTING_EFFORT), 1, 9);
                JXLEncoder encoder(source, destination, writing, settings.Limits());
                return encoder.Encode();
            }
            default:
                return B_NO_TRANSLATOR;
        }
    });
}

const SettingControl kControls[] = {
    {SettingControl::kSlider, JXL_SETTING_QUALITY, "Quality", 0, 100, NULL, 0},
    {SettingControl::kCheckBox, JXL_SETTING_LOSSLESS, "Lossless", 0, 0, NULL, 0},
    {SettingControl::kSlider, JXL_SETTING_EFFORT, "Encoding effort", 1, 9, NULL, 0},
    {SettingControl::kCheckBox, kApplyOrientationField, kApplyOrientationLabel, 0, 0, NULL, 0},
    {SettingControl::kCheckBox, kConvertProfilesField, kConvertProfilesLabel, 0, 0, NULL, 0},
};

status_t make_config_view(BMessage*, BView** outView, BRect* outExtent)
{
    return make_settings_view(JXL_SETTINGS_NAME, jxl_default_settings(), kControls, (int32)(sizeof(kControls) / sizeof(kControls[0])), outView,
                              outExtent);
}

status_t get_config_message(BMessage* ioExtension)
{
    return guarded([&]() -> status_t { return load_settings(NULL).CopyTo(ioExtension); });
}

const translator_descriptor kDescriptor = {
    B_TRANSLATOR_INTERFACE_VERSION,
    "JPEG XL images",
    "Reads and writes JPEG XL pictures, lossy and lossless (libjxl).",
    100,
    kFormats, 2,
    kFormats, 2,
    identify,
    translate,
    make_config_view,
    get_config_message,
};

}  // namespace

BMessage jxl_default_settings()
{
    BMessage settings;
    settings.AddInt32(JXL_SETTING_QUALITY, 90);
    settings.AddBool(JXL_SETTING_LOSSLESS, false);
    settings.AddInt32(JXL_SETTING_EFFORT, 7);
    settings.AddBool(kApplyOrientationField, true);
    settings.AddBool(kConvertProfilesField, true);
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

TRANSLATOR_ENTRY const translator_descriptor* vistrel_translator()
{
    return &kDescriptor;
}
