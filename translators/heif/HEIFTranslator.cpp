#include "HEIFTranslator.h"

#include <libheif/heif.h>

#include <cstring>

#include "ColorProfile.h"
#include "DataIO.h"
#include "HEIFDecoder.h"
#include "HEIFEncoder.h"
#include "PictureOrientation.h"
#include "SourceReader.h"
#include "TranslatorAddOn.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"
#include "TranslatorSettings.h"
#include "TranslatorSettingsView.h"

using namespace translators;

namespace {

const translation_format kHEICFormat = {HEIC_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.7f, "image/heic",
                                        "HEIC image"};
const translation_format kHEIFFormat = {HEIF_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.6f, "image/heif",
                                        "HEIF image"};
const translation_format kBitsFormat = {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f,
                                        B_TRANSLATOR_BITMAP_MIME_TYPE, "Be Bitmap Format (HEIF)"};
const translation_format kInputFormats[] = {kHEICFormat, kHEIFFormat, kBitsFormat};
const translation_format kOutputFormats[] = {kHEICFormat, kBitsFormat};

// The file type box sits at the start and lists the brands in its first bytes.
const size_t kFileTypeBytes = 256;

TranslatorSettings load_settings(const BMessage* ioExtension)
{
    TranslatorSettings settings(HEIF_SETTINGS_NAME, heif_default_settings());
    settings.Load();
    settings.Override(ioExtension);
    return settings;
}

// HEIC for HEVC brands, HEIF for the generic ones; AVIF files are the AVIF
// translator's, even when their main brand is the generic one.
const translation_format* format_of(BPositionIO* source)
{
    uint8 start[kFileTypeBytes];
    ssize_t got = source->ReadAt(source->Position(), start, sizeof(start));
    if (got < 12 || heif_check_filetype(start, (int)got) != heif_filetype_yes_supported)
        return NULL;
    if (heif_has_compatible_brand(start, (int)got, "avif") || heif_has_compatible_brand(start, (int)got, "avis"))
        return NULL;
    const char* mime = heif_get_file_mime_type(start, (int)got);
    if (strcmp(mime, "image/heic") == 0)
        return &kHEICFormat;
    if (strcmp(mime, "image/heif") == 0)
        return &kHEIFFormat;
    return NULL;
}

int clamped(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

status_t identify(BPositionIO* source, const translation_format*, BMessage*, translator_info* info,
                  uint32 outType)
{
    return guarded([&]() -> status_t {
        if (identify_bitmap_input(source, kBitsFormat, outType, info, HEIC_IMAGE_TYPE) == B_OK)
            return B_OK;
        const translation_format* format = decodes_to(outType) ? format_of(source) : NULL;
        if (format == NULL)
            return B_NO_TRANSLATOR;
        fill_info(info, *format);
        return B_OK;
    });
}

Direction direction_of(uint32 inputType, uint32 outType)
{
    if (inputType == HEIF_IMAGE_TYPE)
        return decodes_to(outType) ? Direction::kDecode : Direction::kNone;
    return translation_direction(inputType, outType, HEIC_IMAGE_TYPE);
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension, uint32 outType,
                   BPositionIO* destination)
{
    return guarded([&]() -> status_t {
        TranslatorSettings settings = load_settings(ioExtension);
        switch (direction_of(info->type, outType)) {
            case Direction::kDecode: {
                HEIFReadSettings reading;
                reading.applyOrientation = settings.Bool(kApplyOrientationField);
                reading.convertProfiles = settings.Bool(kConvertProfilesField);
                HEIFDecoder decoder(source, destination, ioExtension, settings.Limits(), reading);
                return decoder.Decode();
            }
            case Direction::kEncode: {
                HEIFEncoderSettings writing;
                writing.quality = clamped(settings.Int32(HEIF_SETTING_QUALITY), 0, 100);
                writing.lossless = settings.Bool(HEIF_SETTING_LOSSLESS);
                HEIFEncoder encoder(source, destination, writing, settings.Limits());
                return encoder.Encode();
            }
            default:
                return B_NO_TRANSLATOR;
        }
    });
}

const SettingControl kControls[] = {
    {SettingControl::kSlider, HEIF_SETTING_QUALITY, "Quality", 0, 100, NULL, 0},
    {SettingControl::kCheckBox, HEIF_SETTING_LOSSLESS, "Lossless", 0, 0, NULL, 0},
    {SettingControl::kCheckBox, kApplyOrientationField, kApplyOrientationLabel, 0, 0, NULL, 0},
    {SettingControl::kCheckBox, kConvertProfilesField, kConvertProfilesLabel, 0, 0, NULL, 0},
};

status_t make_config_view(BMessage*, BView** outView, BRect* outExtent)
{
    return make_settings_view(HEIF_SETTINGS_NAME, heif_default_settings(), kControls, (int32)(sizeof(kControls) / sizeof(kControls[0])), outView,
                              outExtent);
}

status_t get_config_message(BMessage* ioExtension)
{
    return guarded([&]() -> status_t { return load_settings(NULL).CopyTo(ioExtension); });
}

const translator_descriptor kDescriptor = {
    B_TRANSLATOR_INTERFACE_VERSION,
    "HEIF images",
    "Reads HEIF and HEIC pictures and writes HEIC, lossy and lossless (libheif).",
    100,
    kInputFormats, 3,
    kOutputFormats, 2,
    identify,
    translate,
    make_config_view,
    get_config_message,
};

}  // namespace

BMessage heif_default_settings()
{
    BMessage settings;
    settings.AddInt32(HEIF_SETTING_QUALITY, 80);
    settings.AddBool(HEIF_SETTING_LOSSLESS, false);
    settings.AddBool(kApplyOrientationField, true);
    settings.AddBool(kConvertProfilesField, true);
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

TRANSLATOR_ENTRY const translator_descriptor* vistrel_translator()
{
    return &kDescriptor;
}
