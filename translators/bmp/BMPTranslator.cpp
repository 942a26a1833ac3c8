#include "BMPTranslator.h"

#include "BMPDecoder.h"
#include "BMPEncoder.h"
#include "DataIO.h"
#include "SourceReader.h"
#include "TranslatorAddOn.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"
#include "TranslatorSettings.h"
#include "TranslatorSettingsView.h"

using namespace translators;

namespace {

const translation_format kBMPFormat = {BMP_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/bmp", "BMP image"};
const translation_format kBitsFormat = {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f,
                                        B_TRANSLATOR_BITMAP_MIME_TYPE, "Be Bitmap Format (BMP)"};
const translation_format kFormats[] = {kBMPFormat, kBitsFormat};

TranslatorSettings load_settings(const BMessage* ioExtension)
{
    TranslatorSettings settings(BMP_SETTINGS_NAME, bmp_default_settings());
    settings.Load();
    settings.Override(ioExtension);
    return settings;
}

bool is_bmp(BPositionIO* source)
{
    uint8 start[18];
    return read_exactly_at(source, source->Position(), start, sizeof(start)) == B_OK
        && looks_like_bmp(start, sizeof(start));
}

status_t identify(BPositionIO* source, const translation_format*, BMessage*, translator_info* info,
                  uint32 outType)
{
    return guarded([&]() -> status_t {
        if (identify_bitmap_input(source, kBitsFormat, outType, info, BMP_IMAGE_TYPE) == B_OK)
            return B_OK;
        if (!decodes_to(outType) || !is_bmp(source))
            return B_NO_TRANSLATOR;
        fill_info(info, kBMPFormat);
        return B_OK;
    });
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension, uint32 outType,
                   BPositionIO* destination)
{
    return guarded([&]() -> status_t {
        TranslatorSettings settings = load_settings(ioExtension);
        switch (translation_direction(info->type, outType, BMP_IMAGE_TYPE)) {
            case Direction::kDecode: {
                BMPDecoder decoder(source, destination, ioExtension, settings.Limits());
                return decoder.Decode();
            }
            case Direction::kEncode: {
                BMPEncoder encoder(source, destination, settings.Int32(BMP_SETTING_BITS), settings.Limits());
                return encoder.Encode();
            }
            default:
                return B_NO_TRANSLATOR;
        }
    });
}

const SettingChoice kDepths[] = {
    {"24 bits a pixel", 24},
    {"32 bits a pixel (with transparency)", 32},
    {"8 bits a pixel (a palette)", 8},
};
const SettingControl kControls[] = {
    {SettingControl::kMenu, BMP_SETTING_BITS, "Colours", 0, 0, kDepths, 3},
};

status_t make_config_view(BMessage*, BView** outView, BRect* outExtent)
{
    return make_settings_view(BMP_SETTINGS_NAME, bmp_default_settings(), kControls, (int32)(sizeof(kControls) / sizeof(kControls[0])), outView,
                              outExtent);
}

status_t get_config_message(BMessage* ioExtension)
{
    return guarded([&]() -> status_t { return load_settings(NULL).CopyTo(ioExtension); });
}

const translator_descriptor kDescriptor = {
    B_TRANSLATOR_INTERFACE_VERSION,
    "BMP images",
    "Reads Windows and OS/2 BMP pictures of every depth, run-length compressed ones too, and writes BMP files.",
    100,
    kFormats, 2,
    kFormats, 2,
    identify,
    translate,
    make_config_view,
    get_config_message,
};

}  // namespace

BMessage bmp_default_settings()
{
    BMessage settings;
    settings.AddInt32(BMP_SETTING_BITS, 24);
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

TRANSLATOR_ENTRY const translator_descriptor* vistrel_translator()
{
    return &kDescriptor;
}
