// What the two translator panels (Select Format and Translator Settings) share: their
// grey, the version line of a translator, the settings section under the translator
// information, and the window's size limits. Called on the panel window's thread
// with the window locked.
#pragma once

#include <cstddef>

#include "GraphicsDefs.h"
#include "TranslationDefs.h"

class BTranslatorRoster;
class BView;
class BWindow;
class CaptionView;
class InfoLinesView;

namespace panel_layout {

extern const rgb_color kPanelGrey;

// "Version 1.2.3" for version 123: hundreds, tens and units, each truncated toward
// zero as integer division does.
void FormatVersionText(char* text, size_t size, int32 version);

// Replaces the settings section of `panel`: first widens the window, within the
// screen, until every information line of `above` shows whole, and wraps what still
// does not fit; then removes and deletes *settingsView, asks the roster for the
// translator's own settings view and, when there is one, shows it under a caption
// titled `captionText` below `above` (making that caption once and reusing it after)
// and resizes the window to fit it; without one, removes the caption and fits the
// window to `above`. The window never narrows here. The caller then sets the
// settings view's resizing modes.
void ReplaceSettingsView(BView* panel, BTranslatorRoster* roster, translator_id translator, const char* captionText,
                         InfoLinesView* above, CaptionView** caption, BView** settingsView);

// The list may shrink to 50 pixels and no further; the window may not be narrower
// than 200 pixels, nor than the settings view's right edge.
void SetPanelSizeLimits(BWindow* window, BView* panel, BView* scrollView, BView* settingsView);

// The resizing mode of everything below the list: with `follow` it keeps its
// distance from the window's bottom, without it stays at the top.
uint32 SectionMode(bool follow);
uint32 ScrollViewMode(bool follow);

}  // namespace panel_layout
