// The library's entry points. Each checks its arguments, finds the add-on in the
// table and runs it; nothing here keeps state, so any thread may call any entry
// point at any time. No exception leaves the library: an allocation that fails
// inside an add-on comes back as B_NO_MEMORY.
#include "ImageManip.h"

#include <new>

#include "BBitmapAccessor.h"
#include "ImageAddon.h"
#include "Message.h"
#include "PixelRows.h"

namespace {

const char kVersionText[] = "libimagemanip 1.0";

// Runs the callable and turns exceptions into status codes, since callers come in through C
// linkage and expect a status_t. bad_alloc has a handler of its own so that running out of memory
// can be told from other failures.
template <class Work>
status_t Guarded(Work work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    } catch (...) {
        return B_ERROR;
    }
}

// An invalid picture reads as B_NO_COLOR_SPACE, which Accepts refuses, so listing add-ons for it
// yields an empty list with B_OK rather than an error.
color_space PictureSpace(BitmapAccessor* accessor)
{
    return accessor->IsValid() ? accessor->ColorSpace() : B_NO_COLOR_SPACE;
}

bool Accepts(const ImageAddon& addon, bool manipulators, color_space space)
{
    if (manipulators ? !addon.IsManipulator() : !addon.IsConverter())
        return false;
    return space != B_NO_COLOR_SPACE && addon.accepts(space);
}

// Counts the matches first, then fills an array of exactly that size; both passes use the same
// test and the same space, so filled ends equal to count. The array comes from new[], so whoever
// receives it has to release it with delete[].
status_t ListAddons(bool manipulators, BitmapAccessor* accessor, image_addon_id** outList, int32* outCount)
{
    if (outList == nullptr || outCount == nullptr)
        return B_BAD_VALUE;
    *outList = nullptr;
    *outCount = 0;
    // Checked only after the outputs are cleared, so a caller who passes a null accessor still
    // reads an empty list.
    if (accessor == nullptr)
        return B_BAD_VALUE;

    const color_space space = PictureSpace(accessor);
    int32 count = 0;
    for (int32 i = 0; i < CountImageAddons(); i++)
        count += Accepts(*ImageAddonAt(i), manipulators, space) ? 1 : 0;
    if (count == 0)
        return B_OK;

    image_addon_id* list = new (std::nothrow) image_addon_id[count];
    if (list == nullptr)
        return B_NO_MEMORY;
    int32 filled = 0;
    for (int32 i = 0; i < CountImageAddons(); i++) {
        if (Accepts(*ImageAddonAt(i), manipulators, space))
            list[filled++] = ImageAddonIdAt(i);
    }
    *outList = list;
    *outCount = count;
    return B_OK;
}

// Why an add-on cannot run on a picture, or B_OK when it can.
status_t CheckRunnable(const ImageAddon* addon, bool manipulator, BitmapAccessor* accessor)
{
    // Asking a converter to manipulate, or the reverse, is a bad value just like an unknown id,
    // for which FindImageAddon gives null.
    if (addon == nullptr || (manipulator ? !addon->IsManipulator() : !addon->IsConverter()))
        return B_BAD_VALUE;
    if (accessor == nullptr || !accessor->IsValid())
        return B_BAD_VALUE;
    // A valid picture in a space the add-on doesn't take gets its own code, so a caller can tell
    // it from bad arguments.
    if (!addon->accepts(accessor->ColorSpace()))
        return B_NOT_SUPPORTED;
    return B_OK;
}

}  // namespace

