// Image windows on the headless screen: loading through the real translators,
// placement, the bitmap pair on 8-bit screens, closing during a load, merged
// updates, sizing, Picture Information and clips.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Alert.h"
#include "Application.h"
#include "BitmapStream.h"
#include "BitmapView.h"
#include "File.h"
#include "TranslatorRosterAccess.h"
#include "Dither.h"
#include "Entry.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MessageQueue.h"
#include "MyApplication.h"
#include "MyWindow.h"
#include "Screen.h"
#include "ScrollBar.h"
#include "TextCut.h"
#include "WindowTestSupport.h"

using namespace wintest;

namespace {

// One character of three bytes in UTF-8; it ends the title of a window whose picture has not come
// yet.
const char* const kEllipsis = "\xE2\x80\xA6";

// The width and height of a window (frame units) that shows a whole picture with
// its scroll bars.
BRect WindowFrameFor(int32 width, int32 height, BPoint leftTop)
{
    // A BRect's right edge is its last pixel, hence the - 1; the + 1 is the line between picture
    // and scroll bar. With bars of 14 pixels, a picture 20 wide gives 20 - 1 + 14 + 1 = 34, so a
    // window at x = 80 ends at 114.
    return BRect(leftTop.x, leftTop.y, leftTop.x + width - 1 + B_V_SCROLL_BAR_WIDTH + 1,
                 leftTop.y + height - 1 + B_H_SCROLL_BAR_HEIGHT + 1);
}

// The file need not exist, only its folder: a missing file still gives an entry_ref, and the
// failure shows up in the load. The caller does not delete the window, which goes away when it
// quits.
MyWindow* OpenFile(const std::string& path)
{
    entry_ref ref;
    EXPECT_EQ(B_OK, get_ref_for_path(path.c_str(), &ref));
    return new MyWindow(&ref);
}

// Holds a window's lock for one scope. Each window changes its state in its own thread, so tests
// read bitmaps and views under this lock. The window handles no messages meanwhile, so a guard has
// to end before the test waits for that window to do something.
class Locked {
public:
    explicit Locked(BWindow* window) : fWindow(window) { fWindow->Lock(); }
    ~Locked() { fWindow->Unlock(); }

private:
    BWindow* fWindow;
};

}  // namespace

// Here messages to the application stay in its queue, where the tests count and read them, instead
// of being acted on.
class MyWindowTest : public ImageWindowTest {};

TEST_F(MyWindowTest, LoadsAFileIntoAWindowOfItsOwnSizedToThePicture)
{
    std::unique_ptr<BBitmap> picture(MakePicture(64, 48));
    std::string path = WritePNG("sixty-four.png", picture.get());

    MyWindow* window = OpenFile(path);
    ASSERT_TRUE(WaitForShown(window));
    ASSERT_TRUE(WaitUntilIdle(window));

    HeadlessWindowInfo info = InfoOf(window);
    EXPECT_EQ("sixty-four.png", info.title);
    EXPECT_EQ(WindowFrameFor(64, 48, BPoint(80, 26)), info.frame);
    EXPECT_TRUE(ShowsPicture(window, picture.get(), BRect(0, 0, 63, 47)));
    Locked lock(window);
    EXPECT_STREQ("sixty-four.png", window->PictureName());
    EXPECT_STREQ("PNG image", window->FormatName());
    EXPECT_TRUE(SamePixels(picture.get(), window->RealBitmap()));
    EXPECT_EQ(nullptr, window->DitheredBitmap());
    EXPECT_EQ(1, MyWindow::WindowCount);
}

TEST_F(MyWindowTest, AJPEGShowsAsItsTranslatorDecodesIt)
{
    std::unique_ptr<BBitmap> picture(MakePicture(200, 150));
    std::string path = TempFolder() + "/photo.jpg";
    {
        std::unique_ptr<BBitmap> copy(MakePicture(200, 150));
        BBitmapStream stream(copy.get());
        BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
        ASSERT_EQ(B_OK, GetDefaultTranslatorRoster()->Translate(&stream, nullptr, nullptr, &file, 'JPEG'));
    }
    BFile file(path.c_str(), B_READ_ONLY);
    BBitmapStream decodedStream;
    ASSERT_EQ(B_OK,
              GetDefaultTranslatorRoster()->Translate(&file, nullptr, nullptr, &decodedStream, B_TRANSLATOR_BITMAP));
    BBitmap* decoded = nullptr;
    ASSERT_EQ(B_OK, decodedStream.DetachBitmap(&decoded));
    std::unique_ptr<BBitmap> reference(decoded);

    MyWindow* window = OpenFile(path);
    ASSERT_TRUE(WaitForShown(window));
    ASSERT_TRUE(WaitUntilIdle(window));
    EXPECT_TRUE(ShowsPicture(window, reference.get(), BRect(0, 0, 199, 149)));
    Locked lock(window);
    EXPECT_STREQ("JPEG image", window->FormatName());
    EXPECT_TRUE(SamePixels(reference.get(), window->RealBitmap()));
}

