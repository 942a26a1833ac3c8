// TranslatorDefinition: what one translator add-on has of its own (its names and
// formats, its settings and their controls, how it recognises, reads and writes its
// format), and DefinedTranslator, which makes the add-on's descriptor and hooks of
// it. The hooks then behave alike in every translator:
//
// - identify: a translator that writes takes a sound bitmap stream when outType is 0
//   or a type it writes and its picture fits what it writes (see fits), and
//   describes it with its bitmap stream input format. Data
//   of its own is taken when outType is 0 or the bitmap stream, the data begins with
//   one of its signatures and recognise names the format the data is in.
// - translate: data of a read format into the bitmap stream (outType 0 too) goes to
//   decode, a bitmap stream into a written type (0: the first one) goes to encode,
//   anything else is B_NO_TRANSLATOR.
//   The settings are loaded only then: the defaults, the user's saved values over
//   them, the ioExtension's over those.
// - make_config_view: the settings view made of the controls; a translator without
//   controls has no such hook.
// - get_config_message: the settings as saved, without an ioExtension.
//
// Nothing thrown in identify, translate or get_config_message leaves the add-on:
// they run guarded. The settings view guards its own making.
//
// The read formats are the input formats, less the bitmap stream in a translator
// that writes: that one is what it writes from. The written types are those of the
// output formats other than the bitmap stream.
//
// The signatures exported beside the descriptor are the definition's, and the bitmap
// stream's magic in a translator that writes.
//
// The hooks are plain functions without a context, so the definition reaches them as
// a template argument. An add-on defines one static TranslatorDefinition and names it
// in DEFINE_TRANSLATOR_ENTRIES, which exports the descriptor and the signatures.
#pragma once

#include <vector>

#include "CountedArray.h"
#include "Signatures.h"
#include "TranslatorHooks.h"
#include "TranslatorAddOn.h"
#include "TranslatorSettings.h"
#include "TranslatorSettingsView.h"

class BMessage;
class BPositionIO;
class BRect;
class BView;

namespace translators {

// One translation as the decoder or the encoder gets it.
struct TranslationRequest {
    BPositionIO* source;
    BPositionIO* destination;
    BMessage* ioExtension;
    const TranslatorSettings& settings;
    uint32 outType;  // the type to make, never 0: the bitmap stream or a written type
};

struct TranslatorDefinition {
    const char* name;  // short and unique among translators: "PNG images"
    const char* info;  // one line for people
    int32 version;     // 123 reads as 1.2.3
    CountedArray<translation_format> inputFormats;
    CountedArray<translation_format> outputFormats;
    const char* settingsName;  // names the settings file
    BMessage (*defaultSettings)();
    // The read format of the data at source's position, or nullptr when it is not for
    // this translator. Reads without moving the position.
    const translation_format* (*recognise)(BPositionIO* source);
    // What all data of its own begins with; recognise is asked only about such data.
    CountedArray<translator_signature> signatures;
    status_t (*decode)(const TranslationRequest& request);
    status_t (*encode)(const TranslationRequest& request);  // nullptr: the translator only reads
    CountedArray<SettingControl> controls;                  // none: no settings view
    // B_OK when the writer, with these settings, can write a width x height picture:
    // within what its format holds and what it may allocate. nullptr: every picture.
    status_t (*fits)(uint32 width, uint32 height, const TranslatorSettings& settings) = nullptr;

    status_t Identify(BPositionIO* source, BMessage* ioExtension, translator_info* info, uint32 outType) const;
    status_t Translate(BPositionIO* source, uint32 inputType, BMessage* ioExtension, uint32 outType,
                       BPositionIO* destination) const;
    status_t MakeSettingsView(BView** outView, BRect* outExtent) const;
    status_t GetSettings(BMessage* ioExtension) const;
    // The signatures the add-on exports.
    std::vector<translator_signature> ExportedSignatures() const;

private:
    TranslatorSettings LoadSettings(const BMessage* ioExtension) const;
    status_t IdentifyBitmapInput(BPositionIO* source, BMessage* ioExtension, translator_info* info,
                                 uint32 outType) const;
    bool Reads(uint32 type) const;
    bool Writes(uint32 type) const;
    uint32 FirstWrittenType() const;
};

template <const TranslatorDefinition& kDefinition>
class DefinedTranslator {
public:
    static const translator_descriptor* Descriptor()
    {
        static const translator_descriptor descriptor = {
            B_TRANSLATOR_INTERFACE_VERSION,
            kDefinition.name,
            kDefinition.info,
            kDefinition.version,
            kDefinition.inputFormats.Items(),
            kDefinition.inputFormats.Count(),
            kDefinition.outputFormats.Items(),
            kDefinition.outputFormats.Count(),
            Identify,
            Translate,
            !kDefinition.controls.IsEmpty() ? MakeConfigView : nullptr,
            GetConfigMessage,
        };
        return &descriptor;
    }

private:
    static status_t Identify(BPositionIO* source, const translation_format*, BMessage* ioExtension,
                             translator_info* info, uint32 outType)
    {
        return kDefinition.Identify(source, ioExtension, info, outType);
    }

    static status_t Translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension, uint32 outType,
                              BPositionIO* destination)
    {
        return kDefinition.Translate(source, info->type, ioExtension, outType, destination);
    }

    static status_t MakeConfigView(BMessage*, BView** outView, BRect* outExtent)
    {
        return kDefinition.MakeSettingsView(outView, outExtent);
    }

    static status_t GetConfigMessage(BMessage* ioExtension) { return kDefinition.GetSettings(ioExtension); }

public:
    static const translator_signature_list* Signatures()
    {
        static const std::vector<translator_signature> signatures = kDefinition.ExportedSignatures();
        static const translator_signature_list list = {signatures.data(), int32(signatures.size())};
        return &list;
    }
};

// The add-on's two exported functions, for the definition `definition`.
#define DEFINE_TRANSLATOR_ENTRIES(definition)                                         \
    TRANSLATOR_ENTRY const translator_descriptor* vistrel_translator()                \
    {                                                                                 \
        return translators::DefinedTranslator<definition>::Descriptor();              \
    }                                                                                 \
    TRANSLATOR_ENTRY const translator_signature_list* vistrel_translator_signatures() \
    {                                                                                 \
        return translators::DefinedTranslator<definition>::Signatures();              \
    }

}  // namespace translators
