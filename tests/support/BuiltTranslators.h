// The translators of this build folder through one roster, as the program uses
// them: finding one by name and writing a picture with it. The roster keeps its
// settings in the process's own folder (see ScratchFiles.h).
#pragma once

#include <functional>

#include "DataIO.h"
#include "Message.h"
#include "TranslationDefs.h"

class BTranslatorRoster;

namespace test {

// The roster over build/translators, made once a process.
BTranslatorRoster* roster();
// The first translator of the roster for which `matches` holds, or 0.
translator_id find_translator(BTranslatorRoster* roster, const std::function<bool(translator_id)>& matches);
// The id of the translator of that name in this roster, or else in the roster of
// the build's translators; 0 when there is none.
translator_id translator_named(BTranslatorRoster* roster, const char* name);
translator_id translator_named(const char* name);

// Encodes a bitmap stream through one translator (by name) into outType.
status_t encode_with(const char* translatorName, BPositionIO* bits, uint32 outType, BMallocIO* out,
                     BMessage* ioExtension = nullptr);

}  // namespace test
