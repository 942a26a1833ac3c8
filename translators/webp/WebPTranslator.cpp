/*
 * Describes the WebP format to the translator framework and supplies its hooks in kDefinition.
 * Recognition looks at the first 12 bytes; decoding sends animations to the frame compositor and
 * stills to the still decoder; encoding takes quality and mode from the settings.
 */
#include "WebPTranslator.h"

#include <algorithm>
#include <cstring>

#include "ColorProfile.h"
#include "DataIO.h"
#include "PictureOrientation.h"
#include "SharedSettings.h"
#include "SourceReader.h"
#include "TranslatorDefinition.h"
#include "TranslatorFormats.h"
#include "TranslatorGlue.h"
#include "TranslatorHooks.h"
#include "WebPDecoder.h"
#include "WebPEncoder.h"
#include "WebPFrames.h"
#include "FrameDelivery.h"

using namespace translators;

namespace {

// The two numbers are the quality and capability by which this translator is ranked against others
// for the same type; the plain bitmap format gets lower ones.
const translation_format kWebPFormat = {WEBP_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.7f, "image/webp", "WebP image"};
constexpr translation_format kBitsFormat = bits_format("WebP", 0.4f, 0.6f);
const translation_format kFormats[] = {kWebPFormat, kBitsFormat};

// Both tags are needed, since other RIFF files such as WAV begin with the same four bytes. Bytes 4
// to 7 hold the file's size and are ignored. A source too short for 12 bytes is not WebP.
const translation_format* format_of(BPositionIO* source)
{
    char start[12];
    if (read_exactly_at(source, source->Position(), start, sizeof(start)) != B_OK)
        return nullptr;
    bool webp = memcmp(start, "RIFF", 4) == 0 && memcmp(start + 8, "WEBP", 4) == 0;
    return webp ? &kWebPFormat : nullptr;
}

status_t decode(const TranslationRequest& request)
{
    PictureLimits limits = request.settings.Limits();
    // The incremental decoder reads stills only: an animation's frames, the first
    // included, come composited from the animation decoder.
    if (is_animated_webp(request.source))
        return deliver_frame(request.source, request.destination, request.ioExtension, limits, WebPFrames::Make);
    // The lambda holds `request` and `limits` by reference, so it must not be kept after this
    // function returns.
    return decode_with_frames(request.source, request.destination, request.ioExtension, limits, WebPFrames::Make,
                              [&]() {
                                  WebPDecoder decoder(request.source, request.destination, request.ioExtension, limits,
                                                      picture_read_settings(request.settings));
                                  return decoder.Decode();
                              });
}

status_t encode(const TranslationRequest& request)
{
    const TranslatorSettings& settings = request.settings;
    // Stored settings may hold any number: 150 becomes 100 and -5 becomes 0, which keeps
    // WebPValidateConfig from refusing the quality.
    int quality = std::clamp(settings.Int32(WEBP_SETTING_QUALITY), 0, 100);
    WebPEncoder encoder(request.source, request.destination, quality, settings.Bool(WEBP_SETTING_LOSSLESS),
                        settings.Limits());
    return encoder.Encode();
}

const SettingControl kControls[] = {
    quality_control(WEBP_SETTING_QUALITY),
    lossless_control(WEBP_SETTING_LOSSLESS),
    kApplyOrientationControl,
    kConvertProfilesControl,
};

const translator_signature kSignatures[] = {signature_at(8, "WEBP")};

// The size check at the end is the same function Encode calls, so both apply one rule.
const TranslatorDefinition kDefinition = {
    "WebP images",
    "Reads and writes still WebP pictures, lossy and lossless (libwebp).",
    100,
    kFormats,  // input
    kFormats,  // output
    WEBP_SETTINGS_NAME,
    webp_default_settings,
    format_of,
    kSignatures,
    decode,
    encode,
    kControls,
    fits_within_limits<webp_picture_fits>,
};

}  // namespace

// Each key that encode reads gets its default here; a new setting needs an entry here as well as a
// control.
BMessage webp_default_settings()
{
    BMessage settings;
    settings.AddInt32(WEBP_SETTING_QUALITY, 90);
    settings.AddBool(WEBP_SETTING_LOSSLESS, false);
    add_read_defaults(settings);
    return settings;
}

DEFINE_TRANSLATOR_ENTRIES(kDefinition)
