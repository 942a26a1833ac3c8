/*
 * Shows a fixed number of text lines, each broken into rows at a wrap width. SetInfoLines stores
 * the caller's pointers, WrapLines fixes the width and resizes the view to the rows counted, and
 * Draw breaks the text again by the same rules. Until the first WrapLines the wrap width is 0 and
 * each line takes one row.
 */
#include "OutputFormatWindow.h"

#include <algorithm>
#include <cstring>

#include "PanelLayout.h"

namespace {

// The lines start 16 pixels in from the panel's left; the same margin on the right
// keeps a line's end clear of the window's edge.
const float kRightMargin = 16;

// True for the second and later bytes of a UTF-8 character: in 0xC3 0xA9 the last byte gives 0xA9
// & 0xC0 = 0x80.
bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

}  // namespace

InfoLinesView::InfoLinesView(BRect frame, int32 count)
    : BView(frame, "info", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW),
      lineCount(count > 0 ? count : 0),
      lines(nullptr),
      lineHeight(0),
      descent(0),
      wrapWidth(0)
{
    lines = new const char*[lineCount > 0 ? lineCount : 1];
    for (int32 i = 0; i < lineCount; i++)
        lines[i] = nullptr;
    SetViewColor(panel_layout::kPanelGrey);
    SetLowColor(panel_layout::kPanelGrey);
    font_height height;
    GetFontHeight(&height);
    lineHeight = height.ascent + height.descent + height.leading;
    descent = height.descent;
    ResizeTo(frame.Width(), lineCount * lineHeight);
}

InfoLinesView::~InfoLinesView()
{
    delete[] lines;
}

void InfoLinesView::SetInfoLines(const char** newLines)
{
    // Only pointers are copied, so the strings must stay valid while they are shown, and newLines
    // must hold lineCount entries. The height stays as it is until WrapLines runs.
    for (int32 i = 0; i < lineCount; i++)
        lines[i] = newLines[i];
    Invalidate();
}

int32 InfoLinesView::CountInfoLines() const
{
    return lineCount;
}

const char* InfoLinesView::InfoLine(int32 index) const
{
    return index >= 0 && index < lineCount ? lines[index] : nullptr;
}

float InfoLinesView::PreferredWidth() const
{
    float widest = 0;
    for (int32 i = 0; i < lineCount; i++) {
        if (lines[i] != nullptr)
            widest = std::max(widest, StringWidth(lines[i]));
    }
    return widest + kRightMargin;
}

float InfoLinesView::TextWidth() const
{
    // At least 1, because RowLength takes a width of 0 or less as no wrapping.
    return std::max(Bounds().Width() - kRightMargin, 1.0f);
}

void InfoLinesView::WrapLines()
{
    wrapWidth = TextWidth();
    ResizeTo(Bounds().Width(), CountRows() * lineHeight);
    Invalidate();
}

int32 InfoLinesView::CountRows() const
{
    int32 rows = 0;
    for (int32 i = 0; i < lineCount; i++)
        rows += RowsOf(lines[i], wrapWidth);
    return rows;
}

// The bytes of `text` that go on its first row: all of it when there is no wrap
// width or it fits, else up to the last space that fits; a word wider than the row
// alone is broken between characters.
int32 InfoLinesView::RowLength(const char* text, float width) const
{
    int32 length = (int32)strlen(text);
    if (width <= 0 || StringWidth(text, length) <= width)
        return length;
    int32 fitting = 0;
    int32 lastSpace = -1;
    // If "ab cd" has room for four characters, the loop stops at end 5 with fitting 4 and
    // lastSpace 2, so the row is "ab".
    for (int32 end = 1; end <= length; end++) {
        if (end < length && IsContinuationByte(text[end]))
            continue;
        if (StringWidth(text, end) > width)
            break;
        fitting = end;
        if (text[end] == ' ')
            lastSpace = end;
    }
    if (lastSpace > 0)
        return lastSpace;
    if (fitting > 0)
        return fitting;
    // Not even one character fits. Taking it whole anyway keeps the loops in RowsOf and Draw
    // moving forward.
    int32 oneCharacter = 1;
    while (oneCharacter < length && IsContinuationByte(text[oneCharacter]))
        oneCharacter++;
    return oneCharacter;
}

int32 InfoLinesView::RowsOf(const char* text, float width) const
{
    if (text == nullptr || *text == '\0')
        return 1;
    int32 rows = 0;
    while (*text != '\0') {
        text += RowLength(text, width);
        // Spaces at a break belong to no row. Draw must skip them too, or the height set from
        // CountRows would not match the rows drawn.
        while (*text == ' ')
            text++;
        rows++;
    }
    return rows;
}

void InfoLinesView::Draw(BRect /*updateRect*/)
{
    int32 row = 0;
    for (int32 i = 0; i < lineCount; i++) {
        const char* text = lines[i];
        if (text == nullptr || *text == '\0') {
            row++;
            continue;
        }
        while (*text != '\0') {
            int32 length = RowLength(text, wrapWidth);
            row++;
            // The row is already counted here, so the first baseline is at 12 with a 15-pixel line
            // and a descent of 3.
            DrawString(text, length, BPoint(0, row * lineHeight - descent));
            text += length;
            while (*text == ' ')
                text++;
        }
    }
}
