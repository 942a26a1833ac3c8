// Every installed translator's information reads whole in both translator panels on a
// 1024 x 768 headless screen: the window widens to its longest line and stays on the
// screen.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "ListView.h"
#include "OutputFormatWindow.h"
#include "PanelTestSupport.h"
#include "ProgressiveBitmapStream.h"
#include "TranslatorRoster.h"
#include "Window.h"
#include "XlatSettingsWindow.h"

using namespace paneltest;

namespace {

// Serves both as the parameter list of the suite below and as the expected set in the table test,
// so each entry must equal the name GetTranslatorInfo reports, character for character. A newly
// installed translator fails the table test until it is added here.
const char* const kInstalled[] = {
    "AVIF images",    "BMP images", "Camera RAW images", "GIF images",  "HEIF images", "JPEG images",
    "JPEG XL images", "PNG images", "PNM images",        "Raw bitmaps", "TIFF images", "WebP images",
};

// Shared by the plain test and the parameterized ones. GetParam() works only in the TEST_P bodies,
// so the helpers here take what they need as arguments.
class InfoLinesFitTest : public PanelTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        roster.reset(new BTranslatorRoster());
        ASSERT_EQ(B_OK, roster->AddTranslators(VISTREL_BUILD_DIR "/translators"));
    }

    void TearDown() override
    {
        // Quit() needs the window's lock, and LockTarget() fails if the window has already gone.
        // Quit() also deletes the window, so afterwards the pointer serves only to wait for it to
        // disappear.
        if (window != nullptr && messenger.LockTarget())
            window->Quit();
        if (window != nullptr) {
            EXPECT_TRUE(WaitUntilGone(window));
        }
        // The settings views are the translators' code: the roster goes last.
        roster.reset();
    }

    void Opened(const char* title)
    {
        window = WaitForWindow(title);
        ASSERT_NE(nullptr, window) << title << " did not open";
        messenger = BMessenger(window);
    }

    // Selects the item as a click does and waits until the window has shown it.
    void SelectItem(int32 index)
    {
        BListView* list = ListOf(window);
        ASSERT_TRUE(window->Lock());
        list->Select(index, false);
        // The lock is released before settling because the window's own thread needs it to handle
        // the selection.
        window->Unlock();
        Settle(window);
        ASSERT_EQ(index, SelectedIndex(window));
    }

    void ExpectEveryLineWhole()
    {
        InfoLinesView* lines = InfoLinesOf(window);
        ASSERT_NE(nullptr, lines);
        ASSERT_TRUE(window->Lock());
        const float windowRight = window->Bounds().right;
        const float left = lines->Frame().left;
        for (int32 i = 0; i < lines->CountInfoLines(); i++) {
            const char* text = lines->InfoLine(i);
            if (text != nullptr) {
                // The right edge is the last pixel column inside the window, hence the + 1: a 100
                // pixel line starting at 10 covers columns 10 to 109 and just fits when the right
                // edge is 109.
                EXPECT_LE(left + lines->StringWidth(text), windowRight + 1) << "cut off: \"" << text << "\"";
            }
        }
        EXPECT_EQ(lines->CountInfoLines(), lines->CountRows()) << "a line wrapped where the screen had room";
        // Columns on a 1024 pixel wide screen run from 0 to 1023.
        EXPECT_LE(window->Frame().right, 1023) << "the window runs off the screen";
        window->Unlock();
    }

    // Returns an empty string when the translator is unknown or gives no information.
    std::string InfoOf(const char* name)
    {
        translator_id id = TranslatorNamed(roster.get(), name);
        const char* ignoredName = nullptr;
        const char* info = nullptr;
        int32 version = 0;
        if (id == 0 || roster->GetTranslatorInfo(id, &ignoredName, &info, &version) != B_OK || info == nullptr)
            return "";
        return info;
    }

    std::unique_ptr<BTranslatorRoster> roster;
    BWindow* window = nullptr;
    BMessenger messenger;
};

TEST_F(InfoLinesFitTest, TheTableHoldsEveryInstalledTranslator)
{
    translator_id* ids = nullptr;
    int32 count = 0;
    ASSERT_EQ(B_OK, roster->GetAllTranslators(&ids, &count));
    std::set<std::string> installed;
    for (int32 i = 0; i < count; i++) {
        const char* name = nullptr;
        const char* info = nullptr;
        int32 version = 0;
        if (roster->GetTranslatorInfo(ids[i], &name, &info, &version) == B_OK)
            installed.insert(name);
    }
    // GetAllTranslators allocates the array and leaves the caller to free it.
    delete[] ids;
    // Comparing sets ignores roster order but catches both a missing and an extra translator.
    EXPECT_EQ(installed, std::set<std::string>(std::begin(kInstalled), std::end(kInstalled)));
}

TEST_P(InfoLinesFitTest, TranslatorSettingsShowsTheInformationWhole)
{
    new XlatSettingsWindow(nullptr, roster.get());
    Opened("Translator Settings");
    std::vector<std::string> labels = ItemLabels(window);
    int32 index = -1;
    for (size_t i = 0; i < labels.size(); i++) {
        if (labels[i] == GetParam())
            index = int32(i);
    }
    ASSERT_GE(index, 0) << GetParam() << " is not listed";
    SelectItem(index);
    // In this window the first text is the information itself, while in Select Format it is the
    // translator's name.
    ASSERT_EQ(InfoOf(GetParam()), InfoTexts(window).at(0));
    ExpectEveryLineWhole();
}

// Every format the translator writes from a true-colour picture, each in turn.
TEST_P(InfoLinesFitTest, SelectFormatShowsTheInformationWhole)
{
    std::unique_ptr<BBitmap> picture(MakePicture(16, 8));
    ProgressiveBitmapStream stream(picture.get());
    new OutputFormatWindow(&stream, nullptr, nullptr, roster.get());
    Opened("Select Format");
    int32 shown = 0;
    for (int32 i = 0; i < int32(ItemLabels(window).size()); i++) {
        SelectItem(i);
        // Compares the translator's name, not the item's label, so a translator offering several
        // formats is measured once for each.
        if (InfoTexts(window).at(0) != GetParam())
            continue;
        ExpectEveryLineWhole();
        shown++;
    }
    // A translator may offer nothing for this picture, and then no line was measured, so the test
    // is skipped rather than passed.
    if (shown == 0)
        GTEST_SKIP() << GetParam() << " writes no picture format";
}

// Test names may not contain spaces, so only letters and digits are kept: "JPEG XL images" becomes
// "JPEGXLimages". The results must stay distinct, since duplicate names are rejected.
INSTANTIATE_TEST_SUITE_P(Installed, InfoLinesFitTest, ::testing::ValuesIn(kInstalled),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c != '\0'; c++) {
                                 if (isalnum((unsigned char)*c))
                                     name += *c;
                             }
                             return name;
                         });

}  // namespace
