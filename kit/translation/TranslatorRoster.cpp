/*
 * Keeps a list of translator add-ons and passes identifying and translating on to them.
 * AddTranslators() fills the list folder by folder, either from a manifest entry, which leaves the
 * add-on unloaded, or by loading the file at once. Calls that start from data go through
 * Candidates(), which rules out described translators by their entries and loads the others; calls
 * that start from an id go through Find(), which loads that one. Either way a translator's
 * descriptor is used only after EnsureLoaded() has returned true. List entries and their add-ons
 * stay until the roster is destroyed, and the pointers handed to callers depend on that.
 */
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
#include "TranslatorManifest.h"
#include "image.h"

namespace {

// A translator of the roster. One described by a folder's manifest is loaded when a
// call first needs it; until then `known` says what the roster may ask it about.
struct LoadedTranslator {
    // The position in the roster's list plus one. It says nothing about the file and can differ
    // from one roster to another.
    translator_id id;
    std::string path;
    translation::ManifestEntry known;
    bool fromManifest = false;
    // Makes concurrent callers wait for a single load. It can be neither copied nor moved, which
    // is one reason the list holds pointers.
    std::once_flag loading;
    image_id image = -1;
    const translator_descriptor* descriptor = nullptr;  // nullptr until loaded, or when loading failed
};

// The add-on's image and descriptor when it is a usable translator; else it is
// unloaded again and the result is negative.
image_id load_translator(const std::string& path, const translator_descriptor** outDescriptor)
{
    // The descriptor points into the loaded image, so on success the caller has to keep the image
    // loaded for as long as it uses the descriptor. *outDescriptor is written only then.
    image_id image = load_add_on(path.c_str());
    if (image < 0)
        return image;
    void* symbol = nullptr;
    if (get_image_symbol(image, B_TRANSLATOR_ENTRY_SYMBOL, B_SYMBOL_TYPE_TEXT, &symbol) != B_OK || symbol == nullptr) {
        unload_add_on(image);
        return B_ERROR;
    }
    const translator_descriptor* descriptor = ((translator_entry_func)symbol)();
    if (!translation::is_usable_descriptor(descriptor)) {
        unload_add_on(image);
        return B_ERROR;
    }
    *outDescriptor = descriptor;
    return image;
}

// The first bytes of source, as many as the manifest's signatures look at.
size_t read_start(BPositionIO* source, uint8* start)
{
    size_t got = 0;
    while (got < translation::kManifestSignatureWindow) {
        // One read may return less than was asked for, so the loop goes on until the window is
        // full. A source of 10 bytes gives 10, then 0, and the result is 10. An error also ends
        // the loop and keeps what was read so far.
        ssize_t read = source->ReadAt(off_t(got), start + got, translation::kManifestSignatureWindow - got);
        if (read <= 0)
            break;
        got += size_t(read);
    }
    return got;
}

// The same rule as ManifestEntry::CanOutput(), applied to a loaded descriptor; a wanted type of 0
// accepts any translator. The two must agree, or a manifest would change which translators are
// asked.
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

// The first format that fits either hint wins, in the translator's own order: if format 0 fits the
// MIME type and format 1 the type code, format 0 is returned. Without a usable hint the result is
// nullptr, and identify() is given that.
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
    // Seek() returns the new position, so 0 means success and an error is negative.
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
    // Tested here so that callers can pass on the result of Find() unchecked. An unknown id is
    // therefore reported before bad output pointers are.
    if (t == nullptr)
        return B_NO_TRANSLATOR;
    if (outFormats == nullptr || outNumFormats == nullptr)
        return B_BAD_VALUE;
    // The caller gets the translator's own array, not a copy: it must not free it, nor use it
    // after the roster is gone.
    const translator_descriptor* d = t->descriptor;
    *outFormats = input ? d->input_formats : d->output_formats;
    *outNumFormats = input ? d->input_format_count : d->output_format_count;
    return B_OK;
}

// Guards sDefault, which Default() sets and the destructor clears.
std::mutex sDefaultLock;
BTranslatorRoster* sDefault = nullptr;

}  // namespace

struct BTranslatorRoster::Private {
    // Guards the list; the translators themselves are never removed while the
    // roster lives, so a pointer taken under the lock stays good after it.
    std::mutex lock;
    std::vector<std::unique_ptr<LoadedTranslator>> translators;

    // The translator with that id, loaded; nullptr when there is none or it failed to load.
    const LoadedTranslator* Find(translator_id id)
    {
        LoadedTranslator* found = nullptr;
        {
            std::lock_guard<std::mutex> hold(lock);
            for (auto& t : translators) {
                if (t->id == id)
                    found = t.get();
            }
        }
        // Loading happens after the lock is released, so a slow add-on does not hold up other
        // users of the list.
        return found != nullptr && EnsureLoaded(found) ? found : nullptr;
    }