extern "C" {

status_t Image_Init(const char* /*loadPath*/)
{
    return B_OK;
}

status_t Image_Shutdown()
{
    return B_OK;
}

const char* Image_Version(int32 /*curVersion*/, int32* /*minVersion*/)
{
    return kVersionText;
}

status_t Image_GetManipulators(BitmapAccessor* accessor, BMessage* /*ioExtension*/, image_addon_id** outList,
                               int32* outCount)
{
    return Guarded([&]() -> status_t { return ListAddons(true, accessor, outList, outCount); });
}

status_t Image_GetConverters(BitmapAccessor* accessor, BMessage* /*ioExtension*/, image_addon_id** outList,
                             int32* outCount)
{
    return Guarded([&]() -> status_t { return ListAddons(false, accessor, outList, outCount); });
}

status_t Image_GetAddonInfo(image_addon_id id, const char** addonName, const char** addonInfo,
                            const char** addonCategory, int32* addonVersion)
{
    const ImageAddon* addon = FindImageAddon(id);
    if (addon == nullptr)
        return B_BAD_VALUE;
    if (addonName != nullptr)
        *addonName = addon->name;
    if (addonInfo != nullptr)
        *addonInfo = addon->info;
    if (addonCategory != nullptr)
        *addonCategory = addon->category;
    if (addonVersion != nullptr)
        *addonVersion = addon->version;
    return B_OK;
}

// checkOnly returns the verdict before any pixel is touched; B_OK then means that kind, picture
// and space fit, not that the run would succeed.
status_t Image_Manipulate(image_addon_id id, BitmapAccessor* accessor, BMessage* ioExtension, bool checkOnly)
{
    return Guarded([&]() -> status_t {
        const ImageAddon* addon = FindImageAddon(id);
        status_t status = CheckRunnable(addon, true, accessor);
        if (status != B_OK || checkOnly)
            return status;
        // Made over the accessor, not its bitmap, so that finished bands reach the update invoker.
        PixelRows pixels(accessor);
        if (!pixels.IsValid())
            return B_BAD_VALUE;
        return addon->manipulate(pixels, ioExtension);
    });
}

status_t Image_Convert(image_addon_id id, BitmapAccessor* source, BitmapAccessor* dest, BMessage* ioExtension,
                       bool checkOnly)
{
    return Guarded([&]() -> status_t {
        const ImageAddon* addon = FindImageAddon(id);
        status_t status = CheckRunnable(addon, false, source);
        if (status == B_OK && dest == nullptr)
            status = B_BAD_VALUE;
        if (status != B_OK || checkOnly)
            return status;
        // Made over the bare bitmap: a converter only reads its source, so there is nothing to
        // announce.
        PixelRows pixels(source->GetBitmap());
        if (!pixels.IsValid())
            return B_BAD_VALUE;
        // Starts null so that the delete on failure does no harm when the add-on made nothing. On
        // success the bitmap passes to dest; on failure dest keeps what it had.
        BBitmap* result = nullptr;
        status = addon->convert(pixels, ioExtension, &result);
        if (status == B_OK)
            dest->SetBitmap(result);
        else
            delete result;
        return status;
    });
}

status_t Image_MakeConfigurationView(image_addon_id id, BMessage* /*ioExtension*/, BView** outView)
{
    // Cleared first, so each return leaves the caller with a null view.
    if (outView != nullptr)
        *outView = nullptr;
    if (FindImageAddon(id) == nullptr)
        return B_BAD_VALUE;
    return B_NOT_SUPPORTED;  // no add-on has settings of its own to show
}

status_t Image_GetConfigurationMessage(image_addon_id id, BMessage* /*ioExtension*/, BMessage* ioCapability)
{
    const ImageAddon* addon = FindImageAddon(id);
    if (addon == nullptr || ioCapability == nullptr)
        return B_BAD_VALUE;
    // An add-on without settings succeeds and leaves the message as it was.
    if (addon->describeSettings == nullptr)
        return B_OK;
    return Guarded([&]() -> status_t { return addon->describeSettings(ioCapability); });
}

// nothrow turns a failed allocation into null. The new accessor owns the bitmap from the start, so
// a caller who wants to keep it must call SetOwnsBitmap(false).
BitmapAccessor* Image_CreateBBitmapAccessor(BBitmap* bitmap, const BRect* /*section*/)
{
    return new (std::nothrow) BBitmapAccessor(bitmap);
}

}  // extern "C"
