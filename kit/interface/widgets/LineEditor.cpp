/*
 * Holds text, caret and anchor, and edits them in steps of whole UTF-8 characters. Incoming text
 * passes through OneLine, and offsets from callers pass through Snap, so the stored offsets stay
 * inside the text and on character starts. The edit methods remove a selection first and otherwise
 * work at the caret, then leave caret and anchor equal.
 */
#include "LineEditor.h"

#include <algorithm>

namespace kit {

namespace {

// True for the second and later bytes of a UTF-8 character, whose top bits are 10. In "é" (C3 A9),
// A9 gives 0x80 and matches, while C3 gives 0xC0 and does not.
bool IsContinuation(char c)
{
    return ((unsigned char)c & 0xC0) == 0x80;
}

}  // namespace

std::string LineEditor::OneLine(const std::string& text)
{
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would fail the 0x20 test
        // below, so the comparison is made unsigned.
        unsigned char u = (unsigned char)c;
        if (c == '\n' || c == '\r' || c == '\t')
            line += ' ';
        else if (u >= 0x20 && u != 0x7F)
            line += c;
    }
    return line;
}

void LineEditor::SetText(const std::string& text)
{
    fText = OneLine(text);
    fCaret = fAnchor = (int32)fText.size();
}

int32 LineEditor::SelectionStart() const
{
    return std::min(fCaret, fAnchor);
}
int32 LineEditor::SelectionEnd() const
{
    return std::max(fCaret, fAnchor);
}

std::string LineEditor::SelectedText() const
{
    return fText.substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

int32 LineEditor::Snap(int32 offset) const
{
    offset = std::max<int32>(0, std::min<int32>(offset, (int32)fText.size()));
    // The end of the text is a boundary with no byte to inspect, hence the size test. In "aé" (3
    // bytes), offset 2 moves back to 1.
    while (offset > 0 && offset < (int32)fText.size() && IsContinuation(fText[offset]))
        offset--;
    return offset;
}

int32 LineEditor::PreviousBoundary(int32 offset) const
{
    offset = Snap(offset);
    if (offset == 0)
        return 0;
    offset--;
    while (offset > 0 && IsContinuation(fText[offset]))
        offset--;
    return offset;
}

int32 LineEditor::NextBoundary(int32 offset) const
{
    offset = Snap(offset);
    int32 size = (int32)fText.size();
    if (offset >= size)
        return size;
    offset++;
    while (offset < size && IsContinuation(fText[offset]))
        offset++;
    return offset;
}

void LineEditor::Select(int32 anchor, int32 caret)
{
    fAnchor = Snap(anchor);
    fCaret = Snap(caret);
}

void LineEditor::SelectAll()
{
    Select(0, (int32)fText.size());
}

void LineEditor::MoveCaret(int32 offset, bool extend)
{
    fCaret = Snap(offset);
    if (!extend)
        fAnchor = fCaret;
}

void LineEditor::Left(bool extend)
{
    // Without extend, a selection collapses to its near edge and the caret does not step a further
    // character.
    if (HasSelection() && !extend)
        MoveCaret(SelectionStart(), false);
    else
        MoveCaret(PreviousBoundary(fCaret), extend);
}

void LineEditor::Right(bool extend)
{
    if (HasSelection() && !extend)
        MoveCaret(SelectionEnd(), false);
    else
        MoveCaret(NextBoundary(fCaret), extend);
}

void LineEditor::Home(bool extend)
{
    MoveCaret(0, extend);
}
void LineEditor::End(bool extend)
{
    MoveCaret((int32)fText.size(), extend);
}

bool LineEditor::DeleteSelection()
{
    if (!HasSelection())
        return false;
    int32 start = SelectionStart();
    fText.erase(start, SelectionEnd() - start);
    fCaret = fAnchor = start;
    return true;
}

bool LineEditor::Insert(const std::string& utf8)
{
    std::string line = OneLine(utf8);
    // This leaves the caret at the start of the removed range, where the new text goes. If nothing
    // printable remains to insert, the result still reports the removal.
    bool changed = DeleteSelection();
    if (line.empty())
        return changed;
    fText.insert(fCaret, line);
    fCaret = fAnchor = fCaret + (int32)line.size();
    return true;
}

bool LineEditor::Backspace()
{
    if (DeleteSelection())
        return true;
    if (fCaret == 0)
        return false;
    int32 start = PreviousBoundary(fCaret);
    fText.erase(start, fCaret - start);
    fCaret = fAnchor = start;
    return true;
}

bool LineEditor::Delete()
{
    if (DeleteSelection())
        return true;
    // At the end of the text NextBoundary returns the caret itself, which means there is nothing
    // to delete.
    int32 end = NextBoundary(fCaret);
    if (end == fCaret)
        return false;
    fText.erase(fCaret, end - fCaret);
    return true;
}

}  // namespace kit
