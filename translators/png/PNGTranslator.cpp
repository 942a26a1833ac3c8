/*
 * Connects libpng reading and writing to the translator entry points through kDefinition, which
 * hands out the format test, the two conversions, the settings and their controls. A source passes
 * format_of first. Decoding then takes its limits and profile choice from the request and goes
 * either to frame compositing or to a PNGDecoder, while encoding hands the settings to a
 * PNGEncoder.
 */
#include "PNGTranslator.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "ColorProfile.h"
#include "DataIO.h"
#include "APNGFrames.h"
#include "FrameDelivery.h"
#include "PNGDecoder.h"
#include "PNGEncoder.h"
#include "SharedSettings.h"
#include "SourceReader.h"
#include "TranslatorDefinition.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"

using namespace translators;

namespace {

const translation_format kPNGFormat = {PNG_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.8f, "image/png", "PNG image"};
constexpr translation_format kBitsFormat = bits_format("PNG", 0.4f, 0.6f);
const translation_format kFormats[] = {kPNGFormat, kBitsFormat};

const translation_format* format_of(BPositionIO* source)
{
    uint8 start[16];
    if (read_exactly_at(source, source->Position(), start, sizeof(start)) != B_OK)
        return nullptr;
    // A PNG file has an 8-byte signature, then a chunk with a 4-byte length and a 4-byte type. The
    // first type therefore sits at offset 12, and it has to be IHDR. A source with fewer than 16
    // bytes left has already been turned down.
    bool png = png_sig_cmp(start, 0, 8) == 0 && memcmp(start + 12, "IHDR", 4) == 0;
    return png ? &kPNGFormat : nullptr;
}

status_t decode(const TranslationRequest& request)
{
    PictureLimits limits = request.settings.Limits();
    bool convertProfiles = request.settings.Bool(kConvertProfilesField);
    auto make = [convertProfiles]() { return std::unique_ptr<FrameCompositor>(new APNGFrames(convertProfiles)); };
    // A default image outside the animation is no frame: the first frame is composited.
    FrameRequest frames = frame_request(request.ioExtension);
    // This path skips PNGDecoder, which would deliver the default image in place of a frame.
    if (frames.asked && !png_default_image_is_first_frame(request.source))
        return deliver_frame(request.source, request.destination, request.ioExtension, limits, make);
    // The lambda holds references to locals of this function, so it must not be kept beyond this
    // call.
    return decode_with_frames(request.source, request.destination, request.ioExtension, limits, make, [&]() {
        PNGDecoder decoder(request.source, request.destination, request.ioExtension, limits, convertProfiles);
        return decoder.Decode();
    });
}

status_t encode(const TranslationRequest& request)
{
    const TranslatorSettings& settings = request.settings;
    // A stored setting may hold any int32, so it is brought into zlib's range: 12 becomes 9 and -1
    // becomes 0.
    int compression = std::clamp(settings.Int32(PNG_SETTING_COMPRESSION), 0, 9);
    PNGEncoder encoder(request.source, request.destination, compression, settings.Bool(PNG_SETTING_INTERLACE),
                       comment_from(request.ioExtension), settings.Limits());
    return encoder.Encode();
}

const SettingControl kControls[] = {
    {SettingControl::kSlider, PNG_SETTING_COMPRESSION, "Compression level", 0, 9, {}},
    {SettingControl::kCheckBox, PNG_SETTING_INTERLACE, "Interlaced (Adam7)", 0, 0, {}},
    kConvertProfilesControl,
};

const translator_signature kSignatures[] = {signature_at(0, "\x89PNG\r\n\x1a\n")};

const TranslatorDefinition kDefinition = {
    "PNG images",
    "Reads and writes PNG pictures (libpng " PNG_LIBPNG_VER_STRING ").",
    100,
    kFormats,  // input
    kFormats,  // output
    PNG_SETTINGS_NAME,
    png_default_settings,
    format_of,
    kSignatures,
    decode,
    encode,
    kControls,
};

}  // namespace

BMessage png_default_settings()
{
    BMessage settings;
    settings.AddInt32(PNG_SETTING_COMPRESSION, 6);
    settings.AddBool(PNG_SETTING_INTERLACE, false);
    add_profile_and_limit_defaults(settings);
    return settings;
}

DEFINE_TRANSLATOR_ENTRIES(kDefinition)
