#include "PNMTranslator.h"

#include "DataIO.h"
#include "PNMDecoder.h"
#include "PNMEncoder.h"
#include "SourceReader.h"
#include "TranslatorAddOn.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"
#include "TranslatorSettings.h"

using namespace translators;

namespace {

const translation_format kPBMFormat = {PBM_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-bitmap",
                                       "PBM image"};
const translation_format kPGMFormat = {PGM_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-graymap",
                                       "PGM image"};
const translation_format kPPMFormat = {PPM_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-pixmap",
                                       "PPM image"};
const translation_format kPAMFormat = {PAM_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-arbitrarymap",
                                       "PAM image"};
const translation_format kBitsFormat = {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f,
                                        B_TRANSLATOR_BITMAP_MIME_TYPE, "Be Bitmap Format (PNM)"};
const translation_format kInputFormats[] = {kPBMFormat, kPGMFormat, kPPMFormat, kPAMFormat, kBitsFormat};
const translation_format kOutputFormats[] = {kPPMFormat, kPAMFormat, kBitsFormat};

TranslatorSettings load_settings(const BMessage* ioExtension)
{
    TranslatorSettings settings(PNM_SETTINGS_NAME, pnm_default_settings());
    settings.Load();
    settings.Override(ioExtension);
    return settings;
}

// The format a file's magic names, or NULL.
const translation_format* format_of(BPositionIO* source)
{
    uint8 start[3];
    if (read_exactly_at(source, source->Position(), start, sizeof(start)) != B_OK || start[0] != 'P')
        return NULL;
    bool space = start[2] == ' ' || start[2] == '\t' || start[2] == '\n' || start[2] == '\r';
    if (!space)
        return NULL;
    switch (start[1]) {
        case '1': case '4': return &kPBMFormat;
        case '2': case '5': return &kPGMFormat;
        case '3': case '6': return &kPPMFormat;
        case '7': return &kPAMFormat;
        default: return NULL;
    }
}

bool is_pnm_type(uint32 type)
{
    return type == PBM_IMAGE_TYPE || type == PGM_IMAGE_TYPE || type == PPM_IMAGE_TYPE || type == PAM_IMAGE_TYPE;
}

status_t identify(BPositionIO* source, const translation_format*, BMessage*, translator_info* info,
                  uint32 outType)
{
    return guarded([&]() -> status_t {
        if (identify_bitmap_input(source, kBitsFormat, outType, info, PPM_IMAGE_TYPE, PAM_IMAGE_TYPE) == B_OK)
            return B_OK;
        const translation_format* format = decodes_to(outType) ? format_of(source) : NULL;
        if (format == NULL)
            return B_NO_TRANSLATOR;
        fill_info(info, *format);
        return B_OK;
    });
}

status_t translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension, uint32 outType,
                   BPositionIO* destination)
{
    return guarded([&]() -> status_t {
        TranslatorSettings settings = load_settings(ioExtension);
        if (is_pnm_type(info->type) && decodes_to(outType)) {
            PNMDecoder decoder(source, destination, ioExtension, settings.Limits());
            return decoder.Decode();
        }
        if (info->type == B_TRANSLATOR_BITMAP && (outType == 0 || outType == PPM_IMAGE_TYPE
                                                   || outType == PAM_IMAGE_TYPE)) {
            PNMEncoder encoder(source, destination, outType == PAM_IMAGE_TYPE, comment_from(ioExtension));
            return encoder.Encode();
        }
        return B_NO_TRANSLATOR;
    });
}

status_t get_config_message(BMessage* ioExtension)
{
    return guarded([&]() -> status_t { return load_settings(NULL).CopyTo(ioExtension); });
}

const translator_descriptor kDescriptor = {
    B_TRANSLATOR_INTERFACE_VERSION,
    "PNM images",
    "Reads PBM, PGM, PPM and PAM pictures, ASCII and binary; writes PPM and PAM files.",
    100,
    kInputFormats, 5,
    kOutputFormats, 3,
    identify,
    translate,
    NULL,
    get_config_message,
};

}  // namespace

BMessage pnm_default_settings()
{
    BMessage settings;
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

TRANSLATOR_ENTRY const translator_descriptor* vistrel_translator()
{
    return &kDescriptor;
}
