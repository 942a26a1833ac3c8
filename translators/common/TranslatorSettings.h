// TranslatorSettings: a translator's settings, kept per user as a flattened message
// in <user settings folder>/vistrel/translators/<name>.settings.
//
// A translator makes one with its defaults (names, types and values) at the start
// of every translation and every settings view, then loads the user's file over
// them, so a change saved by a settings view holds for every later translation,
// in this program and others. Only fields that a default names, with the default's
// type, are taken from the file or from an ioExtension; anything else is ignored.
// Saving writes a new file and renames it over the old, so a reader never sees a
// half-written one.
#pragma once

#include <string>

#include "Message.h"
#include "PictureLimits.h"

namespace translators {

class TranslatorSettings {
public:
    TranslatorSettings(const char* name, const BMessage& defaults);

    // Takes the user's saved values; a missing or unreadable file leaves the defaults.
    void Load();
    status_t Save() const;
    // Takes the values an ioExtension gives for settings of this translator.
    void Override(const BMessage* ioExtension);

    bool Bool(const char* name) const;
    int32 Int32(const char* name) const;
    int64 Int64(const char* name) const;
    void SetBool(const char* name, bool value);
    void SetInt32(const char* name, int32 value);
    void SetInt64(const char* name, int64 value);

    // The picture limits: kMaxPictureBytesField when these settings have it.
    PictureLimits Limits() const;
    // Adds (or replaces) every setting in message.
    status_t CopyTo(BMessage* message) const;
    const BMessage& Message() const { return fValues; }

    // The file the settings of `name` are kept in; empty when there is no home.
    static std::string PathFor(const char* name);

private:
    void Take(const BMessage& from);

    std::string fName;
    BMessage fValues;
};

}  // namespace translators
