#include "TranslatorRoster.h"

#include <stdio.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "DataIO.h"
#include "Entry.h"
#include "Message.h"
#include "TranslatorAddOn.h"
#include "TranslatorFolders.h"
#include "image.h"

namespace {

struct LoadedTranslator {
    translator_id id;
    image_id image;
    std::string path;
    const translator_descriptor* descriptor;
};

bool is_usable(const translator_descriptor* d)
{
    return d != nullptr && d->interface_version == B_TRANSLATOR_INTERFACE_VERSION && d->name != nullptr
           && d->name[0] != '\0' && d->identify != nullptr && d->translate != nullptr
           && (d->input_format_count == 0 || d->input_formats != nullptr) && d->input_format_count >= 0
           && (d->output_format_count == 0 || d->output_formats != nullptr) && d->output_format_count >= 0;
}

bool can_output(const translator_descriptor* d, uint32 wantType)
{
    if (wantType == 0)
        return true;
    for (int32 i = 0; i < d->output_format_count; i++) {
        if (d->output_formats[i].type == wantType)
            return true;
    }
    return false;
}

const translation_format* matching_input_format(const translator_descriptor* d, uint32 hintType, const char* hintMIME)
{
    for (int32 i = 0; i < d->input_format_count; i++) {
        const translation_format& format = d->input_formats[i];
        if (hintType != 0 && format.type == hintType)
            return &format;
        if (hintMIME != nullptr && hintMIME[0] != '\0' && strcasecmp(format.MIME, hintMIME) == 0)
            return &format;
    }
    return nullptr;
}

bool rewind(BPositionIO* source)
{
    return source->Seek(0, SEEK_SET) == 0;
}

// The translator reads its source from the start, whatever identifying it read.
status_t translate_from_start(const LoadedTranslator* t, BPositionIO* source, const translator_info* info,
                              BMessage* ioExtension, uint32 wantOutType, BPositionIO* destination)
{
    if (!rewind(source))
        return B_IO_ERROR;
    return t->descriptor->translate(source, info, ioExtension, wantOutType, destination);
}

// The input or the output formats a translator lists, for GetInputFormats and GetOutputFormats.
status_t get_formats(const LoadedTranslator* t, bool input, const translation_format** outFormats, int32* outNumFormats)
{
    if (t == nullptr)
        return B_NO_TRANSLATOR;
    if (outFormats == nullptr || outNumFormats == nullptr)
        return B_BAD_VALUE;
    const translator_descriptor* d = t->descriptor;
    *outFormats = input ? d->input_formats : d->output_formats;
    *outNumFormats = input ? d->input_format_count : d->output_format_count;
    return B_OK;
}

std::mutex sDefaultLock;
BTranslatorRoster* sDefault = nullptr;

}  // namespace

struct BTranslatorRoster::Private {
    // Guards the list; the translators themselves are never removed while the
    // roster lives, so a pointer taken under the lock stays good after it.
    std::mutex lock;
    std::vector<std::unique_ptr<LoadedTranslator>> translators;

    const LoadedTranslator* Find(translator_id id)
    {
        std::lock_guard<std::mutex> hold(lock);
        for (auto& t : translators) {
            if (t->id == id)
                return t.get();
        }
        return nullptr;
    }

    std::vector<const LoadedTranslator*> Snapshot()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<const LoadedTranslator*> list;
        for (auto& t : translators)
            list.push_back(t.get());
        return list;
    }

    bool HasName(const char* name)
    {
        for (auto& t : translators) {
            if (strcmp(t->descriptor->name, name) == 0)
                return true;
        }
        return false;
    }

    void Load(const std::string& path)
    {
        image_id image = load_add_on(path.c_str());
        if (image < 0)
            return;
        void* symbol = nullptr;
        if (get_image_symbol(image, B_TRANSLATOR_ENTRY_SYMBOL, B_SYMBOL_TYPE_TEXT, &symbol) != B_OK
            || symbol == nullptr) {
            unload_add_on(image);
            return;
        }
        const translator_descriptor* descriptor = ((translator_entry_func)symbol)();
        std::lock_guard<std::mutex> hold(lock);
        if (!is_usable(descriptor) || HasName(descriptor->name)) {
            unload_add_on(image);
            return;
        }
        auto translator = std::make_unique<LoadedTranslator>();
        translator->id = (translator_id)translators.size() + 1;
        translator->image = image;
        translator->path = path;
        translator->descriptor = descriptor;
        translators.push_back(std::move(translator));
    }

    // Asks one translator about source; B_OK fills info with its id set.
    status_t IdentifyWith(const LoadedTranslator* t, BPositionIO* source, BMessage* ioExtension, translator_info* info,
                          uint32 hintType, const char* hintMIME, uint32 wantType)
    {
        const translator_descriptor* d = t->descriptor;
        if (!can_output(d, wantType))
            return B_NO_TRANSLATOR;
        if (!rewind(source))
            return B_IO_ERROR;
        translator_info found;
        memset(&found, 0, sizeof(found));
        status_t status =
            d->identify(source, matching_input_format(d, hintType, hintMIME), ioExtension, &found, wantType);
        rewind(source);
        if (status != B_OK)
            return status;
        found.translator = t->id;
        found.name[sizeof(found.name) - 1] = '\0';
        found.MIME[sizeof(found.MIME) - 1] = '\0';
        *info = found;
        return B_OK;
    }
};

