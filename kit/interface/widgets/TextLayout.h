// TextLayout: lays a text out in lines no wider than a given width, for the alert:
// "\n" starts a new line, "\t" moves on to the next tab stop (a multiple of the tab
// width past the left edge), spaces break lines, and a word longer than a line is
// broken between characters. The result is a list of runs, each a piece of text
// at a place: a line number and an x from the left edge.
#pragma once

#include <string>
#include <vector>

#include "SupportDefs.h"

class BFont;

namespace kit {

struct TextRun {
    std::string text;
    float x;
    int32 line;
};

struct LaidOutText {
    std::vector<TextRun> runs;
    int32 lineCount = 0;
    float widest = 0;  // the widest line, in pixels
};

LaidOutText LayoutText(const BFont& font, const std::string& text, float width, float tabWidth);

}  // namespace kit
