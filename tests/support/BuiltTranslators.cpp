/*
 * Finds translators in one shared roster and encodes through them: encode_with looks a name up by
 * way of translator_named and find_translator, then has the roster translate.
 */
#include "BuiltTranslators.h"

#include <cstring>
#include <string>

#include "ScratchFiles.h"
#include "TranslatorRoster.h"

namespace test {

BTranslatorRoster* roster()
{
    // Initialised on the first call, even when threads race for it, and not deleted afterwards.
    // settings_folder() runs before the roster is constructed.
    static BTranslatorRoster* shared = [] {
        settings_folder();
        BTranslatorRoster* r = new BTranslatorRoster;
        r->AddTranslators((std::string(VISTREL_BUILD_DIR) + "/translators").c_str());
        return r;
    }();
    return shared;
}

translator_id find_translator(BTranslatorRoster* roster, const std::function<bool(translator_id)>& matches)
{
    translator_id* ids = nullptr;
    int32 count = 0;
    translator_id found = 0;
    if (roster->GetAllTranslators(&ids, &count) != B_OK)
        return 0;
    // An id of 0 stands for "not found", so the loop ends at the first match.
    for (int32 i = 0; i < count && found == 0; i++) {
        if (matches(ids[i]))
            found = ids[i];
    }
    // The roster allocates the id array and the caller has to free it.
    delete[] ids;
    return found;
}

translator_id translator_named(BTranslatorRoster* roster, const char* name)
{
    return find_translator(roster, [&](translator_id id) {
        const char* translatorName = nullptr;
        const char* info = nullptr;
        int32 version = 0;
        return roster->GetTranslatorInfo(id, &translatorName, &info, &version) == B_OK
               && strcmp(translatorName, name) == 0;
    });
}

translator_id translator_named(const char* name)
{
    return translator_named(roster(), name);
}

status_t encode_with(const char* translatorName, BPositionIO* bits, uint32 outType, BMallocIO* out,
                     BMessage* ioExtension)
{
    translator_id id = translator_named(translatorName);
    if (id == 0)
        return B_NO_TRANSLATOR;
    status_t status = roster()->Translate(id, bits, ioExtension, out, outType);
    // Rewinds whether or not the translation worked, so the caller reads from the start; the
    // status returned is still Translate()'s.
    out->Seek(0, SEEK_SET);
    return status;
}

}  // namespace test
