// ViewerSettings: the choices the program remembers from one run to the next, kept
// in the text file "vistrel/settings" of the user's settings folder
// ($XDG_CONFIG_HOME, else ~/.config), one "name = value" line each. A file that is
// missing, unreadable or damaged gives the defaults for whatever it does not say
// plainly; lines the program does not know are passed over.
//
// Saving writes a temporary file beside the old one and renames it over it, so that
// a crash or a full disk never leaves half a file behind.
#pragma once

#include <string>

#include "SupportDefs.h"

struct ViewerSettings {
    // Pictures larger than their window open fitted to it instead of one to one.
    bool fitLargePictures = false;
};

// The file's path; empty when the settings folder cannot be found.
std::string ViewerSettingsPath();
ViewerSettings LoadViewerSettings();
status_t SaveViewerSettings(const ViewerSettings& settings);
// The settings a file's text holds, for the loader and its tests.
ViewerSettings ParseViewerSettings(const std::string& text);
