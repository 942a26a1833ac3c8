/*
 * Describes the BMP translator to the shared translator code: formats, signature, settings,
 * controls and the functions to call. Recognition goes through format_of, reading through
 * BMPDecoder and writing through encode, which builds a BMPEncoder from the request's settings.
 */
#include "BMPTranslator.h"

#include "BMPDecoder.h"
#include "BMPEncoder.h"
#include "DataIO.h"
#include "SourceReader.h"
#include "TranslatorDefinition.h"
#include "TranslatorFormats.h"
#include "TranslatorGlue.h"
#include "TranslatorHooks.h"

using namespace translators;

namespace {

const translation_format kBMPFormat = {BMP_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/bmp", "BMP image"};
constexpr translation_format kBitsFormat = bits_format("BMP", 0.4f, 0.6f);
const translation_format kFormats[] = {kBMPFormat, kBitsFormat};

// Reads 18 bytes, the file header and the size field after it, which is the least looks_like_bmp
// accepts. A shorter source gives null.
const translation_format* format_of(BPositionIO* source)
{
    uint8 start[18];
    bool bmp = read_exactly_at(source, source->Position(), start, sizeof(start)) == B_OK
               && looks_like_bmp(start, sizeof(start));
    return bmp ? &kBMPFormat : nullptr;
}

status_t encode(const TranslationRequest& request)
{
    BMPEncoder encoder(request.source, request.destination, request.settings.Int32(BMP_SETTING_BITS),
                       request.settings.Limits());
    return encoder.Encode();
}

// The number beside each label is the value the encoder receives as its bit count.
const SettingChoice kDepths[] = {
    {"24 bits a pixel", 24},
    {"32 bits a pixel (with transparency)", 32},
    {"8 bits a pixel (a palette)", 8},
};
const SettingControl kControls[] = {
    {SettingControl::kMenu, BMP_SETTING_BITS, "Colours", 0, 0, kDepths},
};

const translator_signature kSignatures[] = {signature_at(0, "BM")};

const TranslatorDefinition kDefinition = {
    "BMP images",
    "Reads Windows and OS/2 BMP pictures of every depth, run-length compressed ones too, and writes BMP files.",
    100,
    kFormats,  // input
    kFormats,  // output
    BMP_SETTINGS_NAME,
    bmp_default_settings,
    format_of,
    kSignatures,
    decode_within_limits<BMPDecoder>,
    encode,
    kControls,
};

}  // namespace

// The depth here is the same 24 that BMPEncoder falls back to.
BMessage bmp_default_settings()
{
    BMessage settings;
    settings.AddInt32(BMP_SETTING_BITS, 24);
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

DEFINE_TRANSLATOR_ENTRIES(kDefinition)
