// The translators' settings views: made of the kit's widgets, one for each
// setting, and a change made in the window saved at once for later translations.

#include <unistd.h>

#include "CheckBox.h"
#include "HeadlessDisplay.h"
#include "TranslatorRoster.h"
#include "TranslatorTestSupport.h"
#include "View.h"
#include "Window.h"

using namespace test;

namespace {

// A setting counts as shown when FindView finds a child whose name equals the setting's key, so
// renaming a child view or a key breaks this test. A missing child is reported with its name and
// the remaining ones are still looked up.
TEST(SettingsViews, EachTranslatorWithSettingsShowsThemAll)
{
    struct Case {
        const char* translator;
        std::vector<const char*> settings;
    } cases[] = {
        {"PNG images", {"compression", "interlace"}},
        {"JPEG images", {"quality", "progressive", "subsampling", "apply_orientation"}},
        {"GIF images", {"palette", "dither", "interlace", "transparency"}},
        {"BMP images", {"bits_per_pixel"}},
        {"TIFF images", {"compression"}},
        {"WebP images", {"quality", "lossless"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.translator);
        BView* view = nullptr;
        BRect extent;
        ASSERT_EQ(roster()->MakeConfigurationView(translator_named(c.translator), nullptr, &view, &extent), B_OK);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(extent, view->Bounds());
        EXPECT_GT(extent.Height(), 10.0f);
        for (const char* setting : c.settings)
            EXPECT_NE(view->FindView(setting), nullptr) << setting;
        // The view was never added to a window, so the test still owns it.
        delete view;
    }
    // Translators without settings must refuse, and view must still hold the null it was set to.
    for (const char* none : {"PNM images", "Raw bitmaps"}) {
        BView* view = nullptr;
        BRect extent;
        EXPECT_EQ(roster()->MakeConfigurationView(translator_named(none), nullptr, &view, &extent), B_NOT_SUPPORTED);
        EXPECT_EQ(view, nullptr);
    }
}

// Encodes without passing settings, so the answer comes from what the translator has saved. In a
// PNG the signature takes 8 bytes and the header chunk's length and type 8 more; width, height and
// four single bytes fill 16 to 27, which puts the interlace method at 28, where 1 means
// interlaced.
bool png_is_interlaced()
{
    Picture picture(8, 8);
    BMallocIO bits;
    write_bits_stream(picture, B_RGB32, &bits);
    BMallocIO file;
    EXPECT_EQ(encode_with("PNG images", &bits, 'PNG ', &file), B_OK);
    std::vector<uint8> bytes = bytes_of(file);
    return bytes.size() > 28 && bytes[28] == 1;
}

TEST(SettingsViews, ClickingACheckBoxSavesTheSetting)
{
    ASSERT_TRUE(HeadlessDisplay::IsActive()) << "the tests run on the headless display";
    ASSERT_EQ(HeadlessDisplay::SetScreen(1024, 768, B_RGB32), B_OK);
    // Starts from no saved settings, so that the click turns interlacing on rather than off.
    unlink((settings_folder() + "/PNG.settings").c_str());
    ASSERT_FALSE(png_is_interlaced());

    BView* view = nullptr;
    ASSERT_EQ(roster()->MakeConfigurationView(translator_named("PNG images"), nullptr, &view, nullptr), B_OK);
    BWindow* window = new BWindow(BRect(100, 100, 100 + view->Bounds().Width(), 100 + view->Bounds().Height()),
                                  "PNG settings", B_TITLED_WINDOW, 0);
    window->AddChild(view);
    window->Show();
    ASSERT_EQ(HeadlessDisplay::WaitForIdle(window), B_OK) << "the window did not settle";

    // Once shown, the window runs in its own thread, so its views are touched only under its lock.
    // The lock is released before the click because the window needs it to handle the message.
    ASSERT_TRUE(window->Lock());
    BCheckBox* box = dynamic_cast<BCheckBox*>(view->FindView("interlace"));
    ASSERT_NE(box, nullptr);
    BRect boxFrame = box->BoxFrame();
    BPoint where =
        box->ConvertToScreen(BPoint((boxFrame.left + boxFrame.right) / 2, (boxFrame.top + boxFrame.bottom) / 2));
    window->Unlock();
    ASSERT_EQ(HeadlessDisplay::Click(where), B_OK);
    ASSERT_EQ(HeadlessDisplay::WaitForIdle(window), B_OK) << "the click was not handled";

    EXPECT_TRUE(png_is_interlaced());
    // Quit must be called with the window locked; it destroys the window and the view added to it.
    if (window->Lock())
        window->Quit();
    unlink((settings_folder() + "/PNG.settings").c_str());
}

}  // namespace
