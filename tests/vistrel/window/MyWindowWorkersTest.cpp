// The image window's save and add-on workers: the save worker's comment, progress
// window, titles and stops (Save As as a whole is tested with the panels), and the
// manipulate and convert workers with the real add-on library.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>

#include "Alert.h"
#include "Application.h"
#include "BarWindow.h"
#include "BitmapView.h"
#include "Dither.h"
#include "Entry.h"
#include "File.h"
#include "ImageManip.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "MessageCodes.h"
#include "MyApplication.h"
#include "MyWindow.h"
#include "PopUpMenu.h"
#include "StorageDefs.h"
#include "TranslatorRosterAccess.h"
#include "WindowTestSupport.h"

using namespace wintest;

namespace {

// A file that cannot be opened gives an empty string, so a later search in it finds nothing and
// the test fails there.
std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

BarWindow* FindBarWindow()
{
    // Told apart on the display's thread, where a listed window cannot go.
    BarWindow* found = nullptr;
    HeadlessDisplay::VisitWindows([&](BWindow* window) {
        if (found == nullptr)
            found = dynamic_cast<BarWindow*>(window);
    });
    return found;
}

class SaveTest : public ImageWindowTest {
protected:
    // A window on a picture, with Save As begun and `type` of `translator` chosen.
    void ChooseFormat(const char* translatorName, uint32 type, int32 width = 64, int32 height = 48)
    {
        picture = MakePicture(width, height);
        window = new MyWindow(MakePicture(width, height).release(), "Clip");
        ASSERT_TRUE(WaitForShown(window));
        ChooseOutputFormat(window, translatorName, type);
    }

    // What pressing Save in the save panel does when the user confirms `name` in the
    // test folder: the panel, on the screen by then, sends its message and hides.
    void ConfirmName(const char* name)
    {
        BWindow* panel = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (panel = HeadlessDisplay::FindWindow("Save")) != nullptr; }));
        ASSERT_TRUE(WaitForShown(panel));
        path = TempFolder() + "/" + name;
        entry_ref folder;
        ASSERT_EQ(B_OK, get_ref_for_path(TempFolder().c_str(), &folder));
        BMessage confirmed(MSG_SAVE_REQUESTED);
        confirmed.AddRef("directory", &folder);
        confirmed.AddString("name", name);
        window->PostMessage(&confirmed);
        if (panel->Lock()) {
            panel->Hide();
            panel->Unlock();
        }
    }

    std::unique_ptr<BBitmap> picture;
    MyWindow* window = nullptr;
    std::string path;
};

}  // namespace

TEST_F(SaveTest, TheTranslatorIsAskedToKeepTheFilesNameAsThePicturesComment)
{
    ChooseFormat("PNG images", 'PNG ');
    ConfirmName("saved picture.png");
    ASSERT_TRUE(WaitUntilIdle(window));
    // Saving under another name does not rename the window: its own title is back once the save
    // ends.
    EXPECT_EQ("Clip", InfoOf(window).title);
    std::string bytes = FileBytes(path);
    size_t comment = bytes.find("Comment");
    ASSERT_NE(std::string::npos, comment);
    // In a PNG text chunk a zero byte parts the keyword from its text. "Comment" is 7 bytes long,
    // so the text starts 8 bytes after the keyword does.
    EXPECT_EQ(comment + 8, bytes.find("saved picture.png"));
}

