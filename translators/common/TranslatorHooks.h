// Pieces every translator's identify and translate hooks share: filling the info
// record, what a decoder gives, reading the ioExtension, and guarding the hooks.
#pragma once

#include <new>

#include "TranslationDefs.h"

class BMessage;
class BPositionIO;

namespace translators {

void fill_info(translator_info* info, const translation_format& format);

// Whether outType is 0 or the bitmap stream, the only things a decoder gives.
bool decodes_to(uint32 outType);

// The comment the ioExtension asks to store, or nullptr.
const char* comment_from(const BMessage* ioExtension);

// Runs a hook's body so that nothing thrown (allocation failures of the standard
// containers) crosses the add-on interface.
template <typename Body>
status_t guarded(Body&& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    } catch (...) {
        return B_ERROR;
    }
}

// Marks a translator's entry function, the one symbol an add-on exports.
#define TRANSLATOR_ENTRY extern "C" __attribute__((visibility("default")))

}  // namespace translators
