/*
 * Describes the camera raw translator, which reads but does not write, and decides which raw
 * format a file has. format_of first compares the opening bytes with a signature table, then has
 * libraw open the file, and finally picks a format from the DNG flag, the signature or the maker's
 * name. Decoding copies the request's settings into CameraRawReadSettings and leaves the rest to
 * CameraRawDecoder. Several tables here are tied together by position, so their orders must be
 * changed together.
 */
#include "CameraRawTranslator.h"

#include <strings.h>

#include <cstring>

#include "CameraRawDecoder.h"
#include "DataIO.h"
#include "PictureOrientation.h"
#include "SourceReader.h"
#include "TranslatorDefinition.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"

using namespace translators;

namespace {

// Above the TIFF translator's, which also reads the TIFF structure most raw files
// are made of but not their raw data.
const float kQuality = 0.8f;
const float kCapability = 0.8f;

// The values index kRawFormats, so a new kind needs a row at the same place there. kRawKindCount
// must stay last because it sizes that table.
enum RawKind { kDNG, kCR2, kCR3, kCRW, kNEF, kARW, kRAF, kORF, kRW2, kPEF, kSRW, kX3F, kMRW, kOtherRaw, kRawKindCount };

// One row for each RawKind in the enum's order. format_of returns pointers into this table.
const translation_format kRawFormats[kRawKindCount] = {
    {'DNG ', B_TRANSLATOR_BITMAP, kQuality, kCapability, "image/x-adobe-dng", "DNG camera raw picture"},
    {'CR2 ', B_TRANSLATOR_BITMAP, kQuality, kCapability, "image/x-canon-cr2", "Canon CR2 camera raw picture"},
    {'CR3 ', B_TRANSLATOR_BITMAP, kQuality, kCapability, "image/x-canon-cr3", "Canon CR3 camera raw picture"},
    {'CRW ', B_TRANSLATOR_BITMAP, kQuality, kCapability, "image/x-canon-crw", "Canon CRW camera raw picture"},
    {'NEF ', B_TRANSLATOR_BITMAP, kQuality, kCapability, "image/x-nikon-nef", "Nikon NEF camera raw picture"},
    {'ARW ', B_TRANSLATOR_BITMAP, kQuality, kCapability, "image/x-sony-arw", "Sony ARW camera raw picture"},
    {'RAF ', B_TRANSLATOR_BITMAP, kQuality, kCapability, "image/x-fuji-raf", "Fujifilm RAF camera raw picture"},
    {'ORF ', B_TRANSLATOR_BITMAP, kQuality, kCapability, "image/x-olympus-orf", "Olympus ORF camera raw picture"},
    {'RW2 ', B_TRANSLATOR_BITMAP, kQuality, kCapability, "image/x-panasonic-rw2", "Panasonic RW2 camera raw picture"},
    {'PEF ', B_TRANSLATOR_BITMAP, kQuality, kCapability, "image/x-pentax-pef", "Pentax PEF camera raw picture"},
    {'SRW ', B_TRANSLATOR_BITMAP, kQuality, kCapability, "image/x-samsung-srw", "Samsung SRW camera raw picture"},
    {'X3F ', B_TRANSLATOR_BITMAP, kQuality, kCapability, "image/x-sigma-x3f", "Sigma X3F camera raw picture"},
    {'MRW ', B_TRANSLATOR_BITMAP, kQuality, kCapability, "image/x-minolta-mrw", "Minolta MRW camera raw picture"},
    {'DCRW', B_TRANSLATOR_BITMAP, kQuality, kCapability, "image/x-dcraw", "Camera raw picture"},
};

// How raw files start. Files that start otherwise are left alone: libraw also
// guesses headerless formats from a file's length alone, which any file may have.
// The signatures and, beside them in the same order, the kind each one means
// (kOtherRaw: decided by the camera's maker).
const translator_signature kSignatures[] = {
    signature_at(0, "II*\0"),    signature_at(0, "MM\0*"), signature_at(0, "IIRO"),     signature_at(0, "IIRS"),
    signature_at(0, "MMOR"),     signature_at(0, "IIU\0"), signature_at(0, "FUJIFILM"), signature_at(4, "ftypcrx "),
    signature_at(6, "HEAPCCDR"), signature_at(0, "\0MRM"), signature_at(0, "FOVb"),
};
// Entry 7, for example, pairs "ftypcrx " with kCR3. The first two are the plain TIFF starts,
// shared by many makers, hence kOtherRaw.
const RawKind kSignatureKinds[] = {kOtherRaw, kOtherRaw, kORF, kORF, kORF, kRW2, kRAF, kCR3, kCRW, kMRW, kX3F};
// Compares the lengths alone; the matching order has to be kept by hand.
static_assert(sizeof(kSignatureKinds) / sizeof(kSignatureKinds[0]) == sizeof(kSignatures) / sizeof(kSignatures[0]),
              "every signature has its kind");

// The make is a prefix compared without regard to case, so "Nikon" also matches "NIKON
// CORPORATION".
struct MakerKind {
    const char* make;
    RawKind kind;
};

// The raw files of TIFF structure, told apart by the maker.
const MakerKind kMakerKinds[] = {
    {"Canon", kCR2},     {"Nikon", kNEF}, {"Sony", kARW},   {"Olympus", kORF}, {"OM Digital", kORF},
    {"Panasonic", kRW2}, {"Leica", kRW2}, {"Pentax", kPEF}, {"Ricoh", kPEF},   {"Samsung", kSRW},
};

// The index of the first signature the data begins with, or -1.
int signature_of(BPositionIO* source)
{
    // Enough for the signature that reaches furthest, "HEAPCCDR", which ends at byte 14. A longer
    // or later one may need a larger buffer.
    uint8 start[16];
    // ReadAt leaves the source's position where it was, so libraw can start from the same place
    // afterwards.
    ssize_t got = source->ReadAt(source->Position(), start, sizeof(start));
    for (size_t i = 0; i < sizeof(kSignatures) / sizeof(kSignatures[0]); i++) {
        const translator_signature& signature = kSignatures[i];
        // Tested before comparing, so bytes that were not read are never looked at. A failed read
        // gives a negative count, which matches nothing.
        if (got >= (ssize_t)(signature.offset + signature.length)
            && memcmp(start + signature.offset, signature.bytes, signature.length) == 0)
            return int(i);
    }
    return -1;
}

// The signature must be a valid index, not -1. The tests run from the surest evidence to the
// weakest.
RawKind kind_of(int signature, const CameraRawFile& file)
{
    // Comes first because a DNG starts like other TIFF files and may name a maker from the table:
    // a Leica DNG would otherwise become kRW2.
    if (file.isDNG)
        return kDNG;
    if (kSignatureKinds[signature] != kOtherRaw)
        return kSignatureKinds[signature];
    for (const MakerKind& entry : kMakerKinds) {
        if (strncasecmp(file.make, entry.make, strlen(entry.make)) == 0)
            return entry.kind;
    }
    // A maker that is not listed still gets the general camera raw format, since libraw could open
    // the file.
    return kOtherRaw;
}

// Only files that start as raw files do, and then only those libraw reads as a
// camera's.
const translation_format* format_of(BPositionIO* source)
{
    // The cheap look at the first bytes spares libraw from opening files that cannot match.
    int signature = signature_of(source);
    CameraRawFile file;
    if (signature < 0 || CameraRawDecoder::Identify(source, &file) != B_OK)
        return nullptr;
    return &kRawFormats[kind_of(signature, file)];
}

// Settings are looked up under the same names that camera_raw_default_settings adds and the
// controls below edit.
status_t decode(const TranslationRequest& request)
{
    CameraRawReadSettings reading;
    reading.applyOrientation = request.settings.Bool(kApplyOrientationField);
    reading.preview = request.settings.Bool(CAMERA_RAW_SETTING_PREVIEW);
    CameraRawDecoder decoder(request.source, request.destination, request.ioExtension, request.settings.Limits(),
                             reading);
    return decoder.Decode();
}

const SettingControl kControls[] = {
    {SettingControl::kCheckBox, CAMERA_RAW_SETTING_PREVIEW, "Show the camera's preview (faster)", 0, 0, {}},
    {SettingControl::kCheckBox, kApplyOrientationField, kApplyOrientationLabel, 0, 0, {}},
};

// The bitmap stream is the sole output, in keeping with the null encoder in the definition.
const translation_format kOutputFormats[] = {bits_format("Camera RAW", 0.4f, 0.6f)};

const TranslatorDefinition kDefinition = {
    "Camera RAW images",
    "Reads the raw files of digital cameras: the full picture or the camera's preview (libraw).",
    100,
    kRawFormats,
    kOutputFormats,
    CAMERA_RAW_SETTINGS_NAME,
    camera_raw_default_settings,
    format_of,
    kSignatures,
    decode,
    nullptr,  // writes nothing
    kControls,
};

}  // namespace

// The two switches repeat the defaults in CameraRawReadSettings: the full picture, turned upright.
// Change both places together.
BMessage camera_raw_default_settings()
{
    BMessage settings;
    settings.AddBool(CAMERA_RAW_SETTING_PREVIEW, false);
    settings.AddBool(kApplyOrientationField, true);
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

DEFINE_TRANSLATOR_ENTRIES(kDefinition)
