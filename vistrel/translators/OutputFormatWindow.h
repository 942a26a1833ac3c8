// The "Select Format" window of Save As and the two small views that both
// translator panels stack under each other.
//
// OutputFormatWindow lists every format that the installed translators can write
// from a picture's bitmap stream, shows the name, description and version of the
// translator behind the selected format, embeds that translator's own settings view,
// and reports the user's decision through the invokers handed in by its creator:
// a copy of the select invoker's message with "translator" and "type" added, or the
// cancel invoker's own message. It reports at most once, and exactly once: either a
// choice or a cancellation.
//
// Threads: the constructor runs on the creator's thread; it only starts the window's
// thread and posts itself 'dosu'. The view is built there, on the window's thread,
// and every roster call and every message is handled there too. The roster is used
// without TranslatorLocker; other threads may translate through it meanwhile.
//
// Ownership: the stream, both invokers and the roster stay their creator's; the
// stream is read only while the view is built and is left at position 0, and the
// invokers must outlive the window. The window deletes itself when it quits, with its
// view; the view owns its children, its table of entries and the settings view it
// shows.
#pragma once

#include <vector>

#include "TranslationDefs.h"
#include "View.h"
#include "Window.h"

class BButton;
class BInvoker;
class BListView;
class BPositionIO;
class BScrollView;
class BTranslatorRoster;

// A bold heading with an etched rule under it, for every section of the panels.
// Only the frame's left, top and right are used: the view sizes itself to the text
// line plus 19 pixels.
class CaptionView : public BView {
public:
    CaptionView(BRect frame, const char* name, const char* text);
    virtual ~CaptionView();

    virtual void Draw(BRect updateRect);

private:
    char* text;  // owned copy
    float lineHeight;
    float descent;
};

// A fixed number of lines of text that belong to somebody else. Only the pointers are
// kept: the owner keeps the texts alive while the view may draw them, and the view
// draws whatever they hold when it draws. A nullptr pointer is a blank line. Only the
// frame's left, top and right are used: the view is lineCount lines high until
// WrapLines breaks a line that is too wide for it into rows of whole words.
class InfoLinesView : public BView {
public:
    InfoLinesView(BRect frame, int32 lineCount);
    virtual ~InfoLinesView();

    virtual void Draw(BRect updateRect);

    // Reads exactly lineCount pointers from `lines` and draws them anew.
    void SetInfoLines(const char** lines);
    int32 CountInfoLines() const;
    const char* InfoLine(int32 index) const;  // nullptr for a blank line or outside the view

    // The width that shows the widest line whole, with the margin on its right.
    float PreferredWidth() const;
    // Breaks the lines at the view's present width, keeps that layout and makes the
    // view as high as its rows; a line that fits stays one row.
    void WrapLines();
    int32 CountRows() const;

private:
    float TextWidth() const;
    int32 RowLength(const char* text, float width) const;
    int32 RowsOf(const char* text, float width) const;

    int32 lineCount;
    const char** lines;  // the array owned, the texts not
    float lineHeight;
    float descent;
    float wrapWidth;  // 0 until WrapLines: every line is one row
};

class OutputFormatWindow : public BWindow {
public:
    // `roster` nullptr means the platform's default roster. `cancelInvoker` may be nullptr.
    OutputFormatWindow(BPositionIO* stream, BInvoker* selectInvoker, BInvoker* cancelInvoker,
                       BTranslatorRoster* roster);
    virtual ~OutputFormatWindow();

    virtual void MessageReceived(BMessage* message);
    virtual bool QuitRequested();

private:
    void SetUp();

    BPositionIO* stream;
    BInvoker* selectInvoker;
    BInvoker* cancelInvoker;
    BTranslatorRoster* roster;
    bool done;
    bool setUp;
};

// The window's single child: the list of formats, the Cancel and Use buttons, the
// translator information and the translator's settings view.
class OutputFormatView : public BView {
public:
    OutputFormatView(BRect frame, BPositionIO* stream, BInvoker* selectInvoker, BTranslatorRoster* roster);
    virtual ~OutputFormatView();

    virtual void MessageReceived(BMessage* message);
    virtual void AttachedToWindow();

    // Shows the current entry's translator settings, replacing the ones shown, and
    // fits the window's height to them (widening it when they do not fit).
    void AddConfigView();
    // With `follow`, a resize of the window stretches the list and keeps everything
    // below it at its distance from the bottom; without, everything stays at the top.
    void MakeFollowBottom(bool follow);
    // Keeps `view` and everything inside it at the window's bottom-left corner.
    void RecursiveSetMode(BView* view);

private:
    struct FormatEntry {
        uint32 type;
        translator_id translator;
    };

    void FillList(BPositionIO* stream);
    void AddFormatsOf(translator_id translator, const translator_info& streamInfo);
    bool IsValidIndex(int32 index) const;
    void ItemSelected(BMessage* message);
    void ShowInformation(int32 index);
    void UseSelection();
    void SendChoice(BMessage* message);
    void ApplySizeLimits();

    BInvoker* selectInvoker;
    BTranslatorRoster* roster;
    bool invoked;
    BListView* list;
    BScrollView* scrollView;
    BButton* cancelButton;
    BButton* useButton;
    CaptionView* infoCaption;
    InfoLinesView* infoLines;
    CaptionView* settingsCaption;
    BView* settingsView;
    std::vector<FormatEntry> entries;  // entry i belongs to list item i
    BWindow* window;
    int32 currentIndex;
    const char* translatorName;  // the roster's text
    const char* translatorInfo;  // the roster's text
    char versionText[40];
};
