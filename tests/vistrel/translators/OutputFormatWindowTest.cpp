// The Select Format window on the headless screen, with fixture translators: which
// formats it offers, what it shows for each, how the embedded settings view sizes
// the window, and that it reports exactly one choice or one cancellation; and with
// the real translators, that it leaves out formats that cannot hold the picture.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../MessageCollector.h"
#include "Bitmap.h"
#include "Button.h"
#include "CheckBox.h"
#include "Invoker.h"
#include "Messenger.h"
#include "ListView.h"
#include "MessageCodes.h"
#include "OutputFormatWindow.h"
#include "PanelTestSupport.h"
#include "ProgressiveBitmapStream.h"
#include "ScrollView.h"
#include "TranslatorRoster.h"
#include "View.h"
#include "Window.h"

using namespace paneltest;

namespace {

const uint32 kTestPicture = 'TPIC';
const uint32 kOtherPicture = 'TOTH';
const char* const kTitle = "Select Format";
const char* const kFixtureInfo = "A translator for the tests.";

class OutputFormatWindowTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        picture = MakePicture(16, 8);
        stream.reset(new ProgressiveBitmapStream(picture.get()));
        collector = MessageCollector::Start();
        BMessage* choice = new BMessage(MSG_OUTPUT_FORMAT_SELECTED);
        choice->AddInt32("window", 7);
        select.reset(new BInvoker(choice, collector));
        cancel.reset(new BInvoker(new BMessage(MSG_OUTPUT_FORMAT_CANCELLED), collector));
    }

    void TearDown() override
    {
        if (window != nullptr && windowMessenger.LockTarget())
            window->Quit();
        if (window != nullptr) {
            EXPECT_TRUE(WaitUntilGone(window));
        }
        collector->Stop();
        // The settings views are the translators' code: the roster goes last.
        delete roster;
    }

    // Opens the window over the stream with the translators of `set` (none for nullptr).
    void Open(const char* set)
    {
        roster = MakeRoster(set);
        OpenWithRoster();
    }

    void OpenWithRoster()
    {
        new OutputFormatWindow(stream.get(), select.get(), cancel.get(), roster);
        window = WaitForWindow(kTitle);
        ASSERT_NE(nullptr, window) << "the Select Format window did not open";
        windowMessenger = BMessenger(window);
    }

    void Close()
    {
        ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(window));
        ASSERT_TRUE(WaitUntilGone(window)) << "the window did not close";
    }

    std::vector<BMessage> Sent(uint32 what)
    {
        std::vector<BMessage> all;
        EXPECT_TRUE(collector->Drain(&all));
        std::vector<BMessage> matching;
        for (const BMessage& message : all) {
            if (message.what == what)
                matching.push_back(message);
        }
        return matching;
    }

    void ExpectOneChoice(const char* translatorName, uint32 type)
    {
        ASSERT_TRUE(WaitUntilGone(window)) << "the window did not close after the choice";
        std::vector<BMessage> choices = Sent(MSG_OUTPUT_FORMAT_SELECTED);
        ASSERT_EQ(1u, choices.size());
        EXPECT_EQ((int32)TranslatorNamed(roster, translatorName), choices[0].FindInt32("translator"));
        EXPECT_EQ((int32)type, choices[0].FindInt32("type"));
        EXPECT_EQ(7, choices[0].FindInt32("window")) << "a copy of the invoker's own message";
        EXPECT_TRUE(Sent(MSG_OUTPUT_FORMAT_CANCELLED).empty()) << "no cancellation after a choice";
    }

    void SelectAndSettle(int32 index)
    {
        ClickItem(window, index);
        Settle(window);
        ASSERT_EQ(index, SelectedIndex(window));
    }

    float BottomOf(const char* name) { return FrameOf(ViewNamed(window, name)).bottom; }
    BPoint BottomRightOf(const char* name) { return FrameOf(ViewNamed(window, name)).RightBottom(); }

    std::unique_ptr<BBitmap> picture;
    std::unique_ptr<ProgressiveBitmapStream> stream;
    MessageCollector* collector = nullptr;
    std::unique_ptr<BInvoker> select;
    std::unique_ptr<BInvoker> cancel;
    BTranslatorRoster* roster = nullptr;
    BWindow* window = nullptr;
    BMessenger windowMessenger;
};

// The bitmap formats the translators write, once per translator and in roster order;
// the bitmap stream itself and formats of other groups are left out. The label is
// the format's name only, and each of two equal labels chooses its own translator.
TEST_F(OutputFormatWindowTest, OffersEachWritableFormatOncePerTranslator)
{
    Open("formats");
    EXPECT_EQ((std::vector<std::string>{"Test picture", "Test picture", "Other picture"}), ItemLabels(window));
    EXPECT_EQ(0, SelectedIndex(window)) << "the first format is selected as the window opens";

    ClickItem(window, 1, 2);
    ExpectOneChoice("Test writer B", kTestPicture);
}

