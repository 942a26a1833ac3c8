// What the translator benchmarks share: one roster of the build's translators, a
// translator found by name, and a clock.
#pragma once

#include <chrono>

#include "TranslationDefs.h"

class BTranslatorRoster;

namespace bench {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start);

// The translators of this build folder, loaded once.
BTranslatorRoster* roster();

// The id of the translator of that name, or 0.
translator_id translator_named(const char* name);

}  // namespace bench
