#include "GIFTranslator.h"

#include <cstring>

#include "DataIO.h"
#include "GIFDecoder.h"
#include "GIFEncoder.h"
#include "SourceReader.h"
#include "TranslatorAddOn.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"
#include "TranslatorSettings.h"
#include "TranslatorSettingsView.h"

using namespace translators;

namespace {

const translation_format kGIFFormat = {GIF_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.8f, "image/gif", "GIF image"};
const translation_format kBitsFormat = {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.3f, 0.5f,
                                        B_TRANSLATOR_BITMAP_MIME_TYPE, "Be Bitmap Format (GIF)"};
const translation_format kFormats[] = {kGIFFormat, kBitsFormat};

TranslatorSettings load_settings(const BMessage* ioExtension)
{
    TranslatorSettings settings(GIF_SETTINGS_NAME, gif_default_settings());
    settings.Load();
    settings.Override(ioExtension);
    return settings;
}

bool is_gif(BPositionIO* source)
{
    char start[6];
    if (read_exactly_at(source, source->Position(), start, sizeof(start)) != B_OK)
        return false;
    return memcmp(start, "GIF87a", 6) == 0 || memcmp(start, "GIF89a", 6) == 0;
}

status_t identify(BPositionIO* source, const translation_format*, BMessage*, translator_info* info,
                  uint32 outType)
{
    return guarded([&]() -> status_t {
        if (identify_bitmap_input(source, kBitsFormat, outType, info, GIF_IMAGE_TYPE) == B_OK)
            return B_OK;
        if (!decodes_to(outType) || !is_gif(source))
            return B_NO_TRANSLATOR;
        fill_info(info, kGIFFormat);
        return B_OK;
    });
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension, uint32 outType,
                   BPositionIO* destination)
{
    return guarded([&]() -> status_t {
        TranslatorSettings settings = load_settings(ioExtension);
        switch (translation_direction(info->type, outType, GIF_IMAGE_TYPE)) {
            case Direction::kDecode: {
                GIFDecoder decoder(source, destination, ioExtension, settings.Limits());
                return decoder.Decode();
            }
            case Direction::kEncode: {
                GIFEncoderSettings encoding;
                encoding.palette = settings.Int32(GIF_SETTING_PALETTE) == kSystemPalette ? kSystemPalette
                                                                                        : kOptimalPalette;
                encoding.dither = settings.Bool(GIF_SETTING_DITHER);
                encoding.interlace = settings.Bool(GIF_SETTING_INTERLACE);
                encoding.transparency = settings.Bool(GIF_SETTING_TRANSPARENCY);
                encoding.comment = comment_from(ioExtension);
                GIFEncoder encoder(source, destination, encoding, settings.Limits());
                return encoder.Encode();
            }
            default:
                return B_NO_TRANSLATOR;
        }
    });
}

const SettingChoice kPalettes[] = {
    {"Made for the picture", kOptimalPalette},
    {"System palette", kSystemPalette},
};
const SettingControl kControls[] = {
    {SettingControl::kMenu, GIF_SETTING_PALETTE, "Palette", 0, 0, kPalettes, 2},
    {SettingControl::kCheckBox, GIF_SETTING_DITHER, "Dither to the palette", 0, 0, NULL, 0},
    {SettingControl::kCheckBox, GIF_SETTING_INTERLACE, "Interlaced", 0, 0, NULL, 0},
    {SettingControl::kCheckBox, GIF_SETTING_TRANSPARENCY, "Keep transparency", 0, 0, NULL, 0},
};

status_t make_config_view(BMessage*, BView** outView, BRect* outExtent)
{
    return make_settings_view(GIF_SETTINGS_NAME, gif_default_settings(), kControls, (int32)(sizeof(kControls) / sizeof(kControls[0])), outView,
                              outExtent);
}

status_t get_config_message(BMessage* ioExtension)
{
    return guarded([&]() -> status_t { return load_settings(NULL).CopyTo(ioExtension); });
}

const translator_descriptor kDescriptor = {
    B_TRANSLATOR_INTERFACE_VERSION,
    "GIF images",
    "Reads the first picture of GIF files and writes GIF files (giflib, libimagequant).",
    100,
    kFormats, 2,
    kFormats, 2,
    identify,
    translate,
    make_config_view,
    get_config_message,
};

}  // namespace

BMessage gif_default_settings()
{
    BMessage settings;
    settings.AddInt32(GIF_SETTING_PALETTE, kOptimalPalette);
    settings.AddBool(GIF_SETTING_DITHER, true);
    settings.AddBool(GIF_SETTING_INTERLACE, false);
    settings.AddBool(GIF_SETTING_TRANSPARENCY, true);
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

TRANSLATOR_ENTRY const translator_descriptor* vistrel_translator()
{
    return &kDescriptor;
}
