// Browsing in the image window: the next and previous picture of the folder (or of
// the slideshow's playlist) in the same window, with keys and the side buttons, and
// Delete moving the picture shown to the trash.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Alert.h"
#include "BitmapView.h"
#include "Entry.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MouseButtons.h"
#include "MyWindow.h"
#include "PictureTrash.h"
#include "ScrollBar.h"
#include "WindowTestSupport.h"

using namespace wintest;

namespace {

// One PNG for MakeFolder to write: a name inside the test's folder and a size in pixels. Tests
// compare the width to tell which file's pixels a window really holds, apart from its title.
struct Picture {
    const char* name;
    int32 width;
    int32 height;
};

// A folder of its own for each test, with pictures of distinct sizes and whatever
// else is given.
std::string MakeFolder(const std::string& name, const std::vector<Picture>& pictures,
                       const std::vector<std::string>& others = {})
{
    // The writers below take paths relative to the temporary folder, while the returned path is
    // absolute. The folder has to exist before they run, and each test needs its own name because
    // leftover files would join its browsing order.
    std::string folder = TempFolder() + "/" + name;
    std::filesystem::create_directories(folder);
    for (const Picture& picture : pictures)
        WritePNG(name + "/" + picture.name, MakePicture(picture.width, picture.height).get());
    for (const std::string& other : others)
        WriteBytes(name + "/" + other, "not a picture at all");
    return folder;
}

// Without a playlist the window browses the file's folder, and index stays -1. The checks use
// EXPECT because ASSERT cannot be used in a function that returns a value.
MyWindow* OpenFile(const std::string& path, const BMessage* playlist = nullptr, int32 index = -1)
{
    entry_ref ref;
    EXPECT_EQ(B_OK, get_ref_for_path(path.c_str(), &ref));
    return new MyWindow(&ref, playlist, index);
}

// The window once it shows a picture of that name, or a failure saying what it shows.
::testing::AssertionResult ShowsNamed(MyWindow* window, const std::string& name)
{
    // The title alone is not enough, since a load may still be running under it; both conditions
    // must hold in the same poll.
    bool shown = WaitUntil([&] { return InfoOf(window).title == name && !window->IsLoading(); }, kDeadline);
    if (!shown)
        return ::testing::AssertionFailure() << "shows " << InfoOf(window).title;
    WaitUntilIdle(window);
    return ::testing::AssertionSuccess();
}

// The window runs in its own thread, so its bitmap is read under the lock. Bounds are inclusive: a
// picture 40 pixels wide spans 0 to 39, hence the 1 added.
int32 PictureWidth(MyWindow* window)
{
    window->Lock();
    BRect bounds = window->RealBitmap()->Bounds();
    window->Unlock();
    return bounds.IntegerWidth() + 1;
}

// Keys go to the active window, so the window is activated first. A failed ASSERT here leaves only
// this helper: the test is marked failed, but its caller runs on.
void Type(MyWindow* window, const char* key)
{
    ASSERT_EQ(B_OK, HeadlessDisplay::Activate(window));
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey(key));
}

}  // namespace

class BrowseTest : public ImageWindowTest {
protected:
    // GLib reads XDG_DATA_HOME once a process; the trash shares the files' file system.
    static void SetUpTestSuite() { setenv("XDG_DATA_HOME", (TempFolder() + "/data").c_str(), 1); }
};

// The order expected is img2, IMG3, img10: digits compare as numbers and case is ignored. Plain
// byte order would give IMG3, img10, img2. The text file img4.txt would fall between IMG3 and
// img10, so that step also shows that it is left out.
TEST_F(BrowseTest, NextAndPreviousWalkTheFolderInNaturalOrderAndWrap)
{
    std::string folder =
        MakeFolder("walk", {{"img10.png", 30, 20}, {"img2.png", 40, 30}, {"IMG3.png", 50, 25}}, {"img4.txt"});
    MyWindow* window = OpenFile(folder + "/img2.png");
    ASSERT_TRUE(ShowsNamed(window, "img2.png"));
    BPoint leftTop = InfoOf(window).frame.LeftTop();

    struct Step {
        const char* key;
        const char* shown;
        int32 width;
    };
    // Starting from img2.png, the third "n" wraps from the last picture to the first, and the
    // first "p" wraps back the other way.
    const Step steps[] = {
        {"n", "IMG3.png", 50},  {"n", "img10.png", 30}, {"n", "img2.png", 40},
        {"p", "img10.png", 30}, {"p", "IMG3.png", 50},
    };
    for (const Step& step : steps) {
        Type(window, step.key);
        ASSERT_TRUE(ShowsNamed(window, step.shown)) << step.key << " to " << step.shown;
        EXPECT_EQ(step.width, PictureWidth(window)) << step.shown;
        HeadlessWindowInfo info = InfoOf(window);
        // Refitted to the picture, where the window was.
        EXPECT_EQ(leftTop, info.frame.LeftTop()) << step.shown;
        // A frame's width is one less than its pixel count. For the 50 pixel picture that is 49,
        // plus the scroll bar's width, plus 1.
        EXPECT_FLOAT_EQ(step.width - 1 + B_V_SCROLL_BAR_WIDTH + 1, info.frame.Width()) << step.shown;
        window->Lock();
        EXPECT_EQ(folder + "/" + step.shown, window->PicturePath());
        EXPECT_STREQ("PNG image", window->FormatName());
        window->Unlock();
    }
}

