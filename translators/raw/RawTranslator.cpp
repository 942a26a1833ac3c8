// The raw bitmap translator: files that hold a bitmap stream, read as they are.

#include "BitmapStreamReader.h"
#include "DataIO.h"
#include "Message.h"
#include "RawBitmapCopier.h"
#include "TranslatorDefinition.h"
#include "TranslatorFormats.h"
#include "TranslatorHooks.h"

using namespace translators;

namespace {

const translation_format kFormats[] = {
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, B_TRANSLATOR_BITMAP_MIME_TYPE, B_TRANSLATOR_BITMAP_NAME},
};
const translation_format& kBitsFormat = kFormats[0];

BMessage raw_default_settings()
{
    BMessage settings;
    settings.AddInt64(kMaxPictureBytesField, (int64)kDefaultMaxPictureBytes);
    return settings;
}

const translation_format* format_of(BPositionIO* source)
{
    TranslatorBitmap header;
    return identify_bitmap_stream(source, &header) == B_OK ? &kBitsFormat : nullptr;
}

status_t copy(const TranslationRequest& request)
{
    RawBitmapCopier copier(request.source, request.destination, request.ioExtension, request.settings.Limits());
    return copier.Copy();
}

const translator_signature kSignatures[] = {kBitmapStreamSignature};

// Reads the bitmap stream it writes, so it has nothing to encode; nor a settings
// view: the picture limit is the only setting.
const TranslatorDefinition kDefinition = {
    "Raw bitmaps",
    "Reads files that hold a bitmap stream, in any colour space.",
    100,
    kFormats,  // input
    kFormats,  // output
    "Raw",
    raw_default_settings,
    format_of,
    kSignatures,
    copy,
    nullptr,
    {},
};

}  // namespace

DEFINE_TRANSLATOR_ENTRIES(kDefinition)
