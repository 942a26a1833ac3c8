// The "Translator Settings" window: every installed translator by name, the selected
// one's description and version, and its own settings view, so that the user can
// look at and change each translator's settings. The translators keep what is
// changed; the window reports nothing back but its quit invoker's message each time
// it quits.
//
// Threads: the constructor runs on the creator's thread and only starts the window's
// thread and posts itself 'dosu'; the view is built, every roster call is made and
// every message is handled on the window's thread. The roster is used without
// TranslatorLocker. Several of these windows may be open at once.
//
// Ownership: the quit invoker and the roster stay their creator's. The window
// deletes itself when it quits, with its view; the view owns its children, the array
// of translator ids and the settings view it shows.
#pragma once

#include "TranslationDefs.h"
#include "View.h"
#include "Window.h"

class BInvoker;
class BListView;
class BScrollView;
class BTranslatorRoster;
class CaptionView;
class InfoLinesView;

class XlatSettingsWindow : public BWindow {
public:
    // Either may be nullptr: no quit message, and the platform's default roster.
    XlatSettingsWindow(BInvoker* quitInvoker, BTranslatorRoster* roster);
    virtual ~XlatSettingsWindow();

    virtual void MessageReceived(BMessage* message);
    virtual bool QuitRequested();

private:
    void SetUp();

    BInvoker* quitInvoker;
    BTranslatorRoster* roster;
    bool setUp;
};

// The window's single child: the list of translators, their information and the
// selected translator's settings view.
class XlatSettingsView : public BView {
public:
    XlatSettingsView(BRect frame, BTranslatorRoster* roster);
    virtual ~XlatSettingsView();

    virtual void MessageReceived(BMessage* message);
    virtual void AttachedToWindow();

    // Shows the current translator's settings, replacing the ones shown, and fits
    // the window's height to them (widening it when they do not fit).
    void AddConfigView();
    // With `follow`, a resize of the window stretches the list and keeps everything
    // below it at its distance from the bottom; without, everything stays at the top.
    void MakeFollowBottom(bool follow);
    // Keeps `view` and everything inside it at the window's bottom-left corner.
    void RecursiveSetMode(BView* view);

private:
    void FillList();
    bool IsValidIndex(int32 index) const;
    void ItemSelected(BMessage* message);
    void ShowInformation(int32 index);

    BTranslatorRoster* roster;
    BListView* list;
    BScrollView* scrollView;
    CaptionView* infoCaption;
    InfoLinesView* infoLines;
    CaptionView* settingsCaption;
    BView* settingsView;
    translator_id* translatorIds;  // owned, from GetAllTranslators; id i belongs to item i
    int32 translatorCount;
    BWindow* window;
    int32 currentIndex;
    const char* translatorName;  // the roster's text
    const char* translatorInfo;  // the roster's text
    char versionText[40];
};
