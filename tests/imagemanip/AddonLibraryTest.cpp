// What the program relies on from the library, apart from pixels: which add-ons it
// lists for a picture, their names, refusals, who owns the bitmaps, and running
// add-ons from several threads at once.
#include <gtest/gtest.h>

#include <thread>

#include "AddonTestSupport.h"
#include "ImportImageManip.h"
#include "Message.h"

namespace {

// Tests compare these lists as whole vectors, so each name must also stand at the place where the
// library lists it.
const std::vector<std::string> kAllManipulators = {"Invert",        "Greyscale",   "Flip Horizontal",
                                                   "Flip Vertical", "Rotate 180°", "Brightness & Contrast",
                                                   "Blur",          "Sharpen"};
const std::vector<std::string> kAllConverters = {"Rotate 90° Clockwise", "Rotate 90° Counter-clockwise", "Half Size",
                                                 "Double Size", "8-bit Greyscale"};

struct ListCase {
    color_space space;
    std::vector<std::string> manipulators;
    std::vector<std::string> converters;
};

TEST(AddonLists, OfferOnlyWhatSuitsThePicture)
{
    // Every entry goes through ListedNames, which also expects the list call itself to succeed. A
    // colour space that no add-on takes, as B_RGB16 here, must therefore give B_OK and an empty
    // list rather than an error.
    const ListCase cases[] = {
        {B_RGB32, kAllManipulators, kAllConverters},
        {B_RGBA32, kAllManipulators, kAllConverters},
        // A grey picture is grey already; a palette picture cannot take in-between colours.
        {B_GRAY8,
         {"Invert", "Flip Horizontal", "Flip Vertical", "Rotate 180°", "Brightness & Contrast", "Blur", "Sharpen"},
         {"Rotate 90° Clockwise", "Rotate 90° Counter-clockwise", "Half Size", "Double Size"}},
        {B_CMAP8,
         {"Invert", "Greyscale", "Flip Horizontal", "Flip Vertical", "Rotate 180°", "Brightness & Contrast"},
         kAllConverters},
        {B_RGB16, {}, {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "space 0x" << std::hex << c.space);
        BBitmap picture(BRect(0, 0, 3, 3), c.space);
        ASSERT_EQ(picture.InitCheck(), B_OK);
        EXPECT_EQ(ListedNames(&picture, true), c.manipulators);
        EXPECT_EQ(ListedNames(&picture, false), c.converters);
    }
}

TEST(AddonLists, EmptyAccessorGetsAnEmptyListAndNoArray)
{
    AccessorPtr empty = MakeAccessor(nullptr);
    ASSERT_TRUE(empty);
    for (bool manipulators : {true, false}) {
        // Both outputs start with values the call must replace. Had they started as nullptr and 0,
        // a call that returned B_OK without writing them would pass too. The pointer 1 is only
        // compared, not followed.
        image_addon_id* ids = reinterpret_cast<image_addon_id*>(1);
        int32 count = 7;
        status_t status = manipulators ? Image_GetManipulators(empty.get(), nullptr, &ids, &count)
                                       : Image_GetConverters(empty.get(), nullptr, &ids, &count);
        EXPECT_EQ(status, B_OK);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(ids, nullptr);
    }
}

TEST(AddonInfo, NamesStayTheSameTextForEveryCall)
{
    const image_addon_id id = AddonNamed("Rotate 90° Clockwise");
    const char* first = nullptr;
    const char* second = nullptr;
    const char* info = nullptr;
    const char* category = nullptr;
    int32 version = 0;
    ASSERT_EQ(Image_GetAddonInfo(id, &first, &info, &category, &version), B_OK);
    // The outputs that are not wanted may be null; AddonNamed and ListedNames depend on this as
    // well.
    ASSERT_EQ(Image_GetAddonInfo(id, &second, nullptr, nullptr, nullptr), B_OK);
    // On two char pointers EXPECT_EQ compares addresses, so this asks for the very same string in
    // memory. The text itself is checked by EXPECT_STREQ, with the degree sign spelled out as its
    // two UTF-8 bytes.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "Rotate 90\xC2\xB0 Clockwise");
    EXPECT_NE(info, nullptr);
    EXPECT_NE(category, nullptr);
    EXPECT_GT(version, 0);

    // AddonNamed returns -1 for a name it does not find, so that value has to be refused like any
    // other unknown id.
    EXPECT_NE(Image_GetAddonInfo(-1, &first, nullptr, nullptr, nullptr), B_OK);
    EXPECT_NE(Image_GetAddonInfo(999999, &first, nullptr, nullptr, nullptr), B_OK);
}

TEST(AddonInfo, SettingsMessageHoldsTheDefaultsTheAddonUses)
{
    const image_addon_id id = AddonNamed("Brightness & Contrast");
    BMessage settings;
    ASSERT_EQ(Image_GetConfigurationMessage(id, nullptr, &settings), B_OK);
    EXPECT_TRUE(settings.HasInt32("brightness"));
    EXPECT_TRUE(settings.HasFloat("contrast"));

    // Each run needs a picture of its own, because ApplyAddon takes the picture over and a
    // manipulator changes it in place. The shared seed 5 is what makes the two inputs comparable.
    auto withDefaults = ApplyAddon("Brightness & Contrast", MakeRandomPicture(16, 16, B_RGB32, 5));
    auto withSettings = ApplyAddon("Brightness & Contrast", MakeRandomPicture(16, 16, B_RGB32, 5), &settings);
    EXPECT_EQ(PixelsOf(withSettings.get()), PixelsOf(withDefaults.get()));
}

TEST(AddonRefusals, LeaveThePictureAsItWas)
{
    // The ids are looked up by way of an RGB32 picture, so Greyscale and 8-bit Greyscale are found
    // although the B_GRAY8 picture below is not offered either of them.
    const image_addon_id invert = AddonNamed("Invert");
    const image_addon_id greyscale = AddonNamed("Greyscale");
    const image_addon_id rotate = AddonNamed("Rotate 90° Clockwise");
    const image_addon_id grey8 = AddonNamed("8-bit Greyscale");
    const std::vector<uint32> original = {1, 2, 3, 4};
    auto picture = MakePicture(2, 2, B_GRAY8, original);
    AccessorPtr source = MakeAccessor(picture.get());
    AccessorPtr empty = MakeAccessor(nullptr);

    // An add-on that does not take the colour space must answer B_NOT_SUPPORTED exactly. For a
    // wrong kind of add-on, an unknown id or an empty accessor, any error will do.
    EXPECT_EQ(Image_Manipulate(greyscale, source.get(), nullptr, false), B_NOT_SUPPORTED);
    EXPECT_NE(Image_Manipulate(rotate, source.get(), nullptr, false), B_OK) << "a converter run in place";
    EXPECT_NE(Image_Manipulate(123456, source.get(), nullptr, false), B_OK);
    EXPECT_NE(Image_Manipulate(invert, empty.get(), nullptr, false), B_OK);
    EXPECT_EQ(Image_Manipulate(invert, source.get(), nullptr, true), B_OK) << "check only";
    // One comparison after all five calls is enough: four were refused and the fifth, with its
    // last argument true, only asked whether Invert could run. A change by any of them would show
    // here.
    EXPECT_EQ(PixelsOf(picture.get()), original);

    EXPECT_EQ(Image_Convert(grey8, source.get(), empty.get(), nullptr, false), B_NOT_SUPPORTED);
    EXPECT_NE(Image_Convert(invert, source.get(), empty.get(), nullptr, false), B_OK) << "a manipulator as converter";
    EXPECT_NE(Image_Convert(rotate, empty.get(), source.get(), nullptr, false), B_OK) << "nothing to convert";
    EXPECT_EQ(Image_Convert(rotate, source.get(), empty.get(), nullptr, true), B_OK) << "check only";
    // Neither the refusals nor the check may put a bitmap into the empty accessor or swap the one
    // in the source, which also served as a destination above.
    EXPECT_EQ(empty->GetBitmap(), nullptr);
    EXPECT_EQ(source->GetBitmap(), picture.get());
    EXPECT_EQ(PixelsOf(picture.get()), original);
}

TEST(AddonRefusals, ResultTooLargeForABitmapIsRefusedCleanly)
{
    // Doubled, this one row would be wider than a bitmap's bounds can count exactly.
    BBitmap row(BRect(0, 0, 9000000 - 1, 0), B_GRAY8);
    ASSERT_EQ(row.InitCheck(), B_OK);
    AccessorPtr source = MakeAccessor(&row);
    AccessorPtr dest = MakeAccessor(nullptr);
    // Doubling 9,000,000 columns makes 18,000,000. That is above 16,777,216 (2^24), the end of the
    // range in which a float, the type of a BRect's edges, holds every whole number.
    EXPECT_EQ(Image_Convert(AddonNamed("Double Size"), source.get(), dest.get(), nullptr, false), B_NO_MEMORY);
    EXPECT_EQ(dest->GetBitmap(), nullptr);
}

// A bitmap that records its own deletion.
class WatchedBitmap : public BBitmap {
public:
    // The flag belongs to the test and must outlive the bitmap, whose destructor writes through
    // the pointer.
    WatchedBitmap(bool* deleted) : BBitmap(BRect(0, 0, 1, 1), B_RGB32), fDeleted(deleted) {}
    ~WatchedBitmap() override { *fDeleted = true; }

private:
    bool* fDeleted;
};

TEST(AddonOwnership, AccessorDeletesItsBitmapOnlyWhileItOwnsIt)
{
    bool deleted = false;
    delete Image_CreateBBitmapAccessor(new WatchedBitmap(&deleted), nullptr);
    EXPECT_TRUE(deleted) << "an accessor owns its bitmap until told otherwise";

    deleted = false;
    WatchedBitmap* kept = new WatchedBitmap(&deleted);
    BitmapAccessor* accessor = Image_CreateBBitmapAccessor(kept, nullptr);
    ASSERT_NE(accessor, nullptr);
    accessor->SetOwnsBitmap(false);
    // Inverting the bitmap's first contents (zero) makes every colour byte 0xFF. The check after
    // the accessor is gone reads pixel (1, 1), the last of the 2 x 2, and masks out the top byte,
    // which Invert leaves alone.
    ASSERT_EQ(Image_Manipulate(AddonNamed("Invert"), accessor, nullptr, false), B_OK);
    delete accessor;
    EXPECT_FALSE(deleted);
    EXPECT_EQ(PixelAt(kept, 1, 1) & 0x00FFFFFF, 0x00FFFFFFu);
    delete kept;
}

TEST(AddonOwnership, ConvertedBitmapOutlivesItsAccessor)
{
    auto picture = MakePicture(3, 2, B_RGB32, {1, 2, 3, 4, 5, 6});
    BitmapAccessor* source = Image_CreateBBitmapAccessor(picture.get(), nullptr);
    BitmapAccessor* dest = Image_CreateBBitmapAccessor(nullptr, nullptr);
    ASSERT_TRUE(source != nullptr && dest != nullptr);
    source->SetOwnsBitmap(false);
    // Ownership is given up while the accessor is still empty, and this must also hold for the
    // bitmap the conversion puts in later. Otherwise deleting the accessor would free the bitmap
    // that the unique_ptr below holds.
    dest->SetOwnsBitmap(false);
    ASSERT_EQ(Image_Convert(AddonNamed("Double Size"), source, dest, nullptr, false), B_OK);
    std::unique_ptr<BBitmap> converted(dest->GetBitmap());
    delete dest;
    delete source;
    ASSERT_NE(converted, nullptr);
    // Bounds include their last column and row: 3 x 2 doubled is 6 x 4, so they end at (5, 3).
    // That corner comes from source pixel (2, 1), whose value is 6.
    EXPECT_EQ(converted->Bounds(), BRect(0, 0, 5, 3));
    EXPECT_EQ(PixelAt(converted.get(), 5, 3), 6u);
    EXPECT_EQ(picture->Bounds(), BRect(0, 0, 2, 1));
}

// Every window may run an add-on on a thread of its own at the same time.
TEST(AddonThreads, ConcurrentRunsGiveTheSameResultsAsOneAtATime)
{
    const std::vector<std::string> chain = {
        "Invert",      "Blur",      "Flip Horizontal",      "Sharpen",  "Brightness & Contrast",
        "Rotate 180°", "Greyscale", "Rotate 90° Clockwise", "Half Size"};
    // Each run makes its own picture from the seed and hands it from add-on to add-on, so runs
    // share nothing but the constant chain and the library itself.
    auto runChain = [&](uint32 seed) {
        auto picture = MakeRandomPicture(97, 61, B_RGBA32, seed);
        for (const std::string& name : chain)
            picture = ApplyAddon(name, std::move(picture));
        return PixelsOf(picture.get());
    };

    const int kThreads = 6;
    // All slots of got exist before a thread starts, and each thread assigns only its own. No lock
    // is needed as long as the outer vector is not resized meanwhile.
    std::vector<std::vector<uint32>> expected, got(kThreads);
    for (int i = 0; i < kThreads; i++)
        expected.push_back(runChain(i));
    // The expected results are finished by now, one after another on this thread. Each worker
    // copies i, since the loop goes on changing it, and got is read only after every join.
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; i++)
        threads.emplace_back([&, i] { got[i] = runChain(i); });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; i++)
        EXPECT_EQ(got[i], expected[i]) << "thread " << i;
}

}  // namespace
