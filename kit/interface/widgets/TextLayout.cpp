/*
 * Breaks a text into positioned runs by moving a pen, fX and fLine, across lines of a fixed width.
 * LayoutText cuts the text at each "\n" and hands the paragraphs in order to one LineFiller, whose
 * line number carries on from one to the next. Tabs and spaces only move the pen; words become
 * runs.
 */
#include "TextLayout.h"

#include <cmath>

#include "Font.h"

namespace kit {

namespace {

// Builds the runs of one paragraph (a line of the text without its "\n").
class LineFiller {
public:
    LineFiller(const BFont& font, float width, float tabWidth, LaidOutText* out)
        : fFont(font), fWidth(width), fTab(tabWidth), fOut(out)
    {
    }

    void Paragraph(const std::string& paragraph)
    {
        fX = 0;
        size_t at = 0;
        while (at < paragraph.size()) {
            char c = paragraph[at];
            if (c == '\t') {
                Tab();
                at++;
            } else if (c == ' ') {
                Space();
                at++;
            } else {
                size_t end = paragraph.find_first_of(" \t", at);
                if (end == std::string::npos)
                    end = paragraph.size();
                Word(paragraph.substr(at, end - at));
                at = end;
            }
        }
        NewLine();
    }

private:
    void Tab()
    {
        // A tab moves to the next stop even from a stop: with a tab width of 20, both 45 and 40 go
        // to 60.
        float next = (std::floor(fX / fTab) + 1) * fTab;
        if (next > fWidth) {
            NewLine();
            return;
        }
        fX = next;
    }

    void Space()
    {
        float space = fFont.StringWidth(" ");
        // A space that does not fit is used up by the break, so the next line starts at its left
        // edge.
        if (fX + space > fWidth) {
            NewLine();
            return;
        }
        fX += space;
    }

    // Skips UTF-8 continuation bytes (10xxxxxx), so a character of several bytes is never split.
    static size_t NextChar(const std::string& text, size_t at)
    {
        at++;
        while (at < text.size() && ((unsigned char)text[at] & 0xC0) == 0x80)
            at++;
        return at;
    }

    void Word(const std::string& word)
    {
        float width = fFont.StringWidth(word.c_str());
        if (fX + width <= fWidth) {
            Place(word, width);
            return;
        }
        if (fX > 0)
            NewLine();
        if (width <= fWidth) {
            Place(word, width);
            return;
        }
        // Longer than a whole line: as many characters as fit on each line.
        size_t start = 0;
        while (start < word.size()) {
            // Each piece gets at least one character, even one wider than the line; otherwise the
            // loop would never advance.
            size_t fits = NextChar(word, start);
            for (size_t next = NextChar(word, fits); fits < word.size(); next = NextChar(word, fits)) {
                if (fFont.StringWidth(word.substr(start, next - start).c_str()) > fWidth)
                    break;
                fits = next;
            }
            std::string piece = word.substr(start, fits - start);
            Place(piece, fFont.StringWidth(piece.c_str()));
            start = fits;
            if (start < word.size())
                NewLine();
        }
    }

    void Place(const std::string& text, float width)
    {
        fOut->runs.push_back({text, fX, fLine});
        fX += width;
        // Only placed text counts, so spaces at the end of a line do not widen the result.
        fOut->widest = std::fmax(fOut->widest, fX);
    }

    void NewLine()
    {
        fLine++;
        fX = 0;
    }

    const BFont& fFont;
    float fWidth;
    float fTab;
    LaidOutText* fOut;
    float fX = 0;

public:
    int32 fLine = 0;
};

}  // namespace

LaidOutText LayoutText(const BFont& font, const std::string& text, float width, float tabWidth)
{
    LaidOutText out;
    // Tab divides by this width, so it must be above 0.
    if (tabWidth <= 0)
        tabWidth = 1;
    LineFiller filler(font, width, tabWidth, &out);
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        filler.Paragraph(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    out.lineCount = filler.fLine;
    return out;
}

}  // namespace kit