    // Copies the pointers under the lock, so that callers can load and question translators
    // without holding it. Translators added later are not in the copy.
    std::vector<LoadedTranslator*> Snapshot()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<LoadedTranslator*> list;
        for (auto& t : translators)
            list.push_back(t.get());
        return list;
    }

    // Every translator, each loaded.
    std::vector<const LoadedTranslator*> LoadAll()
    {
        std::vector<const LoadedTranslator*> loaded;
        for (LoadedTranslator* t : Snapshot()) {
            if (EnsureLoaded(t))
                loaded.push_back(t);
        }
        return loaded;
    }

    // Loads a translator the manifest described, once; false when it cannot be had
    // or is no longer the translator described.
    bool EnsureLoaded(LoadedTranslator* t)
    {
        // The outcome is final: a translator that failed here keeps a null descriptor, and later
        // calls return false without trying again. Other threads that arrive meanwhile wait, then
        // see the finished descriptor.
        std::call_once(t->loading, [t]() {
            if (!t->fromManifest)
                return;
            const translator_descriptor* descriptor = nullptr;
            image_id image = load_translator(t->path, &descriptor);
            if (image < 0)
                return;
            // The file may have been replaced since it was described. Its name was what HasName()
            // compared when it was added, so a translator with another name could double one
            // already listed.
            if (strcmp(descriptor->name, t->known.name.c_str()) != 0) {
                unload_add_on(image);
                return;
            }
            t->image = image;
            t->descriptor = descriptor;
        });
        return t->descriptor != nullptr;
    }

    // Needs the lock held by the caller, as does Append(). Works for described and loaded
    // translators alike, because both kinds fill known.name.
    bool HasName(const char* name)
    {
        for (auto& t : translators) {
            if (t->known.name == name)
                return true;
        }
        return false;
    }

    LoadedTranslator* Append(const std::string& path)
    {
        auto translator = std::make_unique<LoadedTranslator>();
        // Read before the push, so the first translator gets 1 and the third gets 3. Nothing is
        // removed from the list, so no id is given twice.
        translator->id = (translator_id)translators.size() + 1;
        translator->path = path;
        translators.push_back(std::move(translator));
        return translators.back().get();
    }

    void Load(const std::string& path)
    {
        const translator_descriptor* descriptor = nullptr;
        // Loaded before taking the lock, because the name to compare is known only from the
        // descriptor. The first translator with a name stays; a later one is unloaded again.
        image_id image = load_translator(path, &descriptor);
        if (image < 0)
            return;
        std::lock_guard<std::mutex> hold(lock);
        if (HasName(descriptor->name)) {
            unload_add_on(image);
            return;
        }
        LoadedTranslator* translator = Append(path);
        translator->known.name = descriptor->name;
        translator->image = image;
        translator->descriptor = descriptor;
        // Spends the flag, so that EnsureLoaded() only reports the descriptor set above.
        std::call_once(translator->loading, []() {});
    }

    // Adds a translator as the manifest describes it, to be loaded when needed.
    void AddDescribed(const std::string& path, const translation::ManifestEntry& entry)
    {
        std::lock_guard<std::mutex> hold(lock);
        // An entry for an add-on that is no translator ends here, which spares loading it. A name
        // already listed hides this one, so folders added earlier take precedence.
        if (!entry.isTranslator || HasName(entry.name.c_str()))
            return;
        LoadedTranslator* translator = Append(path);
        translator->known = entry;
        translator->fromManifest = true;
    }

    void AddFolder(const std::string& folder)
    {
        std::map<std::string, translation::ManifestEntry> manifest = translation::read_manifest(folder);
        for (const std::string& file : translation::add_on_files_in(folder)) {
            // Turns the path back into the manifest's key, relying on paths made of the folder, a
            // slash and the name: for folder "/a/b", "/a/b/PNG" gives "PNG".
            auto entry = manifest.find(file.substr(folder.size() + 1));
            struct stat st;
            // The entry counts only while the file still has the described size and modification
            // time. A missing or stale entry sends the file to Load().
            if (entry != manifest.end() && stat(file.c_str(), &st) == 0 && entry->second.Describes(st))
                AddDescribed(file, entry->second);
            else
                Load(file);
        }
    }

    // Whether a translator may identify data beginning with `start` into wantType:
    // a described one that could not is not even loaded.
    bool MayIdentify(LoadedTranslator* t, const uint8* start, size_t length, uint32 wantType)
    {
        // Only described translators can be ruled out here. One loaded directly has no types or
        // signatures in known, so it passes, and IdentifyWith() checks its output types later.
        if (t->fromManifest && (!t->known.CanOutput(wantType) || !t->known.MayIdentify(start, length)))
            return false;
        return EnsureLoaded(t);
    }

    // The translators that may identify source, loaded, in roster order.
    std::vector<const LoadedTranslator*> Candidates(BPositionIO* source, uint32 wantType)
    {
        rewind(source);
        uint8 start[translation::kManifestSignatureWindow];
        // Read once and shared by all the translators. For an empty source the length is 0, and a
        // described translator then passes only if it is asked about any data.
        size_t length = read_start(source, start);
        std::vector<const LoadedTranslator*> candidates;
        for (LoadedTranslator* t : Snapshot()) {
            if (MayIdentify(t, start, length, wantType))
                candidates.push_back(t);
        }
        return candidates;
    }

    // Asks one translator about source; B_OK fills info with its id set.
    status_t IdentifyWith(const LoadedTranslator* t, BPositionIO* source, BMessage* ioExtension, translator_info* info,
                          uint32 hintType, const char* hintMIME, uint32 wantType)
    {
        const translator_descriptor* d = t->descriptor;
        // Needed although Candidates() filters too: directly loaded translators passed that filter
        // unchecked, and Translate() with an id does not use it.
        if (!can_output(d, wantType))
            return B_NO_TRANSLATOR;
        if (!rewind(source))
            return B_IO_ERROR;
        translator_info found;
        // Fields the translator leaves alone then read as zero: a quality it never set makes its
        // score 0 instead of a random value.
        memset(&found, 0, sizeof(found));
        status_t status =
            d->identify(source, matching_input_format(d, hintType, hintMIME), ioExtension, &found, wantType);
        // Done whatever the outcome, so the source is not left where this translator stopped
        // reading.
        rewind(source);
        if (status != B_OK)
            return status;
        // The roster assigns the id, whatever the translator wrote there. The two lines below end
        // the texts within their arrays even if the translator filled them completely.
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
        // Forgets the default roster when it is the one being destroyed, so that the next
        // Default() makes a new one instead of returning a dangling pointer.
        std::lock_guard<std::mutex> hold(sDefaultLock);
        if (sDefault == this)
            sDefault = nullptr;
    }
    for (auto& t : fPrivate->translators) {
        // Described translators that were never loaded, or failed to load, still have image -1 and
        // are passed over.
        if (t->image >= 0)
            unload_add_on(t->image);
    }
}

