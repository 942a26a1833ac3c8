// LineEditor: the text of a one-line field with its caret and selection, as byte
// offsets into UTF-8 text that always fall between whole characters. It knows
// nothing of drawing; BTextControl draws it and feeds it keys.
//
// The selection runs from the anchor to the caret (either way round); they are
// equal when nothing is selected. Text put in is kept to one line: control
// characters are dropped and line breaks become spaces.
#pragma once

#include <string>

#include "SupportDefs.h"

namespace kit {

class LineEditor {
public:
    const std::string& Text() const { return fText; }
    // Replaces the text; the caret goes to its end.
    void SetText(const std::string& text);

    int32 Caret() const { return fCaret; }
    int32 Anchor() const { return fAnchor; }
    int32 SelectionStart() const;
    int32 SelectionEnd() const;
    bool HasSelection() const { return fCaret != fAnchor; }
    std::string SelectedText() const;

    void Select(int32 anchor, int32 caret);
    void SelectAll();
    // Moves the caret to `offset`; with extend the anchor stays.
    void MoveCaret(int32 offset, bool extend);
    void Left(bool extend);
    void Right(bool extend);
    void Home(bool extend);
    void End(bool extend);

    // Each returns whether the text changed.
    bool Insert(const std::string& utf8);
    bool Backspace();
    bool Delete();
    bool DeleteSelection();

    // The character boundary at or before / after an offset.
    int32 PreviousBoundary(int32 offset) const;
    int32 NextBoundary(int32 offset) const;
    int32 Snap(int32 offset) const;

private:
    static std::string OneLine(const std::string& text);

    std::string fText;
    int32 fCaret = 0;
    int32 fAnchor = 0;
};

}  // namespace kit
