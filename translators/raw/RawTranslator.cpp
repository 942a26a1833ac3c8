// The raw bitmap translator: files that hold a bitmap stream, read as they are.

#include "DataIO.h"
#include "Message.h"
#include "RawBitmapCopier.h"
#include "TranslatorAddOn.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"
#include "TranslatorSettings.h"

using namespace translators;

namespace {

const translation_format kBitsFormat = {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.5f, 0.5f,
                                        B_TRANSLATOR_BITMAP_MIME_TYPE, B_TRANSLATOR_BITMAP_NAME};

BMessage raw_default_settings()
{
    BMessage settings;
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

TranslatorSettings load_settings(const BMessage* ioExtension)
{
    TranslatorSettings settings("Raw", raw_default_settings());
    settings.Load();
    settings.Override(ioExtension);
    return settings;
}

status_t identify(BPositionIO* source, const translation_format*, BMessage*, translator_info* info,
                  uint32 outType)
{
    return guarded([&]() -> status_t {
        return identify_bitmap_input(source, kBitsFormat, outType, info, B_TRANSLATOR_BITMAP);
    });
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension, uint32 outType,
                   BPositionIO* destination)
{
    return guarded([&]() -> status_t {
        if (info->type != B_TRANSLATOR_BITMAP || !decodes_to(outType))
            return B_NO_TRANSLATOR;
        RawBitmapCopier copier(source, destination, ioExtension, load_settings(ioExtension).Limits());
        return copier.Copy();
    });
}

status_t get_config_message(BMessage* ioExtension)
{
    return guarded([&]() -> status_t { return load_settings(NULL).CopyTo(ioExtension); });
}

const translator_descriptor kDescriptor = {
    B_TRANSLATOR_INTERFACE_VERSION,
    "Raw bitmaps",
    "Reads files that hold a bitmap stream, in any colour space.",
    100,
    &kBitsFormat, 1,
    &kBitsFormat, 1,
    identify,
    translate,
    NULL,
    get_config_message,
};

}  // namespace

TRANSLATOR_ENTRY const translator_descriptor* vistrel_translator()
{
    return &kDescriptor;
}
