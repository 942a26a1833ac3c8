// Status codes of the Translation Kit. B_NO_TRANSLATOR (no translator takes the
// data, or not to the type asked for) and B_ILLEGAL_DATA (the data claims to be of a
// format but breaks its rules) live in Errors.h with the other codes.
#pragma once

#include "Errors.h"

enum {
    // A roster or translator used before it was set up.
    B_NOT_INITIALIZED = B_TRANSLATION_ERROR_BASE + 2
};
