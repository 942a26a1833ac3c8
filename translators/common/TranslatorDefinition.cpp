#include "TranslatorDefinition.h"

#include "BitmapHeader.h"
#include "BitmapStreamReader.h"
#include "TranslatorHooks.h"

namespace translators {

status_t TranslatorDefinition::Identify(BPositionIO* source, BMessage* ioExtension, translator_info* info,
                                        uint32 outType) const
{
    return guarded([&]() -> status_t {
        if (encode != nullptr && IdentifyBitmapInput(source, ioExtension, info, outType) == B_OK)
            return B_OK;
        if (!decodes_to(outType) || !begins_with_signature(source, signatures))
            return B_NO_TRANSLATOR;
        const translation_format* format = recognise(source);
        if (format == nullptr)
            return B_NO_TRANSLATOR;
        fill_info(info, *format);
        return B_OK;
    });
}

status_t TranslatorDefinition::Translate(BPositionIO* source, uint32 inputType, BMessage* ioExtension, uint32 outType,
                                         BPositionIO* destination) const
{
    return guarded([&]() -> status_t {
        if (Reads(inputType) && decodes_to(outType)) {
            TranslatorSettings settings = LoadSettings(ioExtension);
            return decode({source, destination, ioExtension, settings, B_TRANSLATOR_BITMAP});
        }
        if (encode != nullptr && inputType == B_TRANSLATOR_BITMAP && (outType == 0 || Writes(outType))) {
            TranslatorSettings settings = LoadSettings(ioExtension);
            return encode({source, destination, ioExtension, settings, outType != 0 ? outType : FirstWrittenType()});
        }
        return B_NO_TRANSLATOR;
    });
}

status_t TranslatorDefinition::MakeSettingsView(BView** outView, BRect* outExtent) const
{
    return make_settings_view(settingsName, defaultSettings(), controls.Items(), controls.Count(), outView, outExtent);
}

status_t TranslatorDefinition::GetSettings(BMessage* ioExtension) const
{
    return guarded([&]() -> status_t { return LoadSettings(nullptr).CopyTo(ioExtension); });
}

TranslatorSettings TranslatorDefinition::LoadSettings(const BMessage* ioExtension) const
{
    TranslatorSettings settings(settingsName, defaultSettings());
    // The order is defaults, stored settings, then the caller's ioExtension, so that the values
    // for this one call come last.
    settings.Load();
    settings.Override(ioExtension);
    return settings;
}

status_t TranslatorDefinition::IdentifyBitmapInput(BPositionIO* source, BMessage* ioExtension, translator_info* info,
                                                   uint32 outType) const
{
    if (outType != 0 && !Writes(outType))
        return B_NO_TRANSLATOR;
    TranslatorBitmap header;
    if (identify_bitmap_stream(source, &header) != B_OK)
        return B_NO_TRANSLATOR;
    uint32 width = 0;
    uint32 height = 0;
    if (fits != nullptr
        && (check_bitmap_header(header, &width, &height) != B_OK
            || fits(width, height, LoadSettings(ioExtension)) != B_OK))
        return B_NO_TRANSLATOR;
    for (const translation_format& format : inputFormats) {
        if (format.type == B_TRANSLATOR_BITMAP) {
            fill_info(info, format);
            return B_OK;
        }
    }
    return B_NO_TRANSLATOR;
}

std::vector<translator_signature> TranslatorDefinition::ExportedSignatures() const
{
    std::vector<translator_signature> exported(signatures.begin(), signatures.end());
    if (encode != nullptr)
        exported.push_back(kBitmapStreamSignature);
    return exported;
}

bool TranslatorDefinition::Reads(uint32 type) const
{
    if (encode != nullptr && type == B_TRANSLATOR_BITMAP)
        return false;
    for (const translation_format& format : inputFormats) {
        if (format.type == type)
            return true;
    }
    return false;
}

bool TranslatorDefinition::Writes(uint32 type) const
{
    if (encode == nullptr || type == B_TRANSLATOR_BITMAP)
        return false;
    for (const translation_format& format : outputFormats) {
        if (format.type == type)
            return true;
    }
    return false;
}

uint32 TranslatorDefinition::FirstWrittenType() const
{
    for (const translation_format& format : outputFormats) {
        if (format.type != B_TRANSLATOR_BITMAP)
            return format.type;
    }
    return 0;
}

}  // namespace translators
