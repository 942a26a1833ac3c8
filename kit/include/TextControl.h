// BTextControl: a label and a field holding one line of text that the user edits.
//
// Editing: a caret between characters; the arrows, Home and End move it (with
// Shift they extend the selection), a press and drag of the mouse selects, a double
// click selects everything; Backspace and Delete remove the selection or the
// character before or after the caret; typed text (UTF-8) replaces the selection.
// Ctrl+A selects all, Ctrl+C copies, Ctrl+X cuts and Ctrl+V pastes through the
// desktop's clipboard.
//
// Messages: every change of the text by the user sends the modification message;
// Enter, and leaving the field after a change, invoke the control with its own
// message. In a window with a default button Enter presses that button instead.
// The divider is the x where the field begins; the label is drawn left of it.
#pragma once

#include <memory>

#include "Control.h"

namespace kit {
class LineEditor;
}

class BTextControl : public BControl {
public:
    BTextControl(BRect frame, const char* name, const char* label, const char* text, BMessage* message,
                 uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    virtual ~BTextControl();

    virtual void Draw(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void MakeFocus(bool focus = true);
    virtual void MessageReceived(BMessage* message);
    virtual void AttachedToWindow();
    virtual void GetPreferredSize(float* width, float* height);
    virtual void SetEnabled(bool enabled);

    virtual void SetText(const char* text);
    const char* Text() const;
    virtual void SetModificationMessage(BMessage* message);  // owned
    BMessage* ModificationMessage() const;
    virtual void SetDivider(float xCoordinate);
    float Divider() const;
    virtual void SetAlignment(alignment label, alignment text);
    void GetAlignment(alignment* label, alignment* text) const;

    // The selection as byte offsets into Text(); equal when there is only a caret.
    void GetSelection(int32* start, int32* end) const;
    void Select(int32 start, int32 end);
    void SelectAll();
    // The editable field, in view coordinates.
    BRect TextFrame() const;

private:
    bool HandleCommandKey(const char* bytes);
    bool HandleEditingKey(const char* bytes, bool shift);
    void TextChangedByUser();
    void CopySelection();
    void PasteClipboard();
    float TextStart() const;
    float CaretX(int32 offset) const;
    int32 OffsetAt(float x) const;
    void KeepCaretVisible();
    float Baseline() const;

    std::unique_ptr<kit::LineEditor> fEditor;
    BMessage* fModificationMessage;
    float fDivider;
    float fScroll;  // how far the text is shifted left to keep the caret in view
    alignment fLabelAlign, fTextAlign;
    bool fChangedSinceInvoke;
    bool fSelecting;
};