TEST_F(MyWindowTest, CascadesDownTheDiagonalAndStartsAgainAfterAScreenful)
{
    std::unique_ptr<BBitmap> picture(MakePicture(30, 20));
    struct Case {
        int32 screenHeight;
        int32 windowsBefore;
        BPoint expected;
    };
    // 768 pixels high: H = 767, n = 30. Lower than 25 pixels, there is room for one.
    const Case cases[] = {
        {768, 0, BPoint(80, 26)},  {768, 1, BPoint(105, 51)}, {768, 29, BPoint(805, 751)},
        {768, 30, BPoint(80, 26)}, {20, 0, BPoint(80, 26)},   {20, 7, BPoint(80, 26)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen height " << c.screenHeight << ", window " << c.windowsBefore + 1);
        ASSERT_EQ(B_OK, HeadlessDisplay::SetScreen(1024, c.screenHeight, B_RGB32));
        MyWindow::WindowCount = c.windowsBefore;
        BBitmap* copy = MakePicture(30, 20).release();
        MyWindow* window = new MyWindow(copy, "Clip");
        ASSERT_TRUE(WaitForShown(window));
        EXPECT_EQ(c.expected, InfoOf(window).frame.LeftTop());
        EXPECT_EQ(c.windowsBefore + 1, MyWindow::WindowCount);
        EndAllWindows();
    }
}

TEST_F(MyWindowTest, ConsecutiveWindowsStepDownTheCascade)
{
    MyWindow* first = new MyWindow(MakePicture(30, 20).release(), "Clip");
    MyWindow* second = new MyWindow(MakePicture(30, 20).release(), "Clip");
    ASSERT_TRUE(WaitForShown(first));
    ASSERT_TRUE(WaitForShown(second));
    EXPECT_EQ(BPoint(80, 26), InfoOf(first).frame.LeftTop());
    EXPECT_EQ(BPoint(105, 51), InfoOf(second).frame.LeftTop());
    EXPECT_EQ(2, MyWindow::WindowCount);
}

TEST_F(MyWindowTest, StaysHiddenUntilThePicturesHeaderHasCome)
{
    std::string gate = TempFolder() + "/hidden.gate";
    MyWindow* window = OpenFile(WriteStaged("hidden.staged", "stop", 40, 30, 30, gate));

    snooze(100000);
    HeadlessWindowInfo info = InfoOf(window);
    EXPECT_FALSE(info.visible);
    EXPECT_EQ(std::string("Loading") + kEllipsis, info.title);
    {
        Locked lock(window);
        EXPECT_EQ(nullptr, window->RealBitmap());
    }

    OpenGate(gate);
    ASSERT_TRUE(WaitForShown(window));
    ASSERT_TRUE(WaitUntilIdle(window));
    EXPECT_EQ("hidden.staged", InfoOf(window).title);
    Locked lock(window);
    EXPECT_STREQ("Staged picture", window->FormatName());
}

TEST_F(MyWindowTest, AFileThatGivesNoBitmapShowsTheAlertAndClosesItsHiddenWindow)
{
    // Three ways to get no bitmap: data that is no picture, a picture that stops inside its
    // header, and a file that is not there. They must look the same to the user.
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"garbage.png", WriteBytes("garbage.png", "this is not a picture at all")},
        {"short-header.staged", WriteStaged("short-header.staged", "header", 40, 30, 20)},
        {"missing.png", TempFolder() + "/missing.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyWindow::WindowCount = 0;
        // The queue keeps the messages of the case before, and its MSG_WINDOW_CLOSED would make
        // the count at the end 2. NextMessage() takes a message out of the queue, so it has to be
        // deleted here.
        be_app->MessageQueue()->Lock();
        while (BMessage* old = be_app->MessageQueue()->NextMessage())
            delete old;
        be_app->MessageQueue()->Unlock();

        MyWindow* window = OpenFile(c.path);
        BAlert* alert = WaitForAlert();
        ASSERT_NE(nullptr, alert);
        EXPECT_EQ(std::string("Vistrel could not load bitmap from '") + c.name + "'.", alert->Text());
        EXPECT_EQ(B_WARNING_ALERT, alert->Type());
        // The alert speaks for the file; the window behind it has not shown and must not.
        EXPECT_FALSE(InfoOf(window).visible);

        ASSERT_TRUE(WaitForShown(alert));
        ASSERT_EQ(B_OK, HeadlessDisplay::Activate(alert));
        ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\n"));
        // The window closes by itself after the alert is answered, without a press on a close box.
        EXPECT_TRUE(WaitUntil([] { return ImageWindows().empty() && CountAlerts() == 0; }));
        EXPECT_EQ(0, MyWindow::WindowCount);
        // The application relies on this message to notice that a window has gone, so a window
        // that failed to load must send it too, and just once.
        EXPECT_EQ(1, CountAppMessages(MSG_WINDOW_CLOSED));
    }
}

