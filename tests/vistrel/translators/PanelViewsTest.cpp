// The caption and info-line views on the headless screen: where their text and the
// etched rule land, pixel for pixel, and what a blank or rewritten line draws.
#include <cmath>
#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "Font.h"
#include "OutputFormatWindow.h"
#include "PanelTestSupport.h"
#include "View.h"
#include "Window.h"

using namespace paneltest;

namespace {

const rgb_color kGrey = {222, 222, 222, 255};
const rgb_color kRuleGrey = {144, 144, 144, 255};
const rgb_color kWhite = {255, 255, 255, 255};

// What a window shows, read once, with the questions the tests ask of it.
class Shot {
public:
    explicit Shot(BWindow* window)
    {
        BBitmap* pixels = nullptr;
        EXPECT_EQ(B_OK, HeadlessDisplay::ReadPixels(window, &pixels));
        fPixels.reset(pixels);
    }

    rgb_color At(int32 x, int32 y) const
    {
        const uint8* p = static_cast<const uint8*>(fPixels->Bits()) + size_t(y) * fPixels->BytesPerRow() + 4 * x;
        return make_color(p[2], p[1], p[0]);
    }

    // Text is black on the grey: any clearly dark pixel belongs to it.
    bool IsDark(int32 x, int32 y) const { return At(x, y).red < 128; }

    // The lowest row of `area` holding a dark pixel, or -1.
    int32 LowestDarkRow(BRect area) const
    {
        for (int32 y = int32(area.bottom); y >= int32(area.top); y--) {
            for (int32 x = int32(area.left); x <= int32(area.right); x++) {
                if (IsDark(x, y))
                    return y;
            }
        }
        return -1;
    }

    bool RowIs(int32 y, int32 left, int32 right, rgb_color colour) const
    {
        for (int32 x = left; x <= right; x++) {
            if (At(x, y) != colour)
                return false;
        }
        return true;
    }

private:
    std::unique_ptr<BBitmap> fPixels;
};

float LineHeightOf(const BFont* font)
{
    font_height height;
    font->GetHeight(&height);
    return height.ascent + height.descent + height.leading;
}

float DescentOf(const BFont* font)
{
    font_height height;
    font->GetHeight(&height);
    return height.descent;
}

class PanelViewsTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        window = new BWindow(BRect(100, 100, 299, 219), "views", B_TITLED_WINDOW, 0);
        background = new BView(window->Bounds(), "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
        background->SetViewColor(kGrey);
        window->AddChild(background);
    }

    void TearDown() override
    {
        if (window != nullptr && window->Lock())
            window->Quit();
    }

    void AddAndShow(BView* view)
    {
        ASSERT_TRUE(window->Lock());
        background->AddChild(view);
        window->Unlock();
        window->Show();
        Settle(window);
    }

    BWindow* window = nullptr;
    BView* background = nullptr;
};

// The caption's own height, whatever bottom its frame had, with 10 pixels above the
// text, the baseline at line height + 10 - descent and the rule right under it.
TEST_F(PanelViewsTest, CaptionDrawsItsTextAndEtchedRuleAtTheirRows)
{
    const float lineHeight = LineHeightOf(be_bold_font);
    const float descent = DescentOf(be_bold_font);
    CaptionView* caption = new CaptionView(BRect(8, 4, 160, 77), "caption", "HHHH");
    EXPECT_FLOAT_EQ(lineHeight + 19, caption->Frame().Height()) << "the frame's bottom is not used";
    EXPECT_FLOAT_EQ(152, caption->Frame().Width());
    AddAndShow(caption);

    Shot shot(window);
    const int32 top = 4;
    int32 ruleRow = top + int32(std::floor(lineHeight + 12));
    EXPECT_TRUE(shot.RowIs(ruleRow, 8, 160, kRuleGrey)) << "grey rule at row " << ruleRow;
    EXPECT_TRUE(shot.RowIs(ruleRow + 1, 8, 160, kWhite)) << "white rule at row " << ruleRow + 1;
    EXPECT_FALSE(shot.RowIs(ruleRow, 161, 161, kRuleGrey)) << "the rule stops at the view's right edge";
    EXPECT_EQ(-1, shot.LowestDarkRow(BRect(8, top, 160, top + 9))) << "10 pixels of space above the text";
    int32 baseline = top + int32(std::floor(lineHeight + 10 - descent));
    EXPECT_EQ(baseline - 1, shot.LowestDarkRow(BRect(8, top, 160, ruleRow - 1)))
        << "capital letters stand on the baseline";
}