TEST_F(BrowseTest, TheSideButtonsBrowseAndNeverOpenTheMenu)
{
    std::string folder = MakeFolder("buttons", {{"a.png", 40, 30}, {"b.png", 60, 30}});
    MyWindow* window = OpenFile(folder + "/a.png");
    ASSERT_TRUE(ShowsNamed(window, "a.png"));
    BPoint inside = InfoOf(window).frame.LeftTop() + BPoint(10, 10);

    // The point lies 10 pixels into the picture area, so the clicks land on the view, where a menu
    // could open. Each click is followed by a wait for its picture, so the back button starts from
    // b.png.
    ASSERT_EQ(B_OK, HeadlessDisplay::Click(inside, kit::kForwardMouseButton));
    EXPECT_TRUE(ShowsNamed(window, "b.png"));
    ASSERT_EQ(B_OK, HeadlessDisplay::Click(inside, kit::kBackMouseButton));
    EXPECT_TRUE(ShowsNamed(window, "a.png"));
    window->Lock();
    // The pointer still being null after both clicks shows that neither was taken as a request for
    // the menu.
    EXPECT_EQ(nullptr, window->View()->ContextMenu());
    window->Unlock();
    EXPECT_EQ(1u, ImageWindows().size());
}

TEST_F(BrowseTest, TheZoomChosenCarriesOverToTheNextPicture)
{
    std::string folder = MakeFolder("zoom", {{"a.png", 40, 30}, {"b.png", 60, 30}});
    MyWindow* window = OpenFile(folder + "/a.png");
    ASSERT_TRUE(ShowsNamed(window, "a.png"));
    Type(window, "+");
    // The key is handled in the window's thread. Reading the zoom index before the window is idle
    // could give the value from before the key.
    ASSERT_TRUE(WaitUntilIdle(window));
    window->Lock();
    int32 zoom = window->View()->ZoomIndex();
    window->Unlock();

    Type(window, "n");
    ASSERT_TRUE(ShowsNamed(window, "b.png"));
    window->Lock();
    EXPECT_EQ(zoom, window->View()->ZoomIndex());
    window->Unlock();
}

