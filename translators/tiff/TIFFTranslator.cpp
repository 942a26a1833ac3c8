/*
 * Describes TIFF reading and writing to the translator framework through kDefinition, which ties
 * together the formats, signatures, settings, controls and the functions that do the work.
 * Recognition looks at four bytes, decoding goes to TIFFDecoder, and encode checks the compression
 * setting before it runs a TIFFEncoder.
 */
#include "TIFFTranslator.h"

#include <cstring>

#include "ColorProfile.h"
#include "DataIO.h"
#include "PictureOrientation.h"
#include "SharedSettings.h"
#include "SourceReader.h"
#include "TIFFDecoder.h"
#include "TIFFEncoder.h"
#include "TranslatorDefinition.h"
#include "TranslatorFormats.h"
#include "TranslatorGlue.h"
#include "TranslatorHooks.h"

using namespace translators;

namespace {

const translation_format kTIFFFormat = {TIFF_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.7f, 0.6f, "image/tiff", "TIFF image"};
constexpr translation_format kBitsFormat = bits_format("TIFF", 0.4f, 0.6f);
const translation_format kFormats[] = {kTIFFFormat, kBitsFormat};

// Classic and big TIFF, in either byte order.
const translation_format* format_of(BPositionIO* source)
{
    uint8 start[4];
    if (read_exactly_at(source, source->Position(), start, sizeof(start)) != B_OK)
        return nullptr;
    // The number after the byte order mark is 42 for classic and 43 for big TIFF, stored in that
    // order: 42 is the bytes 42, 0 after "II" but 0, 42 after "MM".
    bool tiff = (memcmp(start, "II", 2) == 0 && (start[2] == 42 || start[2] == 43) && start[3] == 0)
                || (memcmp(start, "MM", 2) == 0 && start[2] == 0 && (start[3] == 42 || start[3] == 43));
    return tiff ? &kTIFFFormat : nullptr;
}

status_t encode(const TranslationRequest& request)
{
    int32 compression = request.settings.Int32(TIFF_SETTING_COMPRESSION);
    // A stored setting can hold any number. One the writer does not offer, such as 7, becomes LZW,
    // and the accepted codes all fit the uint16 cast below.
    if (!is_offered_tiff_compression(compression))
        compression = COMPRESSION_LZW;
    TIFFEncoder encoder(request.source, request.destination, (uint16)compression, comment_from(request.ioExtension));
    return encoder.Encode();
}

// Keep in step with is_offered_tiff_compression: a choice missing there would be written as LZW.
const SettingChoice kCompressions[] = {
    {"None", COMPRESSION_NONE},
    {"LZW", COMPRESSION_LZW},
    {"Deflate", COMPRESSION_ADOBE_DEFLATE},
    {"PackBits", COMPRESSION_PACKBITS},
};
const SettingControl kControls[] = {
    {SettingControl::kMenu, TIFF_SETTING_COMPRESSION, "Compression", 0, 0, kCompressions},
    kApplyOrientationControl,
    kConvertProfilesControl,
};

// '*' is 42 and '+' is 43, so these are the same four openings format_of accepts; change both
// together.
const translator_signature kSignatures[] = {signature_at(0, "II*\0"), signature_at(0, "II+\0"),
                                            signature_at(0, "MM\0*"), signature_at(0, "MM\0+")};

const TranslatorDefinition kDefinition = {
    "TIFF images",
    "Reads the first picture of TIFF files, in strips or tiles, and writes TIFF files (libtiff).",
    100,
    kFormats,  // input
    kFormats,  // output
    TIFF_SETTINGS_NAME,
    tiff_default_settings,
    format_of,
    kSignatures,
    decode_with_read_settings<TIFFDecoder>,
    encode,
    kControls,
};

}  // namespace

BMessage tiff_default_settings()
{
    BMessage settings;
    // The same compression encode falls back to.
    settings.AddInt32(TIFF_SETTING_COMPRESSION, COMPRESSION_LZW);
    add_read_defaults(settings);
    return settings;
}

DEFINE_TRANSLATOR_ENTRIES(kDefinition)