BTranslatorRoster::BTranslatorRoster() : fPrivate(new Private) {}

BTranslatorRoster::~BTranslatorRoster()
{
    {
        std::lock_guard<std::mutex> hold(sDefaultLock);
        if (sDefault == this)
            sDefault = nullptr;
    }
    for (auto& t : fPrivate->translators)
        unload_add_on(t->image);
}

BTranslatorRoster* BTranslatorRoster::Default()
{
    std::lock_guard<std::mutex> hold(sDefaultLock);
    if (sDefault == nullptr) {
        sDefault = new BTranslatorRoster;
        sDefault->AddTranslators(nullptr);
    }
    return sDefault;
}

status_t BTranslatorRoster::AddTranslators(const char* loadPath)
{
    std::vector<std::string> folders =
        loadPath == nullptr ? translation::default_translator_folders() : translation::split_folder_list(loadPath);
    bool anyFolder = false;
    for (const std::string& folder : folders) {
        struct stat st;
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        anyFolder = true;
        for (const std::string& file : translation::add_on_files_in(folder))
            fPrivate->Load(file);
    }
    return anyFolder ? (status_t)B_OK : (status_t)B_ENTRY_NOT_FOUND;
}

status_t BTranslatorRoster::Identify(BPositionIO* source, BMessage* ioExtension, translator_info* info, uint32 hintType,
                                     const char* hintMIME, uint32 wantType)
{
    if (source == nullptr || info == nullptr)
        return B_BAD_VALUE;
    bool found = false;
    float bestScore = -1;
    for (const LoadedTranslator* t : fPrivate->Snapshot()) {
        translator_info candidate;
        if (fPrivate->IdentifyWith(t, source, ioExtension, &candidate, hintType, hintMIME, wantType) != B_OK)
            continue;
        float score = candidate.quality * candidate.capability;
        if (!found || score > bestScore) {
            *info = candidate;
            bestScore = score;
            found = true;
        }
    }
    return found ? (status_t)B_OK : (status_t)B_NO_TRANSLATOR;
}

status_t BTranslatorRoster::GetTranslators(BPositionIO* source, BMessage* ioExtension, translator_info** outInfo,
                                           int32* outNumInfo, uint32 hintType, const char* hintMIME, uint32 wantType)
{
    if (source == nullptr || outInfo == nullptr || outNumInfo == nullptr)
        return B_BAD_VALUE;
    *outInfo = nullptr;
    *outNumInfo = 0;
    std::vector<translator_info> found;
    for (const LoadedTranslator* t : fPrivate->Snapshot()) {
        translator_info candidate;
        if (fPrivate->IdentifyWith(t, source, ioExtension, &candidate, hintType, hintMIME, wantType) == B_OK)
            found.push_back(candidate);
    }
    if (found.empty())
        return B_NO_TRANSLATOR;
    translator_info* list = new translator_info[found.size()];
    std::copy(found.begin(), found.end(), list);
    *outInfo = list;
    *outNumInfo = (int32)found.size();
    return B_OK;
}