TEST_F(PanelViewsTest, EmptyCaptionDrawsOnlyTheRule)
{
    const float lineHeight = LineHeightOf(be_bold_font);
    CaptionView* caption = new CaptionView(BRect(8, 4, 160, 0), "caption", "");
    EXPECT_FLOAT_EQ(lineHeight + 19, caption->Frame().Height());
    AddAndShow(caption);

    Shot shot(window);
    int32 ruleRow = 4 + int32(std::floor(lineHeight + 12));
    EXPECT_EQ(-1, shot.LowestDarkRow(BRect(8, 4, 160, ruleRow - 1)));
    EXPECT_TRUE(shot.RowIs(ruleRow, 8, 160, kRuleGrey));
    EXPECT_TRUE(shot.RowIs(ruleRow + 1, 8, 160, kWhite));
}

// Line i has its baseline at (i + 1) x line height - descent; a blank line keeps
// its slot, and only the pointers are kept, so a rewritten text is drawn anew.
TEST_F(PanelViewsTest, InfoLinesDrawEachLineInItsSlotAndFollowTheirTexts)
{
    const float lineHeight = LineHeightOf(be_plain_font);
    const float descent = DescentOf(be_plain_font);
    char rewritten[16] = "";
    const char* texts[3] = {"HHHH", rewritten, "HHHH"};
    InfoLinesView* lines = new InfoLinesView(BRect(16, 6, 180, 0), 3);
    EXPECT_FLOAT_EQ(3 * lineHeight, lines->Frame().Height());
    lines->SetInfoLines(texts);
    AddAndShow(lines);

    auto slot = [&](int32 i) {
        return BRect(16, 6 + std::ceil(i * lineHeight), 180, 6 + std::floor((i + 1) * lineHeight) - 1);
    };
    auto baseline = [&](int32 i) { return 6 + int32(std::floor((i + 1) * lineHeight - descent)); };
    {
        Shot shot(window);
        EXPECT_EQ(baseline(0) - 1, shot.LowestDarkRow(slot(0)));
        EXPECT_EQ(-1, shot.LowestDarkRow(slot(1))) << "an empty text draws nothing";
        EXPECT_EQ(baseline(2) - 1, shot.LowestDarkRow(slot(2)));
    }

    strcpy(rewritten, "HHHH");
    texts[2] = nullptr;
    ASSERT_TRUE(window->Lock());
    lines->Invalidate();
    window->Unlock();
    Settle(window);
    {
        Shot shot(window);
        EXPECT_EQ(baseline(1) - 1, shot.LowestDarkRow(slot(1))) << "the rewritten buffer is drawn";
        EXPECT_EQ(baseline(2) - 1, shot.LowestDarkRow(slot(2))) << "the view keeps the pointers it was given";
    }

    ASSERT_TRUE(window->Lock());
    const char* blankMiddle[3] = {"HHHH", nullptr, "HHHH"};
    lines->SetInfoLines(blankMiddle);
    window->Unlock();
    Settle(window);
    Shot shot(window);
    EXPECT_EQ(baseline(0) - 1, shot.LowestDarkRow(slot(0)));
    EXPECT_EQ(-1, shot.LowestDarkRow(slot(1))) << "a nullptr line is blank";
    EXPECT_EQ(baseline(2) - 1, shot.LowestDarkRow(slot(2)));
}

// A line too wide for the view breaks between words into rows that stay clear of the
// right margin; the view grows to hold them and the next line moves down with it. A
// word wider than a row alone is broken between characters.
TEST_F(PanelViewsTest, WrappedInfoLinesBreakBetweenWordsAndGrowTheView)
{
    const float lineHeight = LineHeightOf(be_plain_font);
    const char* texts[2] = {"HHH HHH HHH HHH HHH HHH HHH HHH HHH HHH", "HHHH"};
    InfoLinesView* lines = new InfoLinesView(BRect(16, 6, 180, 0), 2);
    lines->SetInfoLines(texts);
    AddAndShow(lines);
    ASSERT_TRUE(window->Lock());
    ASSERT_GT(lines->StringWidth(texts[0]), 164 - 16) << "the line must be too wide for the view";
    lines->WrapLines();
    const int32 rows = lines->CountRows();
    const float height = lines->Frame().Height();
    window->Unlock();
    Settle(window);

    ASSERT_GE(rows, 3) << "the long line wraps, the short one does not";
    EXPECT_FLOAT_EQ(rows * lineHeight, height);
    Shot shot(window);
    auto slot = [&](int32 i) {
        return BRect(16, 6 + std::ceil(i * lineHeight), 180, 6 + std::floor((i + 1) * lineHeight) - 1);
    };
    for (int32 row = 0; row < rows; row++)
        EXPECT_NE(-1, shot.LowestDarkRow(slot(row))) << "row " << row << " is drawn";
    EXPECT_EQ(-1, shot.LowestDarkRow(BRect(180 - 16 + 1, 6, 180, 6 + height - 1))) << "the right margin stays clear";

    ASSERT_TRUE(window->Lock());
    const char* oneWord[2] = {"HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH", nullptr};
    lines->SetInfoLines(oneWord);
    lines->WrapLines();
    EXPECT_GE(lines->CountRows(), 3) << "an over-long word is broken, and the blank line keeps its row";
    window->Unlock();
}

}  // namespace
