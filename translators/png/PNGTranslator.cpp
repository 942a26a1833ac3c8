#include "PNGTranslator.h"

#include <png.h>

#include <cstring>

#include "ColorProfile.h"
#include "DataIO.h"
#include "PNGDecoder.h"
#include "PNGEncoder.h"
#include "SourceReader.h"
#include "TranslatorAddOn.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"
#include "TranslatorSettings.h"
#include "TranslatorSettingsView.h"

using namespace translators;

namespace {

const translation_format kPNGFormat = {PNG_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.8f, "image/png", "PNG image"};
const translation_format kBitsFormat = {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f,
                                        B_TRANSLATOR_BITMAP_MIME_TYPE, "Be Bitmap Format (PNG)"};
const translation_format kFormats[] = {kPNGFormat, kBitsFormat};

TranslatorSettings load_settings(const BMessage* ioExtension)
{
    TranslatorSettings settings(PNG_SETTINGS_NAME, png_default_settings());
    settings.Load();
    settings.Override(ioExtension);
    return settings;
}

bool is_png(BPositionIO* source)
{
    uint8 start[16];
    if (read_exactly_at(source, source->Position(), start, sizeof(start)) != B_OK)
        return false;
    return png_sig_cmp(start, 0, 8) == 0 && memcmp(start + 12, "IHDR", 4) == 0;
}

status_t identify(BPositionIO* source, const translation_format*, BMessage*, translator_info* info,
                  uint32 outType)
{
    return guarded([&]() -> status_t {
        if (identify_bitmap_input(source, kBitsFormat, outType, info, PNG_IMAGE_TYPE) == B_OK)
            return B_OK;
        if (!decodes_to(outType) || !is_png(source))
            return B_NO_TRANSLATOR;
        fill_info(info, kPNGFormat);
        return B_OK;
    });
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension, uint32 outType,
                   BPositionIO* destination)
{
    return guarded([&]() -> status_t {
        TranslatorSettings settings = load_settings(ioExtension);
        switch (translation_direction(info->type, outType, PNG_IMAGE_TYPE)) {
            case Direction::kDecode: {
                PNGDecoder decoder(source, destination, ioExtension, settings.Limits(),
                                   settings.Bool(kConvertProfilesField));
                return decoder.Decode();
            }
            case Direction::kEncode: {
                int compression = settings.Int32(PNG_SETTING_COMPRESSION);
                compression = compression < 0 ? 0 : (compression > 9 ? 9 : compression);
                PNGEncoder encoder(source, destination, compression, settings.Bool(PNG_SETTING_INTERLACE),
                                   comment_from(ioExtension), settings.Limits());
                return encoder.Encode();
            }
            default:
                return B_NO_TRANSLATOR;
        }
    });
}

const SettingControl kControls[] = {
    {SettingControl::kSlider, PNG_SETTING_COMPRESSION, "Compression level", 0, 9, NULL, 0},
    {SettingControl::kCheckBox, PNG_SETTING_INTERLACE, "Interlaced (Adam7)", 0, 0, NULL, 0},
    {SettingControl::kCheckBox, kConvertProfilesField, kConvertProfilesLabel, 0, 0, NULL, 0},
};

status_t make_config_view(BMessage*, BView** outView, BRect* outExtent)
{
    return make_settings_view(PNG_SETTINGS_NAME, png_default_settings(), kControls, (int32)(sizeof(kControls) / sizeof(kControls[0])), outView,
                              outExtent);
}

status_t get_config_message(BMessage* ioExtension)
{
    return guarded([&]() -> status_t { return load_settings(NULL).CopyTo(ioExtension); });
}

const translator_descriptor kDescriptor = {
    B_TRANSLATOR_INTERFACE_VERSION,
    "PNG images",
    "Reads and writes PNG pictures (libpng " PNG_LIBPNG_VER_STRING ").",
    100,
    kFormats, 2,
    kFormats, 2,
    identify,
    translate,
    make_config_view,
    get_config_message,
};

}  // namespace

BMessage png_default_settings()
{
    BMessage settings;
    settings.AddInt32(PNG_SETTING_COMPRESSION, 6);
    settings.AddBool(PNG_SETTING_INTERLACE, false);
    settings.AddBool(kConvertProfilesField, true);
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

TRANSLATOR_ENTRY const translator_descriptor* vistrel_translator()
{
    return &kDescriptor;
}
