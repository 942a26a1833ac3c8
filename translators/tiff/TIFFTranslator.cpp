#include "TIFFTranslator.h"

#include <cstring>

#include "ColorProfile.h"
#include "DataIO.h"
#include "PictureOrientation.h"
#include "SourceReader.h"
#include "TIFFDecoder.h"
#include "TIFFEncoder.h"
#include "TranslatorAddOn.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"
#include "TranslatorSettings.h"
#include "TranslatorSettingsView.h"

using namespace translators;

namespace {

const translation_format kTIFFFormat = {TIFF_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.7f, 0.6f, "image/tiff",
                                        "TIFF image"};
const translation_format kBitsFormat = {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f,
                                        B_TRANSLATOR_BITMAP_MIME_TYPE, "Be Bitmap Format (TIFF)"};
const translation_format kFormats[] = {kTIFFFormat, kBitsFormat};

TranslatorSettings load_settings(const BMessage* ioExtension)
{
    TranslatorSettings settings(TIFF_SETTINGS_NAME, tiff_default_settings());
    settings.Load();
    settings.Override(ioExtension);
    return settings;
}

// Classic and big TIFF, in either byte order.
bool is_tiff(BPositionIO* source)
{
    uint8 start[4];
    if (read_exactly_at(source, source->Position(), start, sizeof(start)) != B_OK)
        return false;
    return (memcmp(start, "II", 2) == 0 && (start[2] == 42 || start[2] == 43) && start[3] == 0)
        || (memcmp(start, "MM", 2) == 0 && start[2] == 0 && (start[3] == 42 || start[3] == 43));
}

status_t identify(BPositionIO* source, const translation_format*, BMessage*, translator_info* info,
                  uint32 outType)
{
    return guarded([&]() -> status_t {
        if (identify_bitmap_input(source, kBitsFormat, outType, info, TIFF_IMAGE_TYPE) == B_OK)
            return B_OK;
        if (!decodes_to(outType) || !is_tiff(source))
            return B_NO_TRANSLATOR;
        fill_info(info, kTIFFFormat);
        return B_OK;
    });
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension, uint32 outType,
                   BPositionIO* destination)
{
    return guarded([&]() -> status_t {
        TranslatorSettings settings = load_settings(ioExtension);
        switch (translation_direction(info->type, outType, TIFF_IMAGE_TYPE)) {
            case Direction::kDecode: {
                TIFFDecoder decoder(source, destination, ioExtension, settings.Limits(),
                                    settings.Bool(kApplyOrientationField), settings.Bool(kConvertProfilesField));
                return decoder.Decode();
            }
            case Direction::kEncode: {
                int32 compression = settings.Int32(TIFF_SETTING_COMPRESSION);
                if (!is_offered_tiff_compression(compression))
                    compression = COMPRESSION_LZW;
                TIFFEncoder encoder(source, destination, (uint16)compression, comment_from(ioExtension));
                return encoder.Encode();
            }
            default:
                return B_NO_TRANSLATOR;
        }
    });
}

const SettingChoice kCompressions[] = {
    {"None", COMPRESSION_NONE},
    {"LZW", COMPRESSION_LZW},
    {"Deflate", COMPRESSION_ADOBE_DEFLATE},
    {"PackBits", COMPRESSION_PACKBITS},
};
const SettingControl kControls[] = {
    {SettingControl::kMenu, TIFF_SETTING_COMPRESSION, "Compression", 0, 0, kCompressions, 4},
    {SettingControl::kCheckBox, kApplyOrientationField, kApplyOrientationLabel, 0, 0, NULL, 0},
    {SettingControl::kCheckBox, kConvertProfilesField, kConvertProfilesLabel, 0, 0, NULL, 0},
};

status_t make_config_view(BMessage*, BView** outView, BRect* outExtent)
{
    return make_settings_view(TIFF_SETTINGS_NAME, tiff_default_settings(), kControls, (int32)(sizeof(kControls) / sizeof(kControls[0])), outView,
                              outExtent);
}

status_t get_config_message(BMessage* ioExtension)
{
    return guarded([&]() -> status_t { return load_settings(NULL).CopyTo(ioExtension); });
}

const translator_descriptor kDescriptor = {
    B_TRANSLATOR_INTERFACE_VERSION,
    "TIFF images",
    "Reads the first picture of TIFF files, in strips or tiles, and writes TIFF files (libtiff).",
    100,
    kFormats, 2,
    kFormats, 2,
    identify,
    translate,
    make_config_view,
    get_config_message,
};

}  // namespace

BMessage tiff_default_settings()
{
    BMessage settings;
    settings.AddInt32(TIFF_SETTING_COMPRESSION, COMPRESSION_LZW);
    settings.AddBool(kApplyOrientationField, true);
    settings.AddBool(kConvertProfilesField, true);
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

TRANSLATOR_ENTRY const translator_descriptor* vistrel_translator()
{
    return &kDescriptor;
}
