/*
 * Shows a fixed number of text lines through pointers kept in an array of its own, which starts
 * out all blank and is overwritten as a whole by each SetInfoLines.
 */
#include "OutputFormatWindow.h"

#include "PanelLayout.h"

InfoLinesView::InfoLinesView(BRect frame, int32 count)
    : BView(frame, "info", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW),
      lineCount(count > 0 ? count : 0),
      lines(NULL),
      lineHeight(0),
      descent(0)
{
    // A count of zero or less gives a view without lines, but the array still gets one element.
    lines = new const char*[lineCount > 0 ? lineCount : 1];
    for (int32 i = 0; i < lineCount; i++)
        lines[i] = NULL;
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
    // Only the pointers are copied, so the caller's array may be a local one.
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
    return index >= 0 && index < lineCount ? lines[index] : NULL;
}

void InfoLinesView::Draw(BRect /*updateRect*/)
{
    for (int32 i = 0; i < lineCount; i++) {
        // With a line height of 14 and a descent of 3, the baselines are 11, 25, 39; a blank line
        // keeps its place.
        if (lines[i] != NULL)
            DrawString(lines[i], BPoint(0, (i + 1) * lineHeight - descent));
    }
}
