// Laying out an alert's text: line breaks, tab stops, wrapping at spaces and the
// breaking of a word longer than a line.
#include <gtest/gtest.h>

#include <cmath>

#include "Font.h"
#include "TextLayout.h"

namespace {

// Joins each line's runs with a bar, so one comparison checks both the line breaks and the split
// into runs. A line without runs stays an empty string.
std::vector<std::string> line_texts(const kit::LaidOutText& laid)
{
    std::vector<std::string> lines(laid.lineCount);
    for (const kit::TextRun& run : laid.runs)
        lines[run.line] += (lines[run.line].empty() ? "" : "|") + run.text;
    return lines;
}

}  // namespace

TEST(TextLayout, TabsLineTheValuesUpAtTheSameStop)
{
    BFont font(be_plain_font);
    const char* info = "Picture Information\n\nName:\tsunset.png\nFormat:\tPNG\nSize:\t\t640 x 480\nDepth:\t32-bit";
    kit::LaidOutText laid = kit::LayoutText(font, info, 300, 36);
    ASSERT_EQ(laid.lineCount, 6);
    std::vector<float> valueX;
    // A space ends a run, so "640 x 480" is looked for by its first run, "640".
    for (const kit::TextRun& run : laid.runs)
        if (run.line >= 2 && run.x > 0
            && (run.text == "sunset.png" || run.text == "PNG" || run.text == "640" || run.text == "32-bit"))
            valueX.push_back(run.x);
    ASSERT_EQ(valueX.size(), 4u);
    for (float x : valueX)
        EXPECT_EQ(x, valueX[0]) << "every value starts at the same tab stop";
    EXPECT_EQ(std::fmod(valueX[0], 36.0f), 0.0f);
}

TEST(TextLayout, LongTextWrapsAtSpacesAndLongWordsBreak)
{
    BFont font(be_plain_font);
    // The width is exactly that of three words, so a line that just fits must not wrap.
    float width = font.StringWidth("one two three");
    kit::LaidOutText laid = kit::LayoutText(font, "one two three four five", width, 36);
    EXPECT_EQ(line_texts(laid), (std::vector<std::string>{"one|two|three", "four|five"}));
    EXPECT_LE(laid.widest, width);

    // Sixty letters at ten to a line give the six lines expected below.
    std::string word(60, 'w');
    kit::LaidOutText broken = kit::LayoutText(font, word, font.StringWidth("wwwwwwwwww"), 36);
    EXPECT_EQ(broken.lineCount, 6);
    for (const kit::TextRun& run : broken.runs)
        EXPECT_LE(font.StringWidth(run.text.c_str()), font.StringWidth("wwwwwwwwww"));
}
