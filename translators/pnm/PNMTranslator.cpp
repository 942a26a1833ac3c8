/*
 * Describes the four Netpbm formats to the translator entry points and routes requests to the
 * decoder and encoder. format_of tells the formats apart by the digit in the magic, which is finer
 * than the signature list. Reading accepts all seven kinds of file, but writing offers just the
 * two that PNMEncoder produces.
 */
#include "PNMTranslator.h"

#include "DataIO.h"
#include "PNMDecoder.h"
#include "PNMEncoder.h"
#include "SourceReader.h"
#include "TranslatorDefinition.h"
#include "TranslatorFormats.h"
#include "TranslatorGlue.h"
#include "TranslatorHooks.h"

using namespace translators;

namespace {

const translation_format kPBMFormat = {PBM_IMAGE_TYPE, B_TRANSLATOR_BITMAP,       0.6f,
                                       0.8f,           "image/x-portable-bitmap", "PBM image"};
const translation_format kPGMFormat = {PGM_IMAGE_TYPE, B_TRANSLATOR_BITMAP,        0.6f,
                                       0.8f,           "image/x-portable-graymap", "PGM image"};
const translation_format kPPMFormat = {PPM_IMAGE_TYPE, B_TRANSLATOR_BITMAP,       0.6f,
                                       0.8f,           "image/x-portable-pixmap", "PPM image"};
const translation_format kPAMFormat = {PAM_IMAGE_TYPE, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-arbitrarymap",
                                       "PAM image"};
constexpr translation_format kBitsFormat = bits_format("PNM", 0.4f, 0.6f);
const translation_format kInputFormats[] = {kPBMFormat, kPGMFormat, kPPMFormat, kPAMFormat, kBitsFormat};
// PPM stands ahead of PAM as the usual choice. PBM and PGM are missing because the encoder writes
// no P4 or P5 files.
const translation_format kOutputFormats[] = {kPPMFormat, kPAMFormat, kBitsFormat};

// The format a file's magic names, or nullptr.
const translation_format* format_of(BPositionIO* source)
{
    uint8 start[3];
    if (read_exactly_at(source, source->Position(), start, sizeof(start)) != B_OK || start[0] != 'P')
        return nullptr;
    // Two letters are a weak signature, so white space must follow: "P6\n" passes, while text such
    // as "P6x" does not. A comment directly after the magic, as in "P6#", is not recognised
    // either.
    bool space = start[2] == ' ' || start[2] == '\t' || start[2] == '\n' || start[2] == '\r';
    if (!space)
        return nullptr;
    // The ASCII and binary forms of a format share one entry, so P2 and P5 are both reported as
    // PGM; the decoder tells them apart again from the header.
    switch (start[1]) {
        case '1':
        case '4':
            return &kPBMFormat;
        case '2':
        case '5':
            return &kPGMFormat;
        case '3':
        case '6':
            return &kPPMFormat;
        case '7':
            return &kPAMFormat;
        default:
            return nullptr;
    }
}

status_t encode(const TranslationRequest& request)
{
    // Any type other than PAM gives a PPM file, so a new output format needs a case of its own
    // here.
    PNMEncoder encoder(request.source, request.destination, request.outType == PAM_IMAGE_TYPE,
                       comment_from(request.ioExtension));
    return encoder.Encode();
}

// These cover just the two magic bytes; the white space after them is left to format_of.
const translator_signature kSignatures[] = {signature_at(0, "P1"), signature_at(0, "P2"), signature_at(0, "P3"),
                                            signature_at(0, "P4"), signature_at(0, "P5"), signature_at(0, "P6"),
                                            signature_at(0, "P7")};

const TranslatorDefinition kDefinition = {
    "PNM images",
    "Reads PBM, PGM, PPM and PAM pictures, ASCII and binary; writes PPM and PAM files.",
    100,
    kInputFormats,   // PBM, PGM, PPM, PAM
    kOutputFormats,  // PPM (the usual), PAM
    PNM_SETTINGS_NAME,
    pnm_default_settings,
    format_of,
    kSignatures,
    decode_within_limits<PNMDecoder>,
    encode,
    {},  // no settings view: the picture limit is the only setting
};

}  // namespace

BMessage pnm_default_settings()
{
    BMessage settings;
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

DEFINE_TRANSLATOR_ENTRIES(kDefinition)
