// The interface between the translator roster and a translator add-on.
//
// A translator is a shared object that exports one C function, named by
// B_TRANSLATOR_ENTRY_SYMBOL, returning its descriptor: a record that lives as long
// as the add-on is loaded. The roster loads every shared object in its folders,
// looks the function up with get_image_symbol, and keeps the add-ons whose
// descriptor has the interface version it knows, a name, and identify and
// translate hooks; anything else is unloaded again and skipped.
//
// The hooks may be called from several threads at once, each with its own streams
// and messages. Streams are read from and written at their current positions; the
// roster rewinds the source before every call. Failures are status codes:
// B_NO_TRANSLATOR when the data is not for this translator (or the output type is
// one it cannot make), B_ILLEGAL_DATA when the data is broken, B_NO_MEMORY, or what
// a stream reported. Nothing is thrown across the interface.
//
// Animated pictures keep this interface: a caller asks for a frame, a translator
// reports the frame count, durations and loop count, and a decoder may be kept
// between calls, all through the ioExtension of translate, as Frames.h in
// kit/extension/translation describes.
#pragma once

#include "TranslationDefs.h"

class BMessage;
class BPositionIO;
class BRect;
class BView;

#define B_TRANSLATOR_INTERFACE_VERSION 1
#define B_TRANSLATOR_ENTRY_SYMBOL "vistrel_translator"

extern "C" {

// Says whether source holds data this translator reads and, if so, fills outInfo
// (type, group, quality, capability, name, MIME; the roster sets the translator id).
// hint is the input format that the caller's hint matched, or nullptr. outType is the
// type wanted from a later translation, 0 for any.
typedef status_t (*translator_identify_hook)(BPositionIO* source, const translation_format* hint, BMessage* ioExtension,
                                             translator_info* outInfo, uint32 outType);

// Translates source, which identify described in info, into outType (0: the
// translator's usual output for that input) on destination.
typedef status_t (*translator_translate_hook)(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
                                              uint32 outType, BPositionIO* destination);

// Makes a new view showing the translator's settings; the caller owns it. outExtent
// receives the view's preferred frame.
typedef status_t (*translator_make_config_view_hook)(BMessage* ioExtension, BView** outView, BRect* outExtent);

// Adds the translator's current settings to ioExtension.
typedef status_t (*translator_get_config_message_hook)(BMessage* ioExtension);

struct translator_descriptor {
    uint32 interface_version;  // B_TRANSLATOR_INTERFACE_VERSION
    const char* name;          // short and unique among translators: "PNG images"
    const char* info;          // one line for people
    int32 version;             // 123 reads as 1.2.3

    const translation_format* input_formats;
    int32 input_format_count;
    const translation_format* output_formats;
    int32 output_format_count;

    translator_identify_hook identify;
    translator_translate_hook translate;
    translator_make_config_view_hook make_config_view;      // may be nullptr
    translator_get_config_message_hook get_config_message;  // may be nullptr
};

typedef const translator_descriptor* (*translator_entry_func)(void);

// A second, optional export: the byte patterns that all data the translator's
// identify accepts begins with. An add-on that exports it promises that identify
// refuses anything that matches none of them; the roster then loads it only for
// data that matches one (it learns them from a manifest written when translators
// are built or installed). Without this export a translator is asked about all data.
#define B_TRANSLATOR_SIGNATURES_SYMBOL "vistrel_translator_signatures"

struct translator_signature {
    int32 offset;       // where the bytes stand, from the start of the data
    int32 length;       // how many bytes
    const char* bytes;  // the bytes themselves
};

struct translator_signature_list {
    const translator_signature* signatures;
    int32 count;
};

typedef const translator_signature_list* (*translator_signatures_func)(void);

}  // extern "C"
