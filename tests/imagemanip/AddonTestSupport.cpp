/*
 * Loads the add-on library before the first test and unloads it after the last, and lets tests run
 * an add-on by its name. A name is turned into an id by searching the lists the library offers for
 * a small RGB32 picture; the same lists decide whether the add-on changes a picture in place or
 * makes a new one. Accessors made here do not own their bitmaps, so pictures stay with the
 * unique_ptr that holds them.
 */
#include "AddonTestSupport.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "ImportImageManip.h"

namespace {

// Loads the library once for the whole run, as the program's start-up does.
class LibraryEnvironment : public ::testing::Environment {
public:
    // The final 0 in setenv keeps a LIBRARY_PATH that is already set. The path has to be in place
    // before Image_Init looks for the library.
    void SetUp() override
    {
        // The bare name is found through the run path; the build's lib/ is the fallback.
        setenv("LIBRARY_PATH", VISTREL_BUILD_DIR "/lib", 0);
        ASSERT_EQ(Image_Init(nullptr), B_OK) << "libimagemanip.so did not load";
    }
    void TearDown() override { Image_Shutdown(); }
};

::testing::Environment* const gLibrary = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

std::vector<image_addon_id> ListedIds(BBitmap* picture, bool manipulators)
{
    AccessorPtr accessor = MakeAccessor(picture);
    image_addon_id* ids = nullptr;
    int32 count = 0;
    status_t status = manipulators ? Image_GetManipulators(accessor.get(), nullptr, &ids, &count)
                                   : Image_GetConverters(accessor.get(), nullptr, &ids, &count);
    EXPECT_EQ(status, B_OK);
    std::vector<image_addon_id> list;
    if (status == B_OK && ids != nullptr)
        list.assign(ids, ids + count);
    // The array of ids belongs to the caller; for an empty list it is null, which delete[]
    // accepts.
    delete[] ids;
    return list;
}

}  // namespace

AccessorPtr MakeAccessor(BBitmap* bitmap)
{
    AccessorPtr accessor(Image_CreateBBitmapAccessor(bitmap, nullptr));
    if (accessor)
        accessor->SetOwnsBitmap(false);
    return accessor;
}

image_addon_id AddonNamed(const std::string& name)
{
    // RGB32 is offered the full set of manipulators and converters, so no add-on is missed for
    // want of a suitable picture.
    auto picture = MakePicture(1, 1, B_RGB32, {0});
    for (bool manipulators : {true, false}) {
        for (image_addon_id id : ListedIds(picture.get(), manipulators)) {
            const char* addonName = nullptr;
            if (Image_GetAddonInfo(id, &addonName, nullptr, nullptr, nullptr) == B_OK && name == addonName)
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
        const char* name = nullptr;
        EXPECT_EQ(Image_GetAddonInfo(id, &name, nullptr, nullptr, nullptr), B_OK) << "id " << id;
        names.push_back(name != nullptr ? name : "");
    }
    return names;
}

std::unique_ptr<BBitmap> ApplyAddon(const std::string& name, std::unique_ptr<BBitmap> picture, BMessage* ioExtension,
                                    status_t* status)
{
    const image_addon_id id = AddonNamed(name);
    EXPECT_GE(id, 0) << "no add-on named " << name;
    AccessorPtr source = MakeAccessor(picture.get());
    status_t result;
    // An id of -1 is not among the manipulators and so takes the converter branch.
    if (IsManipulator(id)) {
        result = Image_Manipulate(id, source.get(), ioExtension, false);
    } else {
        AccessorPtr dest = MakeAccessor(nullptr);
        result = Image_Convert(id, source.get(), dest.get(), ioExtension, false);
        // The reset deletes the source picture, so it has to come after the conversion. When no
        // bitmap was made, the caller gets nullptr.
        picture.reset(dest->GetBitmap());
    }
    if (status != nullptr)
        *status = result;
    return picture;
}
