#include "AVIFTranslator.h"

#include <avif/avif.h>

#include "AVIFDecoder.h"
#include "AVIFEncoder.h"
#include "ColorProfile.h"
#include "DataIO.h"
#include "PictureOrientation.h"
#include "SourceReader.h"
#include "TranslatorAddOn.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"
#include "TranslatorSettings.h"
#include "TranslatorSettingsView.h"

using namespace translators;

namespace {

const translation_format kAVIFFormat = {AVIF_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.7f, "image/avif",
                                        "AVIF image"};
const translation_format kBitsFormat = {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f,
                                        B_TRANSLATOR_BITMAP_MIME_TYPE, "Be Bitmap Format (AVIF)"};
const translation_format kFormats[] = {kAVIFFormat, kBitsFormat};

// The file type box sits at the start and lists the brands in its first bytes.
const size_t kFileTypeBytes = 256;

TranslatorSettings load_settings(const BMessage* ioExtension)
{
    TranslatorSettings settings(AVIF_SETTINGS_NAME, avif_default_settings());
    settings.Load();
    settings.Override(ioExtension);
    return settings;
}

bool is_avif(BPositionIO* source)
{
    uint8 start[kFileTypeBytes];
    ssize_t got = source->ReadAt(source->Position(), start, sizeof(start));
    if (got < 12)
        return false;
    avifROData data = {start, (size_t)got};
    return avifPeekCompatibleFileType(&data) == AVIF_TRUE;
}

int clamped(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

status_t identify(BPositionIO* source, const translation_format*, BMessage*, translator_info* info,
                  uint32 outType)
{
    return guarded([&]() -> status_t {
        if (identify_bitmap_input(source, kBitsFormat, outType, info, AVIF_IMAGE_TYPE) == B_OK)
            return B_OK;
        if (!decodes_to(outType) || !is_avif(source))
            return B_NO_TRANSLATOR;
        fill_info(info, kAVIFFormat);
        return B_OK;
    });
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension, uint32 outType,
                   BPositionIO* destination)
{
    return guarded([&]() -> status_t {
        TranslatorSettings settings = load_settings(ioExtension);
        switch (translation_direction(info->type, outType, AVIF_IMAGE_TYPE)) {
            case Direction::kDecode: {
                AVIFReadSettings reading;
                reading.applyOrientation = settings.Bool(kApplyOrientationField);
                reading.convertProfiles = settings.Bool(kConvertProfilesField);
                AVIFDecoder decoder(source, destination, ioExtension, settings.Limits(), reading);
                return decoder.Decode();
            }
            case Direction::kEncode: {
                AVIFEncoderSettings writing;
                writing.quality = clamped(settings.Int32(AVIF_SETTING_QUALITY), 0, 100);
                writing.lossless = settings.Bool(AVIF_SETTING_LOSSLESS);
                writing.speed = clamped(settings.Int32(AVIF_SETTING_SPEED), AVIF_SPEED_SLOWEST, AVIF_SPEED_FASTEST);
                AVIFEncoder encoder(source, destination, writing, settings.Limits());
                return encoder.Encode();
            }
            default:
                return B_NO_TRANSLATOR;
        }
    });
}

const SettingControl kControls[] = {
    {SettingControl::kSlider, AVIF_SETTING_QUALITY, "Quality", 0, 100, NULL, 0},
    {SettingControl::kCheckBox, AVIF_SETTING_LOSSLESS, "Lossless", 0, 0, NULL, 0},
    {SettingControl::kSlider, AVIF_SETTING_SPEED, "Encoding speed", AVIF_SPEED_SLOWEST, AVIF_SPEED_FASTEST, NULL, 0},
    {SettingControl::kCheckBox, kApplyOrientationField, kApplyOrientationLabel, 0, 0, NULL, 0},
    {SettingControl::kCheckBox, kConvertProfilesField, kConvertProfilesLabel, 0, 0, NULL, 0},
};

status_t make_config_view(BMessage*, BView** outView, BRect* outExtent)
{
    return make_settings_view(AVIF_SETTINGS_NAME, avif_default_settings(), kControls, (int32)(sizeof(kControls) / sizeof(kControls[0])), outView,
                              outExtent);
}

status_t get_config_message(BMessage* ioExtension)
{
    return guarded([&]() -> status_t { return load_settings(NULL).CopyTo(ioExtension); });
}

const translator_descriptor kDescriptor = {
    B_TRANSLATOR_INTERFACE_VERSION,
    "AVIF images",
    "Reads and writes AVIF pictures, lossy and lossless (libavif).",
    100,
    kFormats, 2,
    kFormats, 2,
    identify,
    translate,
    make_config_view,
    get_config_message,
};

}  // namespace

BMessage avif_default_settings()
{
    BMessage settings;
    settings.AddInt32(AVIF_SETTING_QUALITY, 80);
    settings.AddBool(AVIF_SETTING_LOSSLESS, false);
    settings.AddInt32(AVIF_SETTING_SPEED, 6);
    settings.AddBool(kApplyOrientationField, true);
    settings.AddBool(kConvertProfilesField, true);
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

TRANSLATOR_ENTRY const translator_descriptor* vistrel_translator()
{
    return &kDescriptor;
}