TEST_F(SaveTest, ShowsProgressAndTheSavingTitleWhileTheTranslatorWrites)
{
    // Big enough that the slow writer is still at work when Stop is pressed, even on a
    // busy machine (about five seconds of writing).
    ChooseFormat("Staged pictures", 'VTSL', 1000, 1000);
    BRect frame = InfoOf(window).frame;
    // A long name: the title keeps its first 80 bytes, cut between characters.
    std::string name;
    for (int i = 0; i < 70; i++)
        name += "\xC3\xA9";
    name += ".vtsl";
    ConfirmName(name.c_str());
    BarWindow* bar = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (bar = FindBarWindow()) != nullptr; }));
    ASSERT_TRUE(WaitForShown(bar));
    HeadlessWindowInfo barInfo = InfoOf(bar);
    EXPECT_EQ("Saving as '" + name.substr(0, 68), barInfo.title);
    EXPECT_EQ(frame.LeftTop() + BPoint(30, 30), barInfo.frame.LeftTop());
    EXPECT_EQ("Saving\xE2\x80\xA6", InfoOf(window).title);

    // Stop, pressed for real, ends the save without an alert.
    HeadlessDisplay::Click(barInfo.frame.LeftTop() + BPoint(210, 62));
    ASSERT_TRUE(WaitUntilIdle(window)) << "Stop did not end the save";
    EXPECT_TRUE(WaitUntil([] { return FindBarWindow() == nullptr; }));
    EXPECT_EQ(0, CountAlerts());
    EXPECT_EQ("Clip", InfoOf(window).title);
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_LT(st.st_size, 32 + 1000 * 1000 * 4) << "the file was written to its end";
}

TEST_F(SaveTest, ACloseRequestDuringASaveStopsItAndIsRefused)
{
    ChooseFormat("Staged pictures", 'VTSL', 500, 500);
    ConfirmName("closed.vtsl");
    ASSERT_TRUE(WaitUntil([] { return FindBarWindow() != nullptr; }));
    ASSERT_EQ(B_OK, HeadlessDisplay::PressCloseBox(window));
    ASSERT_TRUE(WaitUntilIdle(window, 5000000)) << "the close request did not stop the save";
    EXPECT_EQ(1u, ImageWindows().size());
    EXPECT_EQ(1, MyWindow::WindowCount);
    EXPECT_EQ(0, CountAlerts());
}

// #pragma mark - add-ons

class AddonTest : public ImageWindowTest {
protected:
    void SetUp() override
    {
        ImageWindowTest::SetUp();
        ASSERT_EQ(B_OK, Image_Init(nullptr)) << "libimagemanip.so is not built";
    }

    // The reverse order of SetUp, so that the base class cleans up while the add-on library is
    // still initialised.
    void TearDown() override
    {
        ImageWindowTest::TearDown();
        Image_Shutdown();
    }

    image_addon_id AddonNamed(bool manipulator, const char* name)
    {
        std::unique_ptr<BBitmap> bitmap(MakePicture(4, 4));
        BitmapAccessor* accessor = Image_CreateBBitmapAccessor(bitmap.get(), nullptr);
        accessor->SetOwnsBitmap(false);
        image_addon_id* ids = nullptr;
        int32 count = 0;
        image_addon_id found = -1;
        status_t status = manipulator ? Image_GetManipulators(accessor, nullptr, &ids, &count)
                                      : Image_GetConverters(accessor, nullptr, &ids, &count);
        for (int32 i = 0; status == B_OK && i < count; i++) {
            const char* addonName = nullptr;
            if (Image_GetAddonInfo(ids[i], &addonName, nullptr, nullptr, nullptr) == B_OK
                && strcmp(addonName, name) == 0)
                found = ids[i];
        }
        delete[] ids;
        delete accessor;
        return found;
    }
};