TEST_F(MyWindowTest, APictureThatBreaksOffAfterItsHeaderStaysAsFarAsItCame)
{
    MyWindow* window = OpenFile(WriteStaged("broken.staged", "stop", 40, 30, 10));
    ASSERT_TRUE(WaitForShown(window));
    ASSERT_TRUE(WaitUntilIdle(window));
    EXPECT_EQ(0, CountAlerts());
    EXPECT_EQ("broken.staged", InfoOf(window).title);

    std::unique_ptr<BBitmap> expected(MakePicture(40, 30));
    memset(static_cast<uint8*>(expected->Bits()) + 10 * expected->BytesPerRow(), 0, 20 * expected->BytesPerRow());
    Locked lock(window);
    EXPECT_TRUE(SamePixels(expected.get(), window->RealBitmap()));
}

TEST_F(MyWindowTest, ACloseRequestDuringALoadStopsItAndKeepsWhatCame)
{
    MyWindow* window = OpenFile(WriteStaged("long.staged", "hold", 40, 30, 12));
    ASSERT_TRUE(WaitForShown(window));
    ASSERT_TRUE(window->IsLoading());
    // The window shows with the header; the twelve rows may come after it.
    std::unique_ptr<BBitmap> twelveRows(MakePicture(40, 30));
    ASSERT_TRUE(WaitUntil([&] { return bool(ShowsPicture(window, twelveRows.get(), BRect(0, 0, 39, 11))); }));

    ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(window));
    ASSERT_TRUE(WaitUntilIdle(window, 5000000)) << "the load did not stop";
    ASSERT_EQ(1u, ImageWindows().size());
    EXPECT_TRUE(InfoOf(window).visible);
    EXPECT_EQ("long.staged", InfoOf(window).title);
    EXPECT_EQ(1, MyWindow::WindowCount);
    EXPECT_EQ(0, CountAlerts());
    {
        std::unique_ptr<BBitmap> expected(MakePicture(40, 30));
        memset(static_cast<uint8*>(expected->Bits()) + 12 * expected->BytesPerRow(), 0, 18 * expected->BytesPerRow());
        Locked lock(window);
        EXPECT_TRUE(SamePixels(expected.get(), window->RealBitmap()));
    }

    ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(window));
    EXPECT_TRUE(WaitUntil([] { return ImageWindows().empty(); }));
    EXPECT_EQ(0, MyWindow::WindowCount);
}

