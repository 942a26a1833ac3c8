// Pieces every translator's identify and translate hooks share: filling the info
// record, deciding which way a translation goes, and reading the ioExtension.
#pragma once

#include <new>

#include "TranslationDefs.h"

class BMessage;
class BPositionIO;

namespace translators {

enum class Direction {
    kDecode,   // the translator's format into the bitmap stream
    kEncode,   // the bitmap stream into the translator's format
    kNone      // not a translation this translator makes
};

void fill_info(translator_info* info, const translation_format& format);

// Which way a translation of data of inputType (as identify found it) into outType
// goes, for a translator whose own format is ownType; outType 0 means the usual way.
Direction translation_direction(uint32 inputType, uint32 outType, uint32 ownType);

// Identify for bitmap stream input: B_OK and info filled from bitsFormat when source
// holds a sound bitmap stream and outType is 0, ownType or otherOwnType (when not
// 0); else B_NO_TRANSLATOR.
status_t identify_bitmap_input(BPositionIO* source, const translation_format& bitsFormat, uint32 outType,
                               translator_info* info, uint32 ownType, uint32 otherOwnType = 0);

// Whether outType is 0 or the bitmap stream, the only things a decoder gives.
bool decodes_to(uint32 outType);

// The comment the ioExtension asks to store, or NULL.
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