TEST_F(AddonTest, AManipulatorChangesThePictureInPlaceAndTheWindowShowsIt)
{
    image_addon_id invert = AddonNamed(true, "Invert");
    ASSERT_GE(invert, 0);
    MyWindow* window = new MyWindow(MakePicture(60, 40).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    BMessage manipulate(MSG_MANIPULATE_IMAGE);
    manipulate.AddInt32("addon_id", invert);
    window->PostMessage(&manipulate);
    ASSERT_TRUE(WaitUntil([&] { return HeadlessDisplay::PixelAt(window, BPoint(3, 2)).blue == 255 - 3; }));
    ASSERT_TRUE(WaitUntilIdle(window));

    std::unique_ptr<BBitmap> inverted(MakePicture(60, 40));
    uint8* bits = static_cast<uint8*>(inverted->Bits());
    for (int32 i = 0; i < inverted->BitsLength(); i++) {
        if (i % 4 != 3)
            bits[i] = 255 - bits[i];
    }
    window->Lock();
    EXPECT_TRUE(SamePixels(inverted.get(), window->RealBitmap()));
    window->Unlock();
    EXPECT_TRUE(ShowsPicture(window, inverted.get(), BRect(0, 0, 59, 39)));
}

TEST_F(AddonTest, AManipulatedPictureOnAnEightBitScreenIsDitheredAnew)
{
    image_addon_id invert = AddonNamed(true, "Invert");
    ASSERT_GE(invert, 0);
    ASSERT_EQ(B_OK, HeadlessDisplay::SetScreen(1024, 768, B_CMAP8));
    MyWindow* window = new MyWindow(MakePicture(60, 40).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    BMessage manipulate(MSG_MANIPULATE_IMAGE);
    manipulate.AddInt32("addon_id", invert);
    window->PostMessage(&manipulate);
    snooze(50000);
    ASSERT_TRUE(WaitUntilIdle(window));
    window->Lock();
    BBitmap again(window->OrgBitmap()->Bounds(), B_CMAP8);
    DitherBitmap(window->OrgBitmap(), &again);
    EXPECT_TRUE(SamePixels(&again, window->DitheredBitmap()));
    window->Unlock();
}

TEST_F(AddonTest, AConverterOpensItsResultInANewWindow)
{
    const char* name = "Rotate 90\xC2\xB0 Clockwise";
    image_addon_id rotate = AddonNamed(false, name);
    ASSERT_GE(rotate, 0);
    MyWindow* window = new MyWindow(MakePicture(60, 40).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    BMessage convert(MSG_CONVERT_IMAGE);
    convert.AddInt32("addon_id", rotate);
    window->PostMessage(&convert);
    MyWindow* converted = WaitForImageWindow(1);
    ASSERT_NE(nullptr, converted);
    ASSERT_TRUE(WaitForShown(converted));
    EXPECT_EQ(std::string("Converted with ") + name, InfoOf(converted).title);
    converted->Lock();
    EXPECT_STREQ("Clip", converted->PictureName());
    ASSERT_NE(nullptr, converted->RealBitmap());
    EXPECT_EQ(BRect(0, 0, 39, 59), converted->RealBitmap()->Bounds());
    converted->Unlock();
    EXPECT_EQ(2, MyWindow::WindowCount);
    ASSERT_TRUE(WaitUntilIdle(window));
}

TEST_F(AddonTest, TheContextMenuListsTheLibrarysAddOns)
{
    MyWindow* window = new MyWindow(MakePicture(60, 40).release(), "Clip");
    ASSERT_TRUE(WaitForShown(window));
    ASSERT_EQ(B_OK, HeadlessDisplay::Activate(window));
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey(" "));
    ASSERT_TRUE(WaitUntil([&] {
        window->Lock();
        bool built = window->View()->ContextMenu() != nullptr;
        window->Unlock();
        return built;
    }));
    window->Lock();
    BPopUpMenu* menu = window->View()->ContextMenu();
    BMenu* manipulate = menu->ItemAt(6)->Submenu();
    BMenu* convert = menu->ItemAt(7)->Submenu();
    EXPECT_TRUE(manipulate->IsEnabled());
    EXPECT_TRUE(convert->IsEnabled());
    BMenuItem* invert = manipulate->FindItem("Invert");
    ASSERT_NE(nullptr, invert);
    EXPECT_EQ(MSG_MANIPULATE_IMAGE, invert->Command());
    EXPECT_EQ(AddonNamed(true, "Invert"), invert->Message()->FindInt32("addon_id"));
    ASSERT_GT(convert->CountItems(), 0);
    EXPECT_EQ(MSG_CONVERT_IMAGE, convert->ItemAt(0)->Command());
    window->Unlock();
    ASSERT_EQ(B_OK, HeadlessDisplay::TypeKey("\x1b"));
}
