/*
 * Keeps one roster for the whole process, filled on first use from the build's translators folder,
 * and finds translators in it by comparing names.
 */
#include "BenchRoster.h"

#include <cstring>
#include <string>

#include "TranslatorRoster.h"

namespace bench {

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

BTranslatorRoster* roster()
{
    static BTranslatorRoster* shared = [] {
        BTranslatorRoster* r = new BTranslatorRoster;
        r->AddTranslators((std::string(VISTREL_BUILD_DIR) + "/translators").c_str());
        return r;
    }();
    return shared;
}

translator_id translator_named(const char* name)
{
    translator_id* ids;
    int32 count;
    translator_id found = 0;
    roster()->GetAllTranslators(&ids, &count);
    // The loop does not stop at a match, so of two translators with the same name the later one is
    // returned.
    for (int32 i = 0; i < count; i++) {
        const char* translatorName;
        roster()->GetTranslatorInfo(ids[i], &translatorName, NULL, NULL);
        if (strcmp(translatorName, name) == 0)
            found = ids[i];
    }
    delete[] ids;
    return found;
}

}  // namespace bench