status_t BTranslatorRoster::GetAllTranslators(translator_id** outList, int32* outCount)
{
    if (outList == nullptr || outCount == nullptr)
        return B_BAD_VALUE;
    std::vector<const LoadedTranslator*> all = fPrivate->Snapshot();
    translator_id* list = new translator_id[all.size() > 0 ? all.size() : 1];
    for (size_t i = 0; i < all.size(); i++)
        list[i] = all[i]->id;
    *outList = list;
    *outCount = (int32)all.size();
    return B_OK;
}

status_t BTranslatorRoster::GetTranslatorInfo(translator_id translator, const char** outName, const char** outInfo,
                                              int32* outVersion)
{
    const LoadedTranslator* t = fPrivate->Find(translator);
    if (t == nullptr)
        return B_NO_TRANSLATOR;
    if (outName != nullptr)
        *outName = t->descriptor->name;
    if (outInfo != nullptr)
        *outInfo = t->descriptor->info != nullptr ? t->descriptor->info : "";
    if (outVersion != nullptr)
        *outVersion = t->descriptor->version;
    return B_OK;
}

status_t BTranslatorRoster::GetInputFormats(translator_id translator, const translation_format** outFormats,
                                            int32* outNumFormats)
{
    return get_formats(fPrivate->Find(translator), true, outFormats, outNumFormats);
}

status_t BTranslatorRoster::GetOutputFormats(translator_id translator, const translation_format** outFormats,
                                             int32* outNumFormats)
{
    return get_formats(fPrivate->Find(translator), false, outFormats, outNumFormats);
}

status_t BTranslatorRoster::Translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
                                      BPositionIO* destination, uint32 wantOutType, uint32 hintType,
                                      const char* hintMIME)
{
    if (source == nullptr || destination == nullptr)
        return B_BAD_VALUE;
    translator_info chosen;
    if (info == nullptr) {
        status_t status = Identify(source, ioExtension, &chosen, hintType, hintMIME, wantOutType);
        if (status != B_OK)
            return status;
    } else {
        chosen = *info;
    }
    const LoadedTranslator* t = fPrivate->Find(chosen.translator);
    if (t == nullptr)
        return B_NO_TRANSLATOR;
    return translate_from_start(t, source, &chosen, ioExtension, wantOutType, destination);
}

status_t BTranslatorRoster::Translate(translator_id translator, BPositionIO* source, BMessage* ioExtension,
                                      BPositionIO* destination, uint32 wantOutType)
{
    if (source == nullptr || destination == nullptr)
        return B_BAD_VALUE;
    const LoadedTranslator* t = fPrivate->Find(translator);
    if (t == nullptr)
        return B_NO_TRANSLATOR;
    translator_info info;
    status_t status = fPrivate->IdentifyWith(t, source, ioExtension, &info, 0, nullptr, wantOutType);
    if (status != B_OK)
        return status;
    return translate_from_start(t, source, &info, ioExtension, wantOutType, destination);
}

status_t BTranslatorRoster::MakeConfigurationView(translator_id translator, BMessage* ioExtension, BView** outView,
                                                  BRect* outExtent)
{
    if (outView == nullptr)
        return B_BAD_VALUE;
    *outView = nullptr;
    const LoadedTranslator* t = fPrivate->Find(translator);
    if (t == nullptr)
        return B_NO_TRANSLATOR;
    if (t->descriptor->make_config_view == nullptr)
        return B_NOT_SUPPORTED;
    BRect extent;
    status_t status = t->descriptor->make_config_view(ioExtension, outView, &extent);
    if (status != B_OK) {
        *outView = nullptr;  // a failing translator hands over no view
        return status;
    }
    if (*outView == nullptr)
        return B_ERROR;
    if (outExtent != nullptr)
        *outExtent = extent;
    return B_OK;
}

status_t BTranslatorRoster::GetConfigurationMessage(translator_id translator, BMessage* ioExtension)
{
    if (ioExtension == nullptr)
        return B_BAD_VALUE;
    const LoadedTranslator* t = fPrivate->Find(translator);
    if (t == nullptr)
        return B_NO_TRANSLATOR;
    if (t->descriptor->get_config_message == nullptr)
        return B_NOT_SUPPORTED;
    return t->descriptor->get_config_message(ioExtension);
}

status_t BTranslatorRoster::GetRefFor(translator_id translator, entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    const LoadedTranslator* t = fPrivate->Find(translator);
    if (t == nullptr)
        return B_NO_TRANSLATOR;
    return get_ref_for_path(t->path.c_str(), ref);
}
