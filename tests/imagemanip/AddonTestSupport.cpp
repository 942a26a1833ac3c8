/*
 * Builds bitmaps from plain 32-bit pixel values, reads them back in the same form, and runs image
 * add-ons through the library's Image_ functions. A global gtest environment loads the library
 * before the first test and shuts it down after the last, so whatever calls the library depends on
 * running between the two. An add-on is looked up afresh by name: the library lists ids for a 1x1
 * picture, the names are compared, and the kind of add-on decides between changing the picture in
 * place and converting it. Accessors made here do not own their bitmaps; unique_ptrs or the caller
 * do.
 */
#include "AddonTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "ImportImageManip.h"

namespace {

// Loads the library once for the whole run, as the program's start-up does.
class LibraryEnvironment : public ::testing::Environment {
public:
    // The final 0 makes setenv keep a LIBRARY_PATH that is already set. A fatal failure in a
    // global SetUp stops gtest from running the tests, so the helpers below need not check for a
    // loaded library.
    void SetUp() override
    {
        // The bare name is found through the run path; the build's lib/ is the fallback.
        setenv("LIBRARY_PATH", VISTREL_BUILD_DIR "/lib", 0);
        ASSERT_EQ(Image_Init(NULL), B_OK) << "libimagemanip.so did not load";
    }
    void TearDown() override { Image_Shutdown(); }
};

::testing::Environment* const gLibrary = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

// Knows two sizes only, so pictures handled here must use an 8-bit or a 32-bit space.
int32 BytesPerPixel(color_space space)
{
    return space == B_CMAP8 || space == B_GRAY8 ? 1 : 4;
}

void StorePixel(uint8* at, int32 bytesPerPixel, uint32 value)
{
    if (bytesPerPixel == 1) {
        at[0] = (uint8)value;
        return;
    }
    // Shifts fix the order whatever the machine's endianness: 0xFF102030 is stored as 30 20 10 FF.
    at[0] = value & 0xFF;          // blue
    at[1] = (value >> 8) & 0xFF;   // green
    at[2] = (value >> 16) & 0xFF;  // red
    at[3] = value >> 24;           // alpha
}

uint32 LoadPixel(const uint8* at, int32 bytesPerPixel)
{
    if (bytesPerPixel == 1)
        return at[0];
    // Each byte is widened to uint32 first, since an alpha of 0x80 or more shifted as an int would
    // reach the sign bit.
    return (uint32)at[0] | (uint32)at[1] << 8 | (uint32)at[2] << 16 | (uint32)at[3] << 24;
}

std::vector<image_addon_id> ListedIds(BBitmap* picture, bool manipulators)
{
    AccessorPtr accessor = MakeAccessor(picture);
    image_addon_id* ids = NULL;
    int32 count = 0;
    status_t status = manipulators
        ? Image_GetManipulators(accessor.get(), NULL, &ids, &count)
        : Image_GetConverters(accessor.get(), NULL, &ids, &count);
    EXPECT_EQ(status, B_OK);
    std::vector<image_addon_id> list;
    if (status == B_OK && ids != NULL)
        list.assign(ids, ids + count);
    // The array is the caller's to free, and is copied first. After a failed call that left ids
    // NULL this does nothing.
    delete[] ids;
    return list;
}

}  // namespace

std::unique_ptr<BBitmap> MakePicture(int32 width, int32 height, color_space space,
                                     const std::vector<uint32>& pixels)
{
    // BRect edges are inclusive: a width of 4 gives a right edge of 3.
    auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), space);
    const int32 bytesPerPixel = BytesPerPixel(space);
    uint8* bits = static_cast<uint8*>(bitmap->Bits());
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++) {
            // Rows in the bitmap may be padded, hence BytesPerRow, while pixels is packed and must
            // hold width * height values.
            StorePixel(bits + y * bitmap->BytesPerRow() + x * bytesPerPixel, bytesPerPixel,
                       pixels[y * width + x]);
        }
    }
    return bitmap;
}

std::unique_ptr<BBitmap> MakeRandomPicture(int32 width, int32 height, color_space space, uint32 seed)
{
    std::mt19937 random(seed);
    std::vector<uint32> pixels((size_t)width * height);
    for (uint32& pixel : pixels)
        pixel = BytesPerPixel(space) == 1 ? random() & 0xFF : random();
    return MakePicture(width, height, space, pixels);
}

// Coordinates count from the first stored pixel, not from the bounds: in a bitmap with bounds (10,
// 20, 12, 21) the top left pixel is (0, 0).
uint32 PixelAt(const BBitmap* bitmap, int32 x, int32 y)
{
    const int32 bytesPerPixel = BytesPerPixel(bitmap->ColorSpace());
    const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
    return LoadPixel(bits + y * bitmap->BytesPerRow() + x * bytesPerPixel, bytesPerPixel);
}

std::vector<uint32> PixelsOf(const BBitmap* bitmap)
{
    std::vector<uint32> pixels;
    const BRect bounds = bitmap->Bounds();
    // IntegerHeight is the distance between the edges, one less than the number of rows, so the
    // loop includes it.
    for (int32 y = 0; y <= bounds.IntegerHeight(); y++) {
        for (int32 x = 0; x <= bounds.IntegerWidth(); x++)
            pixels.push_back(PixelAt(bitmap, x, y));
    }
    return pixels;
}

AccessorPtr MakeAccessor(BBitmap* bitmap)
{
    AccessorPtr accessor(Image_CreateBBitmapAccessor(bitmap, NULL));
    if (accessor)
        accessor->SetOwnsBitmap(false);
    return accessor;
}

image_addon_id AddonNamed(const std::string& name)
{
    auto picture = MakePicture(1, 1, B_RGB32, {0});
    // Manipulators come first, so a name present in both lists gives the manipulator.
    for (bool manipulators : {true, false}) {
        for (image_addon_id id : ListedIds(picture.get(), manipulators)) {
            const char* addonName = NULL;
            if (Image_GetAddonInfo(id, &addonName, NULL, NULL, NULL) == B_OK && name == addonName)
                return id;
        }
    }
    return -1;
}

bool IsManipulator(image_addon_id id)
{
    auto picture = MakePicture(1, 1, B_RGB32, {0});
    for (image_addon_id listed : ListedIds(picture.get(), true)) {
        if (listed == id)
            return true;
    }
    return false;
}

std::vector<std::string> ListedNames(BBitmap* picture, bool manipulators)
{
    std::vector<std::string> names;
    for (image_addon_id id : ListedIds(picture, manipulators)) {
        const char* name = NULL;
        EXPECT_EQ(Image_GetAddonInfo(id, &name, NULL, NULL, NULL), B_OK) << "id " << id;
        names.push_back(name != NULL ? name : "");
    }
    return names;
}

std::unique_ptr<BBitmap> ApplyAddon(const std::string& name, std::unique_ptr<BBitmap> picture,
                                    BMessage* ioExtension, status_t* status)
{
    const image_addon_id id = AddonNamed(name);
    EXPECT_GE(id, 0) << "no add-on named " << name;
    AccessorPtr source = MakeAccessor(picture.get());
    status_t result;
    if (IsManipulator(id)) {
        result = Image_Manipulate(id, source.get(), ioExtension, false);
    } else {
        AccessorPtr dest = MakeAccessor(NULL);
        result = Image_Convert(id, source.get(), dest.get(), ioExtension, false);
        // The destination accessor gives up no ownership by being destroyed, so the new bitmap is
        // taken over here. The reset also deletes the source picture.
        picture.reset(dest->GetBitmap());
    }
    if (status != NULL)
        *status = result;
    return picture;
}
