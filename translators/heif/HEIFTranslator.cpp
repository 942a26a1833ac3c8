/*
 * Recognizes HEIC and HEIF data, and hands decoding and encoding to HEIFDecoder and HEIFEncoder.
 * The translator entries generated on the last line take everything from kDefinition, which ties
 * together the format tables, the default settings, the recognizer and the two conversion
 * functions. HEIF is only an input format: pictures are written as HEIC or as plain bitmaps.
 */
#include "HEIFTranslator.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>

#include "ColorProfile.h"
#include "DataIO.h"
#include "HEIFDecoder.h"
#include "HEIFEncoder.h"
#include "PictureOrientation.h"
#include "SharedSettings.h"
#include "SourceReader.h"
#include "TranslatorDefinition.h"
#include "TranslatorFormats.h"
#include "TranslatorGlue.h"
#include "TranslatorHooks.h"

using namespace translators;

namespace {

const translation_format kHEICFormat = {HEIC_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.7f, "image/heic", "HEIC image"};
const translation_format kHEIFFormat = {HEIF_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.6f, "image/heif", "HEIF image"};
constexpr translation_format kBitsFormat = bits_format("HEIF", 0.4f, 0.6f);
const translation_format kInputFormats[] = {kHEICFormat, kHEIFFormat, kBitsFormat};
const translation_format kOutputFormats[] = {kHEICFormat, kBitsFormat};

// The file type box sits at the start and lists the brands in its first bytes.
const size_t kFileTypeBytes = 256;

// HEIC for HEVC brands, HEIF for the generic ones; AVIF files are the AVIF
// translator's, even when their main brand is the generic one.
const translation_format* format_of(BPositionIO* source)
{
    uint8 start[kFileTypeBytes];
    ssize_t got = source->ReadAt(source->Position(), start, sizeof(start));
    // Twelve bytes hold the box size (0 to 3), "ftyp" (4 to 7) and the main brand (8 to 11). The
    // signed comparison also turns away a failed read, whose count is negative.
    if (got < 12 || heif_check_filetype(start, (int)got) != heif_filetype_yes_supported)
        return nullptr;
    // This must come before the MIME type test: an AVIF file whose main brand is generic would
    // otherwise pass as image/heif.
    if (heif_has_compatible_brand(start, (int)got, "avif") || heif_has_compatible_brand(start, (int)got, "avis"))
        return nullptr;
    const char* mime = heif_get_file_mime_type(start, (int)got);
    if (strcmp(mime, "image/heic") == 0)
        return &kHEICFormat;
    if (strcmp(mime, "image/heif") == 0)
        return &kHEIFFormat;
    // Image sequences end here, since libheif gives them MIME types of their own.
    return nullptr;
}

status_t encode(const TranslationRequest& request)
{
    HEIFEncoderSettings writing;
    // A stored quality can be any int32: 150 becomes 100 and -5 becomes 0.
    writing.quality = std::clamp(request.settings.Int32(HEIF_SETTING_QUALITY), 0, 100);
    writing.lossless = request.settings.Bool(HEIF_SETTING_LOSSLESS);
    HEIFEncoder encoder(request.source, request.destination, writing, request.settings.Limits());
    return encoder.Encode();
}

const SettingControl kControls[] = {
    quality_control(HEIF_SETTING_QUALITY),
    lossless_control(HEIF_SETTING_LOSSLESS),
    kApplyOrientationControl,
    kConvertProfilesControl,
};

// The box's four size bytes vary from file to file, so the match starts at its type.
const translator_signature kSignatures[] = {signature_at(4, "ftyp")};

const TranslatorDefinition kDefinition = {
    "HEIF images",
    "Reads HEIF and HEIC pictures and writes HEIC, lossy and lossless (libheif).",
    100,
    kInputFormats,   // HEIC, HEIF
    kOutputFormats,  // HEIC
    HEIF_SETTINGS_NAME,
    heif_default_settings,
    format_of,
    kSignatures,
    decode_with_read_settings<HEIFDecoder>,
    encode,
    kControls,
    fits_within_limits<heif_picture_fits>,
};

}  // namespace

BMessage heif_default_settings()
{
    BMessage settings;
    settings.AddInt32(HEIF_SETTING_QUALITY, 80);
    settings.AddBool(HEIF_SETTING_LOSSLESS, false);
    add_read_defaults(settings);
    return settings;
}

DEFINE_TRANSLATOR_ENTRIES(kDefinition)