TEST_F(OutputFormatWindowTest, InformationShowsTheTranslatorBehindTheSelectedFormat)
{
    struct Case {
        int32 index;
        const char* name;
        const char* version;
    };
    const Case cases[] = {
        {2, "Test writer C", "Version 12.3.4"},
        {1, "Test writer B", "Version 0.0.5"},
        {0, "Test writer A", "Version 1.2.3"},
    };
    Open("formats");
    for (const Case& c : cases) {
        SelectAndSettle(c.index);
        EXPECT_EQ((std::vector<std::string>{c.name, kFixtureInfo, c.version}), InfoTexts(window)) << c.name;
    }
}

TEST_F(OutputFormatWindowTest, EmptyListDisablesUseAndClosingCancelsOnce)
{
    stream->Seek(40, SEEK_SET);
    Open(nullptr);
    EXPECT_TRUE(ItemLabels(window).empty());
    BButton* use = dynamic_cast<BButton*>(ViewNamed(window, "use"));
    ASSERT_NE(nullptr, use);
    ASSERT_TRUE(window->Lock());
    EXPECT_FALSE(use->IsEnabled());
    window->Unlock();
    EXPECT_EQ((std::vector<std::string>{"(null)", "(null)", "(null)"}), InfoTexts(window));
    EXPECT_EQ(nullptr, ViewNamed(window, "config caption"));

    ASSERT_EQ(B_OK, HeadlessDisplay::Click(ScreenCenterOf(use)));
    Settle(window);
    EXPECT_TRUE(Sent(MSG_OUTPUT_FORMAT_SELECTED).empty());

    Close();
    EXPECT_EQ(1u, Sent(MSG_OUTPUT_FORMAT_CANCELLED).size());
    EXPECT_TRUE(Sent(MSG_OUTPUT_FORMAT_SELECTED).empty());
    EXPECT_EQ(0, stream->Position()) << "the stream is rewound even when nothing could read it";
}

TEST_F(OutputFormatWindowTest, DoubleClickThenUseSendsOneChoice)
{
    Open("formats");
    BView* use = ViewNamed(window, "use");
    BPoint useCenter = ScreenCenterOf(use);
    ClickItem(window, 0, 2);
    ASSERT_EQ(B_OK, HeadlessDisplay::Click(useCenter));
    ExpectOneChoice("Test writer A", kTestPicture);
}

// Invocations queued behind the first (Enter twice, a double-click and Use) are
// ignored once the choice went out.
TEST_F(OutputFormatWindowTest, InvocationsAfterTheChoiceAreIgnored)
{
    Open("formats");
    BView* view = ViewNamed(window, "background");
    ASSERT_TRUE(window->Lock());
    BMessage first(MSG_SEND_SELECTION);
    first.AddInt32("index", 2);
    BMessage second(MSG_SEND_SELECTION);
    second.AddInt32("index", 0);
    window->PostMessage(&first, view);
    window->PostMessage(MSG_INVOKE_SELECTION, view);
    window->PostMessage(&second, view);
    window->Unlock();
    ExpectOneChoice("Test writer C", kOtherPicture);
}

TEST_F(OutputFormatWindowTest, UseSendsTheSelectedFormat)
{
    Open("formats");
    SelectAndSettle(2);
    ASSERT_EQ(B_OK, HeadlessDisplay::Click(ScreenCenterOf(ViewNamed(window, "use"))));
    ExpectOneChoice("Test writer C", kOtherPicture);
}

// A settings view wider than the window widens it with a 16-pixel margin; the
// height always fits the settings (or the information lines without any), and the
// window never narrows again.
TEST_F(OutputFormatWindowTest, SettingsViewSizesTheWindow)
{
    Open("formats");
    BView* settings = ViewNamed(window, "fixture settings");
    ASSERT_NE(nullptr, settings) << "translator A's settings are shown as the window opens";
    BRect settingsFrame = FrameOf(settings);
    EXPECT_EQ(16, settingsFrame.left);
    EXPECT_EQ(BottomOf("config caption") + 1, settingsFrame.top);
    EXPECT_EQ(16 + 480 + 16, WindowFrame(window).Width());
    EXPECT_EQ(settingsFrame.bottom + 8, WindowFrame(window).Height());
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(uint32(B_FOLLOW_LEFT | B_FOLLOW_BOTTOM), settings->ResizingMode());
    EXPECT_EQ(uint32(B_FOLLOW_LEFT | B_FOLLOW_BOTTOM), settings->FindView("fixture option")->ResizingMode());
    window->Unlock();

    SelectAndSettle(1);
    EXPECT_EQ(nullptr, ViewNamed(window, "fixture settings"));
    EXPECT_EQ(nullptr, ViewNamed(window, "config caption"));
    EXPECT_EQ(512, WindowFrame(window).Width()) << "only the height shrinks";
    EXPECT_EQ(BottomOf("info") + 8, WindowFrame(window).Height());

    SelectAndSettle(2);
    settings = ViewNamed(window, "fixture settings");
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(512, WindowFrame(window).Width()) << "a narrow settings view does not narrow the window";
    EXPECT_EQ(FrameOf(settings).bottom + 8, WindowFrame(window).Height());
    EXPECT_EQ(512 - 8, BottomRightOf("config caption").x) << "a new caption spans the widened window";
}

