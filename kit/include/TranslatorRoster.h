// BTranslatorRoster: the set of translator add-ons a program can use, and the calls
// that identify data and translate it through them.
//
// Default() makes the shared roster on its first call (safe from any thread) and
// loads the add-ons it finds: in the folders named by the environment variable
// TRANSLATORS (separated by ':'), or, when it is not set, in translators/ beside the
// executable's folder (the build tree) and lib/vistrel/translators beside it (an
// installed prefix). Deleting the shared roster is allowed once nobody uses it; the
// next Default() makes a new one. A roster made with the constructor starts empty.
//
// Once set up, a roster is used from several threads at once without a lock of the
// caller's; AddTranslators may run while other threads translate. Translators are
// numbered from 1 in the order they were added (within a folder, by file name); a
// translator whose name is already known is skipped, so a folder named earlier
// shadows later ones. Texts and format arrays returned belong to the roster and
// stay valid while it lives; the arrays that GetTranslators and GetAllTranslators
// return are made with new[] and belong to the caller.
//
// Every source stream is rewound to position 0 before a translator sees it, and
// Identify and GetTranslators leave it there.
#pragma once

#include <memory>

#include "Rect.h"
#include "TranslationDefs.h"

class BMessage;
class BPositionIO;
class BView;
struct entry_ref;

class BTranslatorRoster {
public:
    BTranslatorRoster();
    virtual ~BTranslatorRoster();

    static BTranslatorRoster* Default();

    // Loads the add-ons of a folder, or of the folders of a ':'-separated list;
    // nullptr means the default folders. B_OK when at least one folder could be read.
    status_t AddTranslators(const char* loadPath = nullptr);

    // The best translator for source (quality x capability among those that
    // identify it and can give wantType, 0 meaning any): B_OK and info filled, or
    // B_NO_TRANSLATOR. hintType and hintMIME, when given, are passed to the
    // translators as the input format they name.
    virtual status_t Identify(BPositionIO* source, BMessage* ioExtension, translator_info* info, uint32 hintType = 0,
                              const char* hintMIME = nullptr, uint32 wantType = 0);
    // Every translator that identifies source, in roster order.
    virtual status_t GetTranslators(BPositionIO* source, BMessage* ioExtension, translator_info** outInfo,
                                    int32* outNumInfo, uint32 hintType = 0, const char* hintMIME = nullptr,
                                    uint32 wantType = 0);
    virtual status_t GetAllTranslators(translator_id** outList, int32* outCount);

    virtual status_t GetTranslatorInfo(translator_id translator, const char** outName, const char** outInfo,
                                       int32* outVersion);
    virtual status_t GetInputFormats(translator_id translator, const translation_format** outFormats,
                                     int32* outNumFormats);
    virtual status_t GetOutputFormats(translator_id translator, const translation_format** outFormats,
                                      int32* outNumFormats);

    // Translates source into wantOutType on destination. Without info the best
    // translator is chosen as by Identify; with info, info->translator is used.
    virtual status_t Translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
                               BPositionIO* destination, uint32 wantOutType, uint32 hintType = 0,
                               const char* hintMIME = nullptr);
    // Translates through one translator, which must identify source first.
    virtual status_t Translate(translator_id translator, BPositionIO* source, BMessage* ioExtension,
                               BPositionIO* destination, uint32 wantOutType);

    // A new view with the translator's settings, owned by the caller.
    virtual status_t MakeConfigurationView(translator_id translator, BMessage* ioExtension, BView** outView,
                                           BRect* outExtent);
    virtual status_t GetConfigurationMessage(translator_id translator, BMessage* ioExtension);

    // Loads the add-ons of the translators that may identify source (by its first
    // bytes, as Identify picks them) without asking any of them about it: for a
    // caller that is about to lose the right to open files.
    status_t LoadCandidates(BPositionIO* source, uint32 wantType = 0);

    // The add-on file a translator was loaded from.
    status_t GetRefFor(translator_id translator, entry_ref* ref);

    BTranslatorRoster(const BTranslatorRoster&) = delete;
    BTranslatorRoster& operator=(const BTranslatorRoster&) = delete;

private:
    struct Private;
    std::unique_ptr<Private> fPrivate;
};
