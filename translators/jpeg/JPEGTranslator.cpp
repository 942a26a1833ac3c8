/*
 * Connects the JPEG decoder and encoder to the translator framework through one table,
 * kDefinition, which gathers the formats, the settings controls and the functions above it.
 * format_of recognises a JPEG source, while decode and encode turn the request's settings into the
 * options of their class, build an object for that one request and run it. jpeg_default_settings
 * fills in the same keys that decode and encode look up.
 */
#include "JPEGTranslator.h"

#include <algorithm>

#include "ColorProfile.h"
#include "DataIO.h"
#include "JPEGDecoder.h"
#include "JPEGEncoder.h"
#include "SharedSettings.h"
#include "SourceReader.h"
#include "TranslatorDefinition.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"

using namespace translators;

namespace {

const translation_format kJPEGFormat = {JPEG_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.7f, 0.8f, "image/jpeg", "JPEG image"};
constexpr translation_format kBitsFormat = bits_format("JPEG", 0.4f, 0.6f);
const translation_format kFormats[] = {kJPEGFormat, kBitsFormat};

// A start-of-image marker followed by another marker.
const translation_format* format_of(BPositionIO* source)
{
    uint8 start[3];
    // A source too short for three bytes fails the read and counts as not JPEG, just like one with
    // other bytes.
    if (read_exactly_at(source, source->Position(), start, sizeof(start)) != B_OK)
        return nullptr;
    return start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF ? &kJPEGFormat : nullptr;
}

status_t decode(const TranslationRequest& request)
{
    const TranslatorSettings& settings = request.settings;
    PictureReadSettings reading;
    reading.applyOrientation = settings.Bool(JPEG_SETTING_ORIENTATION);
    reading.convertProfiles = settings.Bool(kConvertProfilesField);
    JPEGDecoder decoder(request.source, request.destination, request.ioExtension, settings.Limits(), reading);
    return decoder.Decode();
}

status_t encode(const TranslationRequest& request)
{
    const TranslatorSettings& settings = request.settings;
    JPEGEncoderSettings encoding;
    // Brings a setting outside the range to its nearest end: 0 becomes 1 and 150 becomes 100.
    encoding.quality = std::clamp(settings.Int32(JPEG_SETTING_QUALITY), 1, 100);
    encoding.progressive = settings.Bool(JPEG_SETTING_PROGRESSIVE);
    // Works through the order of the enum's values: -1 becomes 4:4:4 and 7 becomes 4:2:0.
    encoding.subsampling =
        std::clamp(settings.Int32(JPEG_SETTING_SUBSAMPLING), int32(kSubsampling444), int32(kSubsampling420));
    // The encoder's settings hold just this pointer, so the text has to stay valid until Encode
    // returns.
    encoding.comment = comment_from(request.ioExtension);
    JPEGEncoder encoder(request.source, request.destination, encoding);
    return encoder.Encode();
}

status_t fits(uint32 width, uint32 height, const TranslatorSettings&)
{
    // Shares its check with JPEGEncoder::Encode, so both agree on the largest side.
    return jpeg_picture_fits(width, height);
}

const SettingChoice kSubsamplings[] = {
    {"4:4:4 (none)", kSubsampling444},
    {"4:2:2", kSubsampling422},
    {"4:2:0", kSubsampling420},
};
const SettingControl kControls[] = {
    quality_control(JPEG_SETTING_QUALITY, 1),
    {SettingControl::kCheckBox, JPEG_SETTING_PROGRESSIVE, "Progressive", 0, 0, {}},
    {SettingControl::kMenu, JPEG_SETTING_SUBSAMPLING, "Colour subsampling", 0, 0, kSubsamplings},
    {SettingControl::kCheckBox, JPEG_SETTING_ORIENTATION, "Turn pictures upright as their EXIF data says", 0, 0, {}},
    kConvertProfilesControl,
};

// The same three bytes format_of tests, so a change to one belongs in the other too.
const translator_signature kSignatures[] = {signature_at(0, "\xFF\xD8\xFF")};

const TranslatorDefinition kDefinition = {
    "JPEG images",
    "Reads and writes JPEG pictures, baseline and progressive (libjpeg-turbo).",
    100,
    kFormats,  // input
    kFormats,  // output
    JPEG_SETTINGS_NAME,
    jpeg_default_settings,
    format_of,
    kSignatures,
    decode,
    encode,
    kControls,
    fits,
};

}  // namespace

BMessage jpeg_default_settings()
{
    BMessage settings;
    // Quality, progressive and subsampling repeat the initial values in JPEGEncoderSettings.
    // encode overwrites those with the settings it is given, so these are the ones that count for
    // a translation.
    settings.AddInt32(JPEG_SETTING_QUALITY, 90);
    settings.AddBool(JPEG_SETTING_PROGRESSIVE, false);
    settings.AddInt32(JPEG_SETTING_SUBSAMPLING, kSubsampling420);
    settings.AddBool(JPEG_SETTING_ORIENTATION, true);
    add_profile_and_limit_defaults(settings);
    return settings;
}

DEFINE_TRANSLATOR_ENTRIES(kDefinition)