BTranslatorRoster* BTranslatorRoster::Default()
{
    std::lock_guard<std::mutex> hold(sDefaultLock);
    if (sDefault == nullptr) {
        sDefault = new BTranslatorRoster;
        // Filled while the lock is held, so no other thread can get the default roster before its
        // folders are added. The mutex is not recursive: nothing that runs in this call may call
        // Default().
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
        // Folders that do not exist are skipped without an error. The call fails only if none of
        // them exists; a folder without any translators still counts as found.
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        anyFolder = true;
        fPrivate->AddFolder(folder);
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
    for (const LoadedTranslator* t : fPrivate->Candidates(source, wantType)) {
        translator_info candidate;
        if (fPrivate->IdentifyWith(t, source, ioExtension, &candidate, hintType, hintMIME, wantType) != B_OK)
            continue;
        float score = candidate.quality * candidate.capability;
        // Quality 0.5 with capability 0.8 scores 0.4 and beats 0.9 with 0.3, which scores 0.27. On
        // a tie the earlier translator stays, since the comparison is strict. The first match is
        // taken whatever its score.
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
    for (const LoadedTranslator* t : fPrivate->Candidates(source, wantType)) {
        translator_info candidate;
        if (fPrivate->IdentifyWith(t, source, ioExtension, &candidate, hintType, hintMIME, wantType) == B_OK)
            found.push_back(candidate);
    }
    if (found.empty())
        return B_NO_TRANSLATOR;
    // The caller owns the array and frees it with delete[]. The matches are in roster order, not
    // sorted by score.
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
    // Loads every translator still waiting, since only those that really load are listed. This
    // gives up the loading a manifest had saved.
    std::vector<const LoadedTranslator*> all = fPrivate->LoadAll();
    // Also the caller's to free with delete[]. An empty roster still gives an array, of one unset
    // element, with a count of 0.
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
    // Name and info point into the add-on's descriptor and last as long as the roster. Each output
    // is optional, and a translator without an info text gives "".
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
        // Information from the caller is used as it stands: the source is not identified again,
        // and the hints play no part.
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
    // The translator needs a filled info to translate, so it is asked first, without hints. If it
    // does not recognize the source, nothing is written to the destination.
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
    // Success without a view is turned into an error, so that B_OK means there is a view. The
    // extent is passed on only after this test.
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

status_t BTranslatorRoster::LoadCandidates(BPositionIO* source, uint32 wantType)
{
    if (source == nullptr)
        return B_BAD_VALUE;
    // Called for its side effect: the candidates stay loaded, so a later Identify() of the same
    // data need not load them. None of them is asked about the source, so B_OK means only that one
    // may know it.
    bool any = !fPrivate->Candidates(source, wantType).empty();
    rewind(source);
    return any ? (status_t)B_OK : (status_t)B_NO_TRANSLATOR;
}

status_t BTranslatorRoster::GetRefFor(translator_id translator, entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    // Find() loads the add-on although only its path is needed, so a translator that cannot be
    // loaded gives no ref.
    const LoadedTranslator* t = fPrivate->Find(translator);
    if (t == nullptr)
        return B_NO_TRANSLATOR;
    return get_ref_for_path(t->path.c_str(), ref);
}