TEST_F(MyWindowTest, MergesQueuedUpdatesIntoOneDrawingOfTheirUnion)
{
    MyWindow* window = new MyWindow(MakePicture(200, 100).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    // Twenty small changes along a diagonal; their union also holds pixels that none
    // of them names, which only a drawing of the union shows.
    {
        Locked lock(window);
        BBitmap* picture = window->RealBitmap();
        for (int32 y = 0; y < 80; y++)
            memset(static_cast<uint8*>(picture->Bits()) + y * picture->BytesPerRow(), 0xff, 4 * 180);
        for (int32 i = 0; i < 20; i++) {
            BMessage update(MSG_UPDATE_RECT);
            update.AddRect("rect", BRect(9 * i, 4 * i, 9 * i + 1, 4 * i + 1));
            window->PostMessage(&update);
        }
    }
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    EXPECT_EQ(make_color(255, 255, 255, 255), HeadlessDisplay::PixelAt(window, BPoint(150, 10)));
    EXPECT_EQ(make_color(255, 255, 255, 255), HeadlessDisplay::PixelAt(window, BPoint(171, 77)));
    // Outside the union the screen still shows the old picture.
    EXPECT_EQ(make_color(uint8(175 + 5), 5, 175, 255), HeadlessDisplay::PixelAt(window, BPoint(175, 5)));
}

TEST_F(MyWindowTest, AnUpdateWithoutARectangleDrawsNothing)
{
    MyWindow* window = new MyWindow(MakePicture(50, 40).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    {
        Locked lock(window);
        memset(window->RealBitmap()->Bits(), 0xff, window->RealBitmap()->BitsLength());
        window->PostMessage(MSG_UPDATE_RECT);
    }
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    EXPECT_EQ(make_color(1 + 1, 1, 1, 255), HeadlessDisplay::PixelAt(window, BPoint(1, 1)));
}

// #pragma mark - the 8-bit screen

TEST_F(MyWindowTest, OnAnEightBitScreenShowsTheStreamsDitheredCopyAndKeepsTheUndithered)
{
    std::unique_ptr<BBitmap> picture(MakePicture(90, 70));
    std::string path = WritePNG("dithered.png", picture.get());
    // Switched before the file is opened, since the window decides by the screen of that moment
    // whether it needs a dithered copy.
    ASSERT_EQ(B_OK, HeadlessDisplay::SetScreen(1024, 768, B_CMAP8));

    MyWindow* window = OpenFile(path);
    ASSERT_TRUE(WaitForShown(window));
    ASSERT_TRUE(WaitUntilIdle(window));
    Locked lock(window);
    ASSERT_NE(nullptr, window->DitheredBitmap());
    EXPECT_EQ(B_CMAP8, window->DitheredBitmap()->ColorSpace());
    EXPECT_EQ(window->DitheredBitmap(), window->View()->Bitmap());
    // RealBitmap() prefers the undithered bitmap, although the view shows the dithered one. Clips
    // and Picture Information should work on the true colours, not on the screen's palette.
    EXPECT_EQ(window->OrgBitmap(), window->RealBitmap());
    EXPECT_TRUE(SamePixels(picture.get(), window->OrgBitmap()));
    // Written row by row, the stream's dithering is the whole bitmap's.
    BBitmap whole(picture->Bounds(), B_CMAP8);
    // Dithers the whole picture in one go as the reference; a difference would mean that something
    // is lost between the pieces in which the stream receives it.
    DitherBitmap(picture.get(), &whole);
    EXPECT_TRUE(SamePixels(&whole, window->DitheredBitmap()));
}

// Interlace passes combine in the undithered bitmap that the stream keeps: it ends
// as the picture, exactly.
TEST_F(MyWindowTest, OnAnEightBitScreenAnInterlacedPictureKeepsItsExactPixels)
{
    std::unique_ptr<BBitmap> picture(MakePicture(90, 70));
    BMessage interlaced;
    interlaced.AddBool("interlace", true);
    std::string path = WritePNG("interlaced.png", picture.get(), &interlaced);
    ASSERT_EQ(B_OK, HeadlessDisplay::SetScreen(1024, 768, B_CMAP8));

    MyWindow* window = OpenFile(path);
    ASSERT_TRUE(WaitForShown(window));
    ASSERT_TRUE(WaitUntilIdle(window));
    Locked lock(window);
    ASSERT_NE(nullptr, window->DitheredBitmap());
    EXPECT_TRUE(SamePixels(picture.get(), window->OrgBitmap()));
}

TEST_F(MyWindowTest, NoDitheringIsHonouredForLoadsAndClips)
{
    std::string path = WritePNG("undithered.png", MakePicture(40, 30).get());
    ASSERT_EQ(B_OK, HeadlessDisplay::SetScreen(1024, 768, B_CMAP8));
    struct Case {
        bool noDithering;
        bool fromFile;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "noDithering " << c.noDithering << (c.fromFile ? ", file" : ", clip"));
        app->noDithering = c.noDithering;
        MyWindow* window = c.fromFile ? OpenFile(path) : new MyWindow(MakePicture(40, 30).release(), "Clip");
        ASSERT_TRUE(WaitForShown(window));
        ASSERT_TRUE(WaitUntilIdle(window));
        {
            Locked lock(window);
            ASSERT_NE(nullptr, window->OrgBitmap());
            EXPECT_EQ(B_RGB32, window->OrgBitmap()->ColorSpace());
            if (c.noDithering) {
                EXPECT_EQ(nullptr, window->DitheredBitmap());
                EXPECT_EQ(window->OrgBitmap(), window->View()->Bitmap());
            } else {
                ASSERT_NE(nullptr, window->DitheredBitmap());
                EXPECT_EQ(window->DitheredBitmap(), window->View()->Bitmap());
            }
        }
        EndAllWindows();
    }
}

TEST_F(MyWindowTest, AScreenSwitchDithersEvenWithNoDitheringAndReusesTheDitheredCopy)
{
    app->noDithering = true;
    MyWindow* window = new MyWindow(MakePicture(60, 40).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    BBitmap* undithered;
    {
        Locked lock(window);
        undithered = window->OrgBitmap();
        EXPECT_EQ(nullptr, window->DitheredBitmap());
    }

    ASSERT_EQ(B_OK, HeadlessDisplay::SetScreen(1024, 768, B_CMAP8));
    ASSERT_TRUE(WaitUntil([&] {
        Locked lock(window);
        return window->DitheredBitmap() != nullptr && window->View()->Bitmap() == window->DitheredBitmap();
    }));
    BBitmap* dithered;
    {
        Locked lock(window);
        dithered = window->DitheredBitmap();
        BBitmap whole(undithered->Bounds(), B_CMAP8);
        DitherBitmap(undithered, &whole);
        EXPECT_TRUE(SamePixels(&whole, dithered));
    }

    ASSERT_EQ(B_OK, HeadlessDisplay::SetScreen(1024, 768, B_RGB32));
    EXPECT_TRUE(WaitUntil([&] {
        Locked lock(window);
        return window->View()->Bitmap() == undithered;
    }));
    ASSERT_EQ(B_OK, HeadlessDisplay::SetScreen(1024, 768, B_CMAP8));
    EXPECT_TRUE(WaitUntil([&] {
        Locked lock(window);
        return window->View()->Bitmap() == dithered;
    }));
    Locked lock(window);
    EXPECT_EQ(dithered, window->DitheredBitmap());
    EXPECT_EQ(undithered, window->OrgBitmap());
}

TEST_F(MyWindowTest, AskingForEightBitGetsTheTranslatorsPaletteBitmapOnATrueColourScreen)
{
    std::string path = WritePNG("palette.png", MakePicture(40, 30).get());
    app->askFor8Bit = true;
    MyWindow* window = OpenFile(path);
    ASSERT_TRUE(WaitForShown(window));
    ASSERT_TRUE(WaitUntilIdle(window));
    Locked lock(window);
    ASSERT_NE(nullptr, window->DitheredBitmap());
    EXPECT_EQ(B_CMAP8, window->DitheredBitmap()->ColorSpace());
    EXPECT_EQ(nullptr, window->OrgBitmap());
    EXPECT_EQ(window->DitheredBitmap(), window->RealBitmap());
    EXPECT_EQ(window->DitheredBitmap(), window->View()->Bitmap());
}

// #pragma mark - fitting

TEST_F(MyWindowTest, FitsTheWindowToThePictureAndTheScreen)
{
    struct Case {
        int32 width, height;
        BRect frame;
        float minWidth, maxWidth, minHeight, maxHeight;
    };
    // The window's right and bottom edges end 7 pixels inside a 1024 x 768 screen.
    const Case cases[] = {
        {20, 10, WindowFrameFor(20, 10, BPoint(80, 26)), 34, 34, 24, 24},
        {300, 200, WindowFrameFor(300, 200, BPoint(80, 26)), 100, 314, 65, 214},
        {2000, 1500, BRect(80, 26, 1016, 760), 100, 2014, 65, 1514},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        MyWindow::WindowCount = 0;
        MyWindow* window = new MyWindow(MakePicture(c.width, c.height).release(), "Clip");
        ASSERT_TRUE(WaitForShown(window));
        HeadlessWindowInfo info = InfoOf(window);
        EXPECT_EQ(c.frame, info.frame);
        EXPECT_EQ(c.minWidth, info.minWidth);
        EXPECT_EQ(c.maxWidth, info.maxWidth);
        EXPECT_EQ(c.minHeight, info.minHeight);
        EXPECT_EQ(c.maxHeight, info.maxHeight);
        EndAllWindows();
    }
}

// A window manager frames the window once it is shown (1-pixel sides, a 20-pixel
// title bar, a 5-pixel bottom edge) and panels take 30 pixels at the top and 40 at the
// bottom: the window is refitted so that all of it, frame included, stays in between.
TEST_F(MyWindowTest, UnderAWindowManagerTheFramedWindowIsKeptInsideTheWorkArea)
{
    ASSERT_EQ(B_OK, HeadlessDisplay::SetWindowManagerFrame(1, 20, 1, 5, BRect(0, 30, 1023, 727)));
    MyWindow* window = new MyWindow(MakePicture(2000, 1500).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    ASSERT_TRUE(WaitUntilIdle(window));
    HeadlessDisplay::SetWindowManagerFrame(0, 0, 0, 0);
    // Framed at the cascade's (80, 26), moved below the top panel, cut 7 pixels above
    // the bottom one; its right edge, cut before it was framed, still fits.
    EXPECT_EQ(BRect(81, 50, 1017, 715), InfoOf(window).frame);
    Locked lock(window);
    EXPECT_EQ(BRect(80, 30, 1018, 720), window->DecoratorFrame());
    EXPECT_EQ(715 - 50 - B_H_SCROLL_BAR_HEIGHT - 1, window->View()->Bounds().Height());
}

TEST_F(MyWindowTest, AWindowTooLargeForTheScreenGetsItsScrollBarsSetAtOnce)
{
    MyWindow* window = new MyWindow(MakePicture(2000, 1500).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    Locked lock(window);
    BitmapView* view = window->View();
    BRect visible = view->Bounds();
    EXPECT_EQ(1016 - 80 - B_V_SCROLL_BAR_WIDTH - 1, visible.Width());
    EXPECT_EQ(760 - 26 - B_H_SCROLL_BAR_HEIGHT - 1, visible.Height());
    struct Bar {
        BScrollBar* bar;
        float extent, visible;
    };
    const Bar bars[] = {{view->ScrollBar(B_HORIZONTAL), 1999, visible.Width()},
                        {view->ScrollBar(B_VERTICAL), 1499, visible.Height()}};
    for (const Bar& b : bars) {
        float min, max, small, large;
        b.bar->GetRange(&min, &max);
        b.bar->GetSteps(&small, &large);
        EXPECT_EQ(0, min);
        EXPECT_EQ(b.extent - b.visible, max);
        EXPECT_FLOAT_EQ(b.visible / b.extent, b.bar->Proportion());
        EXPECT_EQ(8, small);
        EXPECT_EQ(b.visible, large);
    }
}

TEST_F(MyWindowTest, APictureOnePixelWideOrTallShowsAllOfItselfAlongThatBar)
{
    struct Case {
        int32 width, height;
    };
    for (const Case& c : {Case{1, 40}, Case{40, 1}, Case{1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        MyWindow* window = new MyWindow(MakePicture(c.width, c.height).release(), "Clip");
        ASSERT_TRUE(WaitForShown(window));
        Locked lock(window);
        BitmapView* view = window->View();
        if (c.width == 1) {
            EXPECT_EQ(1.0f, view->ScrollBar(B_HORIZONTAL)->Proportion());
        }
        if (c.height == 1) {
            EXPECT_EQ(1.0f, view->ScrollBar(B_VERTICAL)->Proportion());
        }
        float min, max;
        view->ScrollBar(B_HORIZONTAL)->GetRange(&min, &max);
        EXPECT_EQ(0, max);
        view->ScrollBar(B_VERTICAL)->GetRange(&min, &max);
        EXPECT_EQ(0, max);
    }
}

TEST_F(MyWindowTest, ATinyPictureMakesAWindowThatCannotBeResized)
{
    MyWindow* window = new MyWindow(MakePicture(20, 10).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    BRect before = InfoOf(window).frame;
    ASSERT_EQ(B_OK, HeadlessDisplay::DragResize(window, 200, 150));
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    EXPECT_EQ(before, InfoOf(window).frame);
}

// #pragma mark - Picture Information

TEST_F(MyWindowTest, PictureInformationNamesThePictureItsFormatSizeAndDepth)
{
    std::string path = WritePNG("vacation.png", MakePicture(640, 480).get());
    struct Case {
        const char* what;
        std::function<MyWindow*()> open;
        const char* text;
    };
    const Case cases[] = {
        {"file", [&] { return OpenFile(path); },
         "Picture Information\n\nName:\tvacation.png\nFormat:\tPNG image\nSize:\t\t640 x 480\nDepth:\t32-bit"},
        {"clip", [] { return new MyWindow(MakePicture(10, 12).release(), "Clip"); },
         "Picture Information\n\nName:\tClip\nFormat:\tRaw bitmap\nSize:\t\t10 x 12\nDepth:\t32-bit"},
        {"15-bit", [] { return new MyWindow(MakePicture(7, 5, B_RGB15).release(), "Converted with Shrink"); },
         "Picture Information\n\nName:\tClip\nFormat:\tRaw bitmap\nSize:\t\t7 x 5\nDepth:\t15-bit"},
        {"1-bit", [] { return new MyWindow(MakePicture(9, 3, B_GRAY1).release(), "Clip"); },
         "Picture Information\n\nName:\tClip\nFormat:\tRaw bitmap\nSize:\t\t9 x 3\nDepth:\t1-bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MyWindow* window = c.open();
        ASSERT_TRUE(WaitForShown(window));
        ASSERT_TRUE(WaitUntilIdle(window));
        window->PostMessage(MSG_PICTURE_INFO);
        BAlert* alert = WaitForAlert();
        ASSERT_NE(nullptr, alert);
        // A file's facts follow the lines every picture has.
        std::string text = alert->Text();
        if (strcmp(c.what, "file") == 0)
            EXPECT_EQ(0u, text.rfind(std::string(c.text) + "\nFile size:", 0)) << text;
        else
            EXPECT_EQ(c.text, text);
        EXPECT_EQ(B_INFO_ALERT, alert->Type());
        EndAllWindows();
    }
}

TEST_F(MyWindowTest, BitsPerPixelFollowTheColourSpace)
{
    struct Case {
        color_space space;
        int32 bits;
    };
    const Case cases[] = {{B_GRAY1, 1},
                          {B_GRAY8, 8},
                          {B_CMAP8, 8},
                          {B_RGB24, 24},
                          {B_RGB16_BIG, 16},
                          {B_RGBA32, 32},
                          {B_RGB32_BIG, 32},
                          {B_RGB15, 15},
                          {B_RGBA15_BIG, 15},
                          {B_NO_COLOR_SPACE, 0},
                          {color_space(0x7777), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.bits, MyWindow::GetBitsPerPixel(c.space)) << "colour space " << c.space;
}

// #pragma mark - clips

TEST_F(MyWindowTest, AClipCopiesExactlyTheChosenPartOfThePicture)
{
    struct Case {
        color_space space;
        int32 width, height;
        BRect rect;
        BRect clipBounds;
        size_t firstByte, rowLength;
    };
    const Case cases[] = {
        {B_RGB32, 40, 40, BRect(10, 20, 19, 29), BRect(0, 0, 9, 9), 40, 40},
        {B_CMAP8, 30, 20, BRect(3, 4, 12, 9), BRect(0, 0, 9, 5), 3, 10},
        {B_RGB15, 30, 20, BRect(2, 1, 5, 3), BRect(0, 0, 3, 2), 4, 8},
        // Whole bytes: the left edge moves to the byte that holds it.
        {B_GRAY1, 40, 8, BRect(10, 0, 25, 3), BRect(0, 0, 15, 3), 1, 2},
        // A rectangle beyond the picture is cut to it.
        {B_RGB32, 30, 20, BRect(-5, -5, 100, 100), BRect(0, 0, 29, 19), 0, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour space " << c.space << ", rect " << c.rect.left << "," << c.rect.top
                                        << "," << c.rect.right << "," << c.rect.bottom);
        MyWindow::WindowCount = 0;
        MyWindow* window = new MyWindow(MakePicture(c.width, c.height, c.space).release(), "Clip");
        ASSERT_TRUE(WaitForShown(window));
        BMessage clip(MSG_TAKE_CLIP);
        clip.AddRect("rect", c.rect);
        window->PostMessage(&clip);
        MyWindow* clipWindow = WaitForImageWindow(1);
        ASSERT_NE(nullptr, clipWindow);
        ASSERT_TRUE(WaitForShown(clipWindow));
        {
            Locked sourceLock(window);
            Locked clipLock(clipWindow);
            BBitmap* source = window->RealBitmap();
            BBitmap* copy = clipWindow->RealBitmap();
            EXPECT_STREQ("Clip", clipWindow->PictureName());
            ASSERT_EQ(c.clipBounds, copy->Bounds());
            EXPECT_EQ(c.space, copy->ColorSpace());
            int32 top = int32(std::max(0.0f, c.rect.top));
            for (int32 y = 0; y <= int32(c.clipBounds.bottom); y++) {
                const uint8* from =
                    static_cast<const uint8*>(source->Bits()) + (top + y) * source->BytesPerRow() + c.firstByte;
                const uint8* to = static_cast<const uint8*>(copy->Bits()) + y * copy->BytesPerRow();
                EXPECT_EQ(0, memcmp(from, to, c.rowLength)) << "row " << y;
            }
        }
        EndAllWindows();
    }
}

TEST_F(MyWindowTest, APaletteClipOnAnEightBitScreenIsShownUndithered)
{
    ASSERT_EQ(B_OK, HeadlessDisplay::SetScreen(1024, 768, B_CMAP8));
    MyWindow* window = new MyWindow(MakePicture(30, 20, B_CMAP8).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    BMessage clip(MSG_TAKE_CLIP);
    clip.AddRect("rect", BRect(0, 0, 9, 9));
    window->PostMessage(&clip);
    MyWindow* clipWindow = WaitForImageWindow(1);
    ASSERT_NE(nullptr, clipWindow);
    ASSERT_TRUE(WaitForShown(clipWindow));
    Locked lock(clipWindow);
    EXPECT_EQ(nullptr, clipWindow->OrgBitmap());
    ASSERT_NE(nullptr, clipWindow->DitheredBitmap());
    EXPECT_EQ(B_CMAP8, clipWindow->DitheredBitmap()->ColorSpace());
    EXPECT_EQ(clipWindow->DitheredBitmap(), clipWindow->View()->Bitmap());
}

TEST_F(MyWindowTest, NoClipIsMadeOfNothingOrOfAnUnknownColourSpace)
{
    MyWindow* window = new MyWindow(MakePicture(30, 20).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    const BRect rects[] = {BRect(40, 40, 50, 50), BRect(NAN, 0, 5, 5), BRect(5, 5, 2, 2)};
    for (BRect rect : rects) {
        BMessage clip(MSG_TAKE_CLIP);
        clip.AddRect("rect", rect);
        window->PostMessage(&clip);
    }
    window->PostMessage(MSG_TAKE_CLIP);
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    snooze(50000);
    EXPECT_EQ(1u, ImageWindows().size());
}

// #pragma mark - names, drops and shortcuts

TEST_F(MyWindowTest, ALongNameIsCutBetweenCharacters)
{
    // 79 bytes of ASCII, then a two-byte character that would end at byte 81.
    std::string name = std::string(79, 'a') + "\xC3\xA9" + ".staged";
    MyWindow* window = OpenFile(WriteStaged(name, "stop", 10, 10, 10));
    ASSERT_TRUE(WaitForShown(window));
    ASSERT_TRUE(WaitUntilIdle(window));
    // There is room for 80 bytes: the 79 letters fit, but only the first half of the next
    // character would, so it is left out as a whole along with what follows it.
    EXPECT_EQ(std::string(79, 'a'), InfoOf(window).title);
}

TEST(TextCutTest, CutsTextToTheBufferBetweenUTF8Characters)
{
    struct Case {
        const char* text;
        size_t size;
        const char* expected;
    };
    const Case cases[] = {
        {"short", 81, "short"},
        {"abcdef", 4, "abc"},
        {"ab\xC3\xA9", 4, "ab"},          // a two-byte character would be cut
        {"ab\xC3\xA9", 5, "ab\xC3\xA9"},  // it fits exactly
        {"a\xE2\x80\xA6z", 4, "a"},       // the ellipsis takes three bytes
        {"\xF0\x9F\x98\x80", 4, ""},      // one four-byte character, no room
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        char buffer[81];
        memset(buffer, 'x', sizeof(buffer));
        CopyTextCut(buffer, c.size, c.text);
        EXPECT_STREQ(c.expected, buffer) << "\"" << c.text << "\" into " << c.size;
    }
}

TEST_F(MyWindowTest, FilesDroppedOnAWindowGoToTheApplication)
{
    std::string path = WritePNG("dropped.png", MakePicture(10, 10).get());
    MyWindow* window = new MyWindow(MakePicture(30, 20).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    window->PostMessage(B_SIMPLE_DATA);
    ASSERT_EQ(B_OK, HeadlessDisplay::DropFiles(window, {path}));
    ASSERT_TRUE(WaitUntil([] { return CountAppMessages(B_REFS_RECEIVED) > 0; }));
    ASSERT_EQ(B_OK, HeadlessDisplay::WaitForIdle(window));
    EXPECT_EQ(1, CountAppMessages(B_REFS_RECEIVED));
    BMessage* refs = be_app->MessageQueue()->FindMessage(B_REFS_RECEIVED, 0);
    entry_ref ref;
    ASSERT_EQ(B_OK, refs->FindRef("refs", &ref));
    EXPECT_STREQ("dropped.png", ref.name);
}

TEST_F(MyWindowTest, TheWindowsShortcutsReachTheApplication)
{
    MyWindow* window = new MyWindow(MakePicture(30, 20).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    ASSERT_EQ(B_OK, HeadlessDisplay::Activate(window));
    struct Case {
        const char* key;
        uint32 command;
    };
    const Case cases[] = {
        {"a", MSG_TOGGLE_ASK_8BIT}, {"d", MSG_TOGGLE_NO_DITHER}, {"?", B_ABOUT_REQUESTED}, {"o", MSG_SHOW_OPEN_PANEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        int32 before = CountAppMessages(c.command);
        ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey(c.key, B_COMMAND_KEY));
        EXPECT_TRUE(WaitUntil([&] { return CountAppMessages(c.command) == before + 1; }));
    }
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("i", B_COMMAND_KEY));
    BAlert* alert = WaitForAlert();
    ASSERT_NE(nullptr, alert);
    EXPECT_EQ(0, strncmp("Picture Information", alert->Text(), 19));
}