TEST_F(BrowseTest, AClipWindowHasNoList)
{
    // release() gives the bitmap up to the window, which has no file behind it. So neither "n" nor
    // Delete (0x7f) has anything to act on: the title stays and no question appears.
    MyWindow* window = new MyWindow(MakePicture(40, 30).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    Type(window, "n");
    Type(window, "\x7f");
    ASSERT_TRUE(WaitUntilIdle(window));
    EXPECT_EQ("Clip", InfoOf(window).title);
    EXPECT_EQ(0, CountAlerts());
}

TEST_F(BrowseTest, ASlideshowWindowWalksItsPlaylistWithoutWrappingAndTellsWhereItIs)
{
    std::string folder = MakeFolder("slides", {{"one.png", 40, 30}, {"two.png", 50, 30}, {"zzz.png", 60, 30}});
    BMessage playlist(B_SIMPLE_DATA);
    // The playlist runs against the alphabetical order on purpose: "n" from two.png gives one.png
    // here, but would give zzz.png if the folder were followed.
    for (const char* name : {"two.png", "one.png"}) {
        entry_ref ref;
        ASSERT_EQ(B_OK, get_ref_for_path((folder + "/" + name).c_str(), &ref));
        playlist.AddRef("refs", &ref);
    }
    MyWindow* window = OpenFile(folder + "/two.png", &playlist, 0);
    ASSERT_TRUE(ShowsNamed(window, "two.png"));

    Type(window, "p");  // at the first entry: nothing
    Type(window, "n");
    ASSERT_TRUE(ShowsNamed(window, "one.png"));
    // One message for the one step that changed the picture; the "p" ignored at the first entry
    // sent none.
    EXPECT_EQ(1, CountAppMessages(MSG_SLIDESHOW_SHOWN));
    Type(window, "n");  // at the last entry: nothing, not the folder's zzz.png
    // one.png is already showing, so ShowsNamed alone could succeed before the key is handled.
    // Waiting for idle first makes the check cover what the key did.
    ASSERT_TRUE(WaitUntilIdle(window));
    EXPECT_TRUE(ShowsNamed(window, "one.png"));
    EXPECT_EQ(1, CountAppMessages(MSG_SLIDESHOW_SHOWN));
}

TEST_F(BrowseTest, AnUnreadableNeighbourIsPassedOverWithoutAnAlert)
{
    std::string folder = MakeFolder("broken", {{"a.png", 40, 30}, {"c.png", 60, 30}});
    // A PNG signature with nothing after it: identified, yet it yields no picture.
    WriteBytes("broken/b.png", std::string("\x89PNG\r\n\x1a\n", 8));
    MyWindow* window = OpenFile(folder + "/a.png");
    ASSERT_TRUE(ShowsNamed(window, "a.png"));
    Type(window, "n");
    // From a.png a single "n" lands on c.png: the step goes on past b.png by itself, in the same
    // window.
    EXPECT_TRUE(ShowsNamed(window, "c.png"));
    EXPECT_EQ(0, CountAlerts());
    EXPECT_EQ(1u, ImageWindows().size());
}

TEST_F(BrowseTest, DeleteAsksThenTrashesTheFileAndShowsTheNextPicture)
{
    std::string folder = MakeFolder("trash", {{"a.png", 40, 30}, {"b.png", 60, 30}});
    MyWindow* window = OpenFile(folder + "/a.png");
    ASSERT_TRUE(ShowsNamed(window, "a.png"));

    struct Answer {
        const char* key;
        bool trashed;
    };
    // Escape comes first, since it must leave the file in place for the second round. Enter then
    // accepts the question, and the file must be gone from the folder.
    for (const Answer& answer : {Answer{"\x1b", false}, Answer{"\n", true}}) {
        Type(window, "\x7f");
        BAlert* question = WaitForAlert();
        ASSERT_NE(nullptr, question);
        EXPECT_NE(std::string::npos, std::string(question->Text()).find("a.png"));
        ASSERT_TRUE(WaitForShown(question));
        ASSERT_EQ(B_OK, HeadlessDisplay::Activate(question));
        ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey(answer.key));
        // The answer is acted on after the alert closes, so the alert's end is awaited first and
        // the window's idle state second; only then is the file looked for.
        ASSERT_TRUE(WaitUntil([] { return CountAlerts() == 0; }, kDeadline));
        ASSERT_TRUE(WaitUntilIdle(window));
        EXPECT_EQ(!answer.trashed, std::filesystem::exists(folder + "/a.png")) << answer.key;
    }
    EXPECT_TRUE(ShowsNamed(window, "b.png"));
    // The trash sits under the XDG_DATA_HOME set for the suite. A trashed file has two parts
    // there: the file itself in files and its record in info.
    std::string trash = TempFolder() + "/data/Trash";
    EXPECT_TRUE(std::filesystem::exists(trash + "/files/a.png"));
    EXPECT_TRUE(std::filesystem::exists(trash + "/info/a.png.trashinfo"));
}

TEST_F(BrowseTest, NeighboursAreDecodedAheadAndShownAtOnceUnlessTheirFileChanged)
{
    std::string folder = MakeFolder("ahead", {{"a.png", 40, 30}, {"b.png", 60, 30}, {"c.png", 70, 30}});
    MyWindow* window = OpenFile(folder + "/a.png");
    ASSERT_TRUE(ShowsNamed(window, "a.png"));
    // The two are b.png ahead and c.png behind, as the folder wraps at a.png.
    ASSERT_TRUE(WaitUntil([&] { return window->CountPreloaded() == 2; }, kDeadline));

    // Shown at once: the step itself replaces the picture, with no load.
    Type(window, "n");
    ASSERT_TRUE(ShowsNamed(window, "b.png"));
    EXPECT_EQ(60, PictureWidth(window));
    window->Lock();
    EXPECT_STREQ("PNG image", window->FormatName());
    window->Unlock();
    // The rectangle is inclusive, so 0 to 59 by 0 to 29 covers all 60 by 30 pixels.
    EXPECT_TRUE(ShowsPicture(window, MakePicture(60, 30).get(), BRect(0, 0, 59, 29)));

    // A neighbour whose file changed after its decode is read again.
    ASSERT_TRUE(WaitUntil([&] { return window->CountPreloaded() == 2; }, kDeadline)) << window->CountPreloaded();
    // The wait above makes sure the old c.png has been decoded; otherwise the new file could be
    // the first one read and the test would prove nothing. snooze counts microseconds, so 20 ms
    // then pass before the file is rewritten.
    snooze(20000);
    WritePNG("ahead/c.png", MakePicture(90, 30).get());
    Type(window, "n");
    ASSERT_TRUE(ShowsNamed(window, "c.png"));
    // 90 is the width of the rewritten file; the picture decoded ahead would give 70.
    EXPECT_EQ(90, PictureWidth(window));
}
