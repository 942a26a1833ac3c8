/*
 * Describes JPEG XL to the shared translator code: kDefinition gathers the formats, signatures,
 * default settings, controls and the three callbacks, and the macro at the end builds the entry
 * points from it. format_of recognises a source by its first bytes, decode offers both JXLFrames
 * and JXLDecoder to decode_with_frames, and encode turns the user's settings into a JXLEncoder
 * run.
 */
#include "JXLTranslator.h"

#include <jxl/decode.h>

#include <algorithm>

#include "ColorProfile.h"
#include "DataIO.h"
#include "JXLDecoder.h"
#include "JXLEncoder.h"
#include "JXLFrames.h"
#include "FrameDelivery.h"
#include "PictureOrientation.h"
#include "SharedSettings.h"
#include "SourceReader.h"
#include "TranslatorDefinition.h"
#include "TranslatorFormats.h"
#include "TranslatorGlue.h"
#include "TranslatorHooks.h"

using namespace translators;

namespace {

const translation_format kJXLFormat = {JXL_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.7f, "image/jxl", "JPEG XL image"};
constexpr translation_format kBitsFormat = bits_format("JPEG XL", 0.4f, 0.6f);
const translation_format kFormats[] = {kJXLFormat, kBitsFormat};

// A bare codestream starts with FF 0A, the container with its signature box.
const translation_format* format_of(BPositionIO* source)
{
    // Twelve bytes are enough for the longer of the two signatures. ReadAt leaves the source's
    // position alone, so a later read starts at the same place.
    uint8 start[12];
    ssize_t got = source->ReadAt(source->Position(), start, sizeof(start));
    // Also catches a negative error code from ReadAt.
    if (got < 2)
        return nullptr;
    JxlSignature signature = JxlSignatureCheck(start, (size_t)got);
    return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER ? &kJXLFormat : nullptr;
}

status_t decode(const TranslationRequest& request)
{
    PictureLimits limits = request.settings.Limits();
    return decode_with_frames(request.source, request.destination, request.ioExtension, limits, JXLFrames::Make, [&]() {
        JXLDecoder decoder(request.source, request.destination, request.ioExtension, limits,
                           picture_read_settings(request.settings));
        return decoder.Decode();
    });
}

status_t encode(const TranslationRequest& request)
{
    const TranslatorSettings& settings = request.settings;
    JXLEncoderSettings writing;
    // Stored settings can hold any number, so they are brought into the ranges JXLEncoderSettings
    // states: a quality of 150 becomes 100, an effort of 0 becomes 1.
    writing.quality = std::clamp(settings.Int32(JXL_SETTING_QUALITY), 0, 100);
    writing.lossless = settings.Bool(JXL_SETTING_LOSSLESS);
    writing.effort = std::clamp(settings.Int32(JXL_SETTING_EFFORT), 1, 9);
    JXLEncoder encoder(request.source, request.destination, writing, settings.Limits());
    return encoder.Encode();
}

const SettingControl kControls[] = {
    quality_control(JXL_SETTING_QUALITY),
    lossless_control(JXL_SETTING_LOSSLESS),
    {SettingControl::kSlider, JXL_SETTING_EFFORT, "Encoding effort", 1, 9, {}},
    kApplyOrientationControl,
    kConvertProfilesControl,
};

// The second signature begins with zero bytes, so its length has to come from the array and not
// from a search for the terminator.
const translator_signature kSignatures[] = {signature_at(0, "\xFF\x0A"), signature_at(0, "\0\0\0\x0CJXL \r\n\x87\n")};

const TranslatorDefinition kDefinition = {
    "JPEG XL images",
    "Reads and writes JPEG XL pictures, lossy and lossless (libjxl).",
    100,
    kFormats,  // input
    kFormats,  // output
    JXL_SETTINGS_NAME,
    jxl_default_settings,
    format_of,
    kSignatures,
    decode,
    encode,
    kControls,
};

}  // namespace

// Quality, lossless and effort match the initial values in JXLEncoderSettings; change them
// together.
BMessage jxl_default_settings()
{
    BMessage settings;
    settings.AddInt32(JXL_SETTING_QUALITY, 90);
    settings.AddBool(JXL_SETTING_LOSSLESS, false);
    settings.AddInt32(JXL_SETTING_EFFORT, 7);
    add_read_defaults(settings);
    return settings;
}

DEFINE_TRANSLATOR_ENTRIES(kDefinition)