// The window cannot be narrower than 200 pixels or the settings view's right edge,
// nor so low that the list gets less than 50 pixels; everything below the list keeps
// its distance from the bottom.
TEST_F(OutputFormatWindowTest, SizeLimitsKeepTheListAndTheSettingsInView)
{
    Open("formats");
    BView* scroll = ViewNamed(window, "scroll view");
    auto useFromBottom = [&] { return WindowFrame(window).Height() - FrameOf(ViewNamed(window, "use")).bottom; };
    float useDistance = useFromBottom();

    ASSERT_EQ(B_OK, HeadlessDisplay::DragResize(window, 100, 20));
    Settle(window);
    EXPECT_EQ(16 + 480, WindowFrame(window).Width()) << "held to the settings view's right edge";
    EXPECT_EQ(50, FrameOf(scroll).Height()) << "the list keeps 50 pixels";
    EXPECT_EQ(useDistance, useFromBottom());

    ASSERT_EQ(B_OK, HeadlessDisplay::DragResize(window, 640, 600));
    Settle(window);
    EXPECT_EQ(640, WindowFrame(window).Width());
    EXPECT_EQ(useDistance, useFromBottom());
    EXPECT_GT(FrameOf(scroll).Height(), 150) << "the list takes the room";

    SelectAndSettle(1);
    ASSERT_EQ(B_OK, HeadlessDisplay::DragResize(window, 100, 20));
    Settle(window);
    EXPECT_EQ(200, WindowFrame(window).Width()) << "without settings the window keeps 200 pixels";
    EXPECT_EQ(50, FrameOf(scroll).Height());
}

// A click below the last item clears the list's selection; the window selects the
// format it showed again and makes its settings view anew.
TEST_F(OutputFormatWindowTest, ClickBelowTheItemsKeepsTheFormatAndRebuildsItsSettings)
{
    Open("formats");
    SelectAndSettle(2);
    BCheckBox* option = dynamic_cast<BCheckBox*>(ViewNamed(window, "fixture option"));
    ASSERT_NE(nullptr, option);
    ASSERT_EQ(B_OK, HeadlessDisplay::Click(ScreenPointIn(option, BPoint(6, 10))));
    Settle(window);
    ASSERT_TRUE(window->Lock());
    ASSERT_EQ(B_CONTROL_ON, option->Value()) << "the click reached the settings view";
    window->Unlock();

    BListView* list = ListOf(window);
    BRect bounds = FrameOf(list).OffsetToCopy(0, 0);
    ASSERT_EQ(B_OK, HeadlessDisplay::Click(ScreenPointIn(list, BPoint(30, bounds.bottom - 4))));
    Settle(window);
    EXPECT_EQ(2, SelectedIndex(window));
    EXPECT_EQ("Test writer C", InfoTexts(window)[0]);
    BCheckBox* rebuilt = dynamic_cast<BCheckBox*>(ViewNamed(window, "fixture option"));
    ASSERT_NE(nullptr, rebuilt);
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(B_CONTROL_OFF, rebuilt->Value()) << "the settings view was made anew";
    window->Unlock();
}

TEST_F(OutputFormatWindowTest, StreamIsAtItsStartAfterTheWindowCloses)
{
    Open("formats");
    Close();
    EXPECT_EQ(0, stream->Position());
    EXPECT_EQ(1u, Sent(MSG_OUTPUT_FORMAT_CANCELLED).size()) << "closing before a choice cancels";
}

// WebP holds sides up to 16383 pixels and libjpeg up to 65500: a picture one pixel
// past either is not offered that format, and every other format stays.
TEST_F(OutputFormatWindowTest, FormatsThatCannotHoldThePictureAreLeftOut)
{
    struct Case {
        int32 width, height;
        bool webp, jpeg;
    } cases[] = {
        {16383, 2, true, true},
        {2, 16384, false, true},
        {65500, 1, false, true},
        {65501, 1, false, false},
    };
    roster = new BTranslatorRoster;
    ASSERT_EQ(B_OK, roster->AddTranslators(VISTREL_TRANSLATORS_BUILD_DIR));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        stream.reset();
        picture = MakePicture(c.width, c.height);
        stream.reset(new ProgressiveBitmapStream(picture.get()));
        OpenWithRoster();
        std::vector<std::string> labels = ItemLabels(window);
        auto offers = [&](const char* name) { return std::count(labels.begin(), labels.end(), name) == 1; };
        EXPECT_EQ(c.webp, offers("WebP image"));
        EXPECT_EQ(c.jpeg, offers("JPEG image"));
        EXPECT_TRUE(offers("PNG image"));
        EXPECT_TRUE(offers("JPEG XL image"));
        EXPECT_TRUE(offers("TIFF image"));
        Close();
        window = nullptr;
    }
}

}  // namespace
