/*
 * Ties the GIF reader and writer to the shared translator code through one constant table,
 * kDefinition. Its format_of entry tells whether a stream is a GIF, and decode and encode each
 * take a TranslationRequest with the stream, destination and settings. Reading goes through
 * decode_with_frames, which is given both the frame compositor and a plain GIFDecoder; writing
 * first copies the settings into a GIFEncoderSettings. The defaults at the end use the same field
 * names that encode reads, so a renamed setting must change in both places and in kControls.
 */
#include "GIFTranslator.h"

#include <cstring>

#include "DataIO.h"
#include "GIFDecoder.h"
#include "GIFFrames.h"
#include "FrameDelivery.h"
#include "GIFEncoder.h"
#include "SourceReader.h"
#include "TranslatorDefinition.h"
#include "TranslatorFormats.h"
#include "TranslatorGlue.h"
#include "TranslatorHooks.h"

using namespace translators;

namespace {

const translation_format kGIFFormat = {GIF_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.8f, "image/gif", "GIF image"};
constexpr translation_format kBitsFormat = bits_format("GIF", 0.3f, 0.5f);
const translation_format kFormats[] = {kGIFFormat, kBitsFormat};

const translation_format* format_of(BPositionIO* source)
{
    char start[6];
    // A stream with fewer than six bytes left from its position fails this read and counts as no
    // GIF, just as a wrong signature does.
    if (read_exactly_at(source, source->Position(), start, sizeof(start)) != B_OK)
        return nullptr;
    bool gif = memcmp(start, "GIF87a", 6) == 0 || memcmp(start, "GIF89a", 6) == 0;
    return gif ? &kGIFFormat : nullptr;
}

status_t decode(const TranslationRequest& request)
{
    PictureLimits limits = request.settings.Limits();
    // The lambda captures by reference and builds its GIFDecoder when called, so it must run
    // before this function returns.
    return decode_with_frames(request.source, request.destination, request.ioExtension, limits, GIFFrames::Make, [&]() {
        GIFDecoder decoder(request.source, request.destination, request.ioExtension, limits);
        return decoder.Decode();
    });
}

status_t encode(const TranslationRequest& request)
{
    const TranslatorSettings& settings = request.settings;
    GIFEncoderSettings encoding;
    // Any stored number but kSystemPalette becomes kOptimalPalette: a stored 7 reaches the encoder
    // as 0, never as an unknown palette.
    encoding.palette = settings.Int32(GIF_SETTING_PALETTE) == kSystemPalette ? kSystemPalette : kOptimalPalette;
    encoding.dither = settings.Bool(GIF_SETTING_DITHER);
    encoding.interlace = settings.Bool(GIF_SETTING_INTERLACE);
    encoding.transparency = settings.Bool(GIF_SETTING_TRANSPARENCY);
    encoding.comment = comment_from(request.ioExtension);
    GIFEncoder encoder(request.source, request.destination, encoding, settings.Limits());
    return encoder.Encode();
}

const SettingChoice kPalettes[] = {
    {"Made for the picture", kOptimalPalette},
    {"System palette", kSystemPalette},
};
const SettingControl kControls[] = {
    {SettingControl::kMenu, GIF_SETTING_PALETTE, "Palette", 0, 0, kPalettes},
    {SettingControl::kCheckBox, GIF_SETTING_DITHER, "Dither to the palette", 0, 0, {}},
    {SettingControl::kCheckBox, GIF_SETTING_INTERLACE, "Interlaced", 0, 0, {}},
    {SettingControl::kCheckBox, GIF_SETTING_TRANSPARENCY, "Keep transparency", 0, 0, {}},
};

const translator_signature kSignatures[] = {signature_at(0, "GIF87a"), signature_at(0, "GIF89a")};

const TranslatorDefinition kDefinition = {
    "GIF images",
    "Reads GIF files, animated ones frame by frame, and writes GIF files (giflib, libimagequant).",
    100,
    kFormats,  // input
    kFormats,  // output
    GIF_SETTINGS_NAME,
    gif_default_settings,
    format_of,
    kSignatures,
    decode,
    encode,
    kControls,
};

}  // namespace

BMessage gif_default_settings()
{
    BMessage settings;
    // These defaults also suit encode's fallback, which picks kOptimalPalette too.
    settings.AddInt32(GIF_SETTING_PALETTE, kOptimalPalette);
    settings.AddBool(GIF_SETTING_DITHER, true);
    settings.AddBool(GIF_SETTING_INTERLACE, false);
    settings.AddBool(GIF_SETTING_TRANSPARENCY, true);
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

DEFINE_TRANSLATOR_ENTRIES(kDefinition)
