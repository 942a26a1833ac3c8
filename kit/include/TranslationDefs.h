// Records and codes shared by the translator roster, the translators and their
// users: translator ids, what a translator says about data it identified
// (translator_info), the formats it reads and writes (translation_format), the
// group codes and the names of the ioExtension fields that steer a translation.
#pragma once

#include "SupportDefs.h"
#include "TranslationErrors.h"

// A roster's handle of one of its translators; 0 is never a valid id.
typedef uint32 translator_id;

// Format groups. A translator's formats each belong to one group; the bitmap stream
// (TranslatorFormats.h) is both a format type and the bitmap group's code.
enum TranslatorGroups {
    B_TRANSLATOR_BITMAP = 'bits',
    B_TRANSLATOR_PICTURE = 'pict',
    B_TRANSLATOR_TEXT = 'TEXT',
    B_TRANSLATOR_SOUND = 'nois',
    B_TRANSLATOR_MIDI = 'midi',
    B_TRANSLATOR_MEDIA = 'mhi!',
    B_TRANSLATOR_NONE = 'none',
    B_TRANSLATOR_ANY_TYPE = 0
};

// ioExtension fields. A translator reads those it understands and ignores the rest.
#define B_TRANSLATOR_EXT_HEADER_ONLY "/headerOnly"                 // bool
#define B_TRANSLATOR_EXT_DATA_ONLY "/dataOnly"                     // bool
#define B_TRANSLATOR_EXT_COMMENT "/comment"                        // string: stored where the format keeps comments
#define B_TRANSLATOR_EXT_TIME "/time"                              // int32
#define B_TRANSLATOR_EXT_FRAME "/frame"                            // int32
#define B_TRANSLATOR_EXT_BITMAP_RECTANGLE "bits/Rect"              // BRect
#define B_TRANSLATOR_EXT_BITMAP_COLOR_SPACE "/bitmap_color_space"  // int32 color_space asked of a reader
#define B_TRANSLATOR_EXT_BITMAP_PALETTE "bits/PAL"                 // data

#define B_TRANSLATION_FORMAT_NAME_LENGTH 251

// A format a translator reads or writes. quality says how well the translator
// keeps what the format holds (0..1), capability how much of the format it knows.
struct translation_format {
    uint32 type;
    uint32 group;
    float quality;
    float capability;
    char MIME[B_TRANSLATION_FORMAT_NAME_LENGTH];
    char name[B_TRANSLATION_FORMAT_NAME_LENGTH];
};

// What a translator found in data it identified: the data's format (type, group,
// MIME type, a name for people) and how well this translator handles it.
struct translator_info {
    uint32 type;
    translator_id translator;
    uint32 group;
    float quality;
    float capability;
    char name[B_TRANSLATION_FORMAT_NAME_LENGTH];
    char MIME[B_TRANSLATION_FORMAT_NAME_LENGTH];
};
