/*
 * Connects the AVIF reader, writer and frame source to the shared translator framework through one
 * definition table. A request carries its streams and settings; decode and encode turn those
 * settings into limits and options, then run a decoder or encoder that lives only for that
 * request. The same format list serves for input and output.
 */
#include "AVIFTranslator.h"

#include <avif/avif.h>

#include <algorithm>

#include "AVIFDecoder.h"
#include "AVIFEncoder.h"
#include "AVIFFrames.h"
#include "FrameDelivery.h"
#include "ColorProfile.h"
#include "DataIO.h"
#include "PictureOrientation.h"
#include "SharedSettings.h"
#include "SourceReader.h"
#include "TranslatorDefinition.h"
#include "TranslatorFormats.h"
#include "TranslatorGlue.h"
#include "TranslatorHooks.h"

using namespace translators;

namespace {

const translation_format kAVIFFormat = {AVIF_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.7f, "image/avif", "AVIF image"};
constexpr translation_format kBitsFormat = bits_format("AVIF", 0.4f, 0.6f);
const translation_format kFormats[] = {kAVIFFormat, kBitsFormat};

// The file type box sits at the start and lists the brands in its first bytes.
const size_t kFileTypeBytes = 256;

// Recognises a file by its brands and returns null for anything else. ReadAt leaves the stream
// position where it was, so later readers start from the same place.
const translation_format* format_of(BPositionIO* source)
{
    uint8 start[kFileTypeBytes];
    ssize_t got = source->ReadAt(source->Position(), start, sizeof(start));
    // Twelve bytes hold the box size, the box type and the major brand; with less there is nothing
    // to judge. A file shorter than the buffer is fine, as only the bytes read are passed on.
    if (got < 12)
        return nullptr;
    avifROData data = {start, (size_t)got};
    return avifPeekCompatibleFileType(&data) == AVIF_TRUE ? &kAVIFFormat : nullptr;
}

status_t decode(const TranslationRequest& request)
{
    PictureLimits limits = request.settings.Limits();
    return decode_with_frames(request.source, request.destination, request.ioExtension, limits, AVIFFrames::Make,
                              [&]() {
                                  // Builds the decoder for the single picture only when this
                                  // callback is run; the frame path uses AVIFFrames::Make instead.
                                  // The captures are references, so the callback must not outlive
                                  // this call.
                                  AVIFDecoder decoder(request.source, request.destination, request.ioExtension, limits,
                                                      picture_read_settings(request.settings));
                                  return decoder.Decode();
                              });
}

status_t encode(const TranslationRequest& request)
{
    const TranslatorSettings& settings = request.settings;
    AVIFEncoderSettings writing;
    // Stored settings may hold any integer, so they are forced into range here: a quality of 150
    // becomes 100. The quantizer formula relies on 0..100.
    writing.quality = std::clamp(settings.Int32(AVIF_SETTING_QUALITY), 0, 100);
    writing.lossless = settings.Bool(AVIF_SETTING_LOSSLESS);
    writing.speed = std::clamp(settings.Int32(AVIF_SETTING_SPEED), AVIF_SPEED_SLOWEST, AVIF_SPEED_FASTEST);
    AVIFEncoder encoder(request.source, request.destination, writing, settings.Limits());
    return encoder.Encode();
}

const SettingControl kControls[] = {
    quality_control(AVIF_SETTING_QUALITY),
    lossless_control(AVIF_SETTING_LOSSLESS),
    {SettingControl::kSlider, AVIF_SETTING_SPEED, "Encoding speed", AVIF_SPEED_SLOWEST, AVIF_SPEED_FASTEST, {}},
    kApplyOrientationControl,
    kConvertProfilesControl,
};

// The type follows the four-byte box size, hence offset 4. Other formats share this mark, so the
// brand check in format_of settles the matter.
const translator_signature kSignatures[] = {signature_at(4, "ftyp")};

const TranslatorDefinition kDefinition = {
    "AVIF images",
    "Reads and writes AVIF pictures, lossy and lossless (libavif).",
    100,
    kFormats,  // input
    kFormats,  // output
    AVIF_SETTINGS_NAME,
    avif_default_settings,
    format_of,
    kSignatures,
    decode,
    encode,
    kControls,
    fits_within_limits<avif_picture_fits>,
};

}  // namespace

BMessage avif_default_settings()
{
    // Quality, lossless and speed repeat the defaults of AVIFEncoderSettings; change them
    // together.
    BMessage settings;
    settings.AddInt32(AVIF_SETTING_QUALITY, 80);
    settings.AddBool(AVIF_SETTING_LOSSLESS, false);
    settings.AddInt32(AVIF_SETTING_SPEED, 6);
    add_read_defaults(settings);
    return settings;
}

DEFINE_TRANSLATOR_ENTRIES(kDefinition)
