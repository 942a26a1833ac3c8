/*
 * Loads the image library on demand and forwards calls to it through function pointers. Image_Init
 * tries the bare name, then the LIBRARY_PATH entries, resolves the symbols and starts the library;
 * Image_Shutdown undoes this. All of it hangs on `image`: while that is negative the pointers must
 * not be called, so the forwarding functions test it first.
 */
#include "ImportImageManip.h"

#include <cstdlib>
#include <cstring>

#include "OS.h"

namespace {

const char* const kLibraryName = "libimagemanip.so";
const char* const no_lib = "libimagemanip.so not found";
// The slash is part of the mark: an entry of just "%A" is taken as an ordinary directory name.
const char kAppDirectoryMark[] = "%A/";

// Zero or more is a loaded library. A negative value is either the initial -1 or the error of the
// last load attempt, which Image_Init returns to its caller.
image_id image = -1;
image_manip_loader loader = load_add_on;

// The pointer types are taken from the declarations in ImageManip.h, so a changed signature there
// changes them too. They are valid only between a successful ResolveEntryPoints and UnloadLibrary.
decltype(&Image_Version) lib_Image_Version;
decltype(&Image_Init) lib_Image_Init;
decltype(&Image_Shutdown) lib_Image_Shutdown;
decltype(&Image_GetManipulators) lib_Image_GetManipulators;
decltype(&Image_GetConverters) lib_Image_GetConverters;
decltype(&Image_GetAddonInfo) lib_Image_GetAddonInfo;
decltype(&Image_Manipulate) lib_Image_Manipulate;
decltype(&Image_Convert) lib_Image_Convert;
decltype(&Image_MakeConfigurationView) lib_Image_MakeConfigurationView;
decltype(&Image_GetConfigurationMessage) lib_Image_GetConfigurationMessage;
decltype(&Image_CreateBBitmapAccessor) lib_Image_CreateBBitmapAccessor;

// Pairs a symbol's name with the address of the pointer that receives it.
struct EntryPoint {
    const char* name;
    void** location;
};

// In the order they are resolved.
const EntryPoint kEntryPoints[] = {
    {"Image_Version", reinterpret_cast<void**>(&lib_Image_Version)},
    {"Image_Init", reinterpret_cast<void**>(&lib_Image_Init)},
    {"Image_Shutdown", reinterpret_cast<void**>(&lib_Image_Shutdown)},
    {"Image_GetManipulators", reinterpret_cast<void**>(&lib_Image_GetManipulators)},
    {"Image_GetConverters", reinterpret_cast<void**>(&lib_Image_GetConverters)},
    {"Image_GetAddonInfo", reinterpret_cast<void**>(&lib_Image_GetAddonInfo)},
    {"Image_Manipulate", reinterpret_cast<void**>(&lib_Image_Manipulate)},
    {"Image_Convert", reinterpret_cast<void**>(&lib_Image_Convert)},
    {"Image_MakeConfigurationView", reinterpret_cast<void**>(&lib_Image_MakeConfigurationView)},
    {"Image_GetConfigurationMessage", reinterpret_cast<void**>(&lib_Image_GetConfigurationMessage)},
    {"Image_CreateBBitmapAccessor", reinterpret_cast<void**>(&lib_Image_CreateBBitmapAccessor)},
};

bool Loaded()
{
    return image >= 0;
}

// The function pointers keep their old values, so resetting `image` is what stops the wrappers
// from calling into unloaded code.
void UnloadLibrary()
{
    unload_add_on(image);
    image = -1;
}

// The library's path for one LIBRARY_PATH entry of `length` bytes, made with malloc,
// in *path; *path stays nullptr when an "%A/" path would not fit B_PATH_NAME_LENGTH.
status_t BuildLibraryPath(const char* entry, size_t length, char** path)
{
    *path = nullptr;
    const size_t nameLength = strlen(kLibraryName);
    if (length >= 3 && memcmp(entry, kAppDirectoryMark, 3) == 0) {
        char* buffer = static_cast<char*>(malloc(B_PATH_NAME_LENGTH));
        if (buffer == nullptr)
            return B_NO_MEMORY;
        status_t status = AppDirectory(buffer);
        if (status != B_OK) {
            free(buffer);
            return status;
        }
        // The entry's own '/' follows the directory's final one.
        size_t directoryLength = strlen(buffer);
        // Drops "%A" but keeps the slash. For "%A/lib" and the directory "/apps/X/", rest is 4 and
        // the path becomes "/apps/X//lib/libimagemanip.so".
        size_t rest = length - 2;
        // Counts the directory, the rest of the entry, a slash, the name and the final zero: 8 + 4
        // + 1 + 16 + 1 = 30 in that example. An entry that is too long is passed over, not treated
        // as an error.
        if (directoryLength + rest + 1 + nameLength + 1 > B_PATH_NAME_LENGTH) {
            free(buffer);
            return B_OK;
        }
        memcpy(buffer + directoryLength, entry + 2, rest);
        buffer[directoryLength + rest] = '/';
        memcpy(buffer + directoryLength + rest + 1, kLibraryName, nameLength + 1);
        *path = buffer;
        return B_OK;
    }
    // The 40 spare bytes must cover the slash, the library's name and the final zero, 18 bytes for
    // the present name. An empty entry gives "/libimagemanip.so".
    char* buffer = static_cast<char*>(malloc(length + 40));
    if (buffer == nullptr)
        return B_NO_MEMORY;
    memcpy(buffer, entry, length);
    buffer[length] = '/';
    memcpy(buffer + length + 1, kLibraryName, nameLength + 1);
    *path = buffer;
    return B_OK;
}

// Tries each entry of the search path until the library loads. The result is a
// failure that ends the search early, else B_OK; `image` tells whether it loaded.
status_t SearchLibraryPath(const char* libraryPath)
{
    char* copy = strdup(libraryPath);
    if (copy == nullptr)
        return B_NO_MEMORY;
    char* entry = copy;
    for (;;) {
        char* separator = strchr(entry, ':');
        // The copy is not cut at the colons; the length marks the entry's end. "a:b" gives two
        // entries of length 1, and a colon at the very end adds an empty one.
        size_t length = separator != nullptr ? size_t(separator - entry) : strlen(entry);
        char* path;
        status_t status = BuildLibraryPath(entry, length, &path);
        if (status != B_OK) {
            free(copy);
            return status;
        }
        if (path != nullptr) {
            // Each attempt overwrites `image`, so after a fruitless search it holds the error of
            // the last path tried.
            image = loader(path);
            free(path);
        }
        if (Loaded() || separator == nullptr)
            break;
        entry = separator + 1;
    }
    free(copy);
    return B_OK;
}

// Stops at the first missing symbol, leaving some pointers set and others not. The caller must
// then unload the library.
bool ResolveEntryPoints()
{
    for (const EntryPoint& entryPoint : kEntryPoints) {
        if (get_image_symbol(image, entryPoint.name, B_SYMBOL_TYPE_TEXT, entryPoint.location) != B_OK)
            return false;
    }
    return true;
}

}  // namespace

// Finds the team through the calling thread, then walks its loaded images until it meets the
// application's own. B_ERROR means that none was found.
status_t AppDirectory(char* path)
{
    thread_info threadInfo;
    status_t status = get_thread_info(find_thread(nullptr), &threadInfo);
    if (status != B_OK)
        return status;
    int32 cookie = 0;
    image_info imageInfo;
    while (get_next_image_info(threadInfo.team, &cookie, &imageInfo) == B_OK) {
        if (imageInfo.type != B_APP_IMAGE)
            continue;
        // strncpy adds no final zero to a name that fills the space, so the next line writes one.
        strncpy(path, imageInfo.name, B_PATH_NAME_LENGTH - 2);
        path[B_PATH_NAME_LENGTH - 2] = '\0';
        char* lastSlash = strrchr(path, '/');
        if (lastSlash != nullptr)
            lastSlash[1] = '\0';
        return B_OK;
    }
    return B_ERROR;
}

// Takes effect at the next load; a library already loaded stays, and unloading goes through
// unload_add_on whatever the loader.
void SetImageManipLoader(image_manip_loader newLoader)
{
    loader = newLoader != nullptr ? newLoader : load_add_on;
}

// Once the library is loaded, further calls return B_OK and ignore loadPath. After a failure
// nothing stays loaded, so a later call searches again from the start.
status_t Image_Init(const char* loadPath)
{
    if (Loaded())
        return B_OK;
    image = loader(kLibraryName);
    if (!Loaded()) {
        const char* libraryPath = getenv("LIBRARY_PATH");
        if (libraryPath == nullptr)
            return image;
        status_t status = SearchLibraryPath(libraryPath);
        if (status != B_OK)
            return status;
        if (!Loaded())
            return image;
    }
    // The order matters: lib_Image_Init is itself one of the resolved pointers. Whichever step
    // fails, the caller gets B_ERROR and not the library's own code.
    if (!ResolveEntryPoints() || lib_Image_Init(loadPath) != B_OK) {
        UnloadLibrary();
        return B_ERROR;
    }
    return B_OK;
}

// The library's shutdown has to run before its code is unloaded. It is unloaded even when that
// shutdown reports an error, and the error is passed on.
status_t Image_Shutdown()
{
    if (!Loaded())
        return B_NO_INIT;
    status_t result = lib_Image_Shutdown();
    UnloadLibrary();
    return result;
}

// Unlike the other forwarding functions, this one loads the library if needed, with no load path.
// Any failure gives the no_lib text and leaves *minVersion untouched.
const char* Image_Version(int32 curVersion, int32* minVersion)
{
    if (Image_Init(nullptr) != B_OK)
        return no_lib;
    return lib_Image_Version(curVersion, minVersion);
}

// Without the check this would call a null pointer before the first load and a stale one after a
// shutdown. The out parameters are not written when it answers B_NO_INIT.
status_t Image_GetManipulators(BitmapAccessor* accessor, BMessage* ioExtension, image_addon_id** outList,
                               int32* outCount)
{
    if (!Loaded())
        return B_NO_INIT;
    return lib_Image_GetManipulators(accessor, ioExtension, outList, outCount);
}

status_t Image_GetConverters(BitmapAccessor* accessor, BMessage* ioExtension, image_addon_id** outList, int32* outCount)
{
    if (!Loaded())
        return B_NO_INIT;
    return lib_Image_GetConverters(accessor, ioExtension, outList, outCount);
}

status_t Image_GetAddonInfo(image_addon_id id, const char** addonName, const char** addonInfo,
                            const char** addonCategory, int32* addonVersion)
{
    if (!Loaded())
        return B_NO_INIT;
    return lib_Image_GetAddonInfo(id, addonName, addonInfo, addonCategory, addonVersion);
}

status_t Image_Manipulate(image_addon_id id, BitmapAccessor* accessor, BMessage* ioExtension, bool checkOnly)
{
    if (!Loaded())
        return B_NO_INIT;
    return lib_Image_Manipulate(id, accessor, ioExtension, checkOnly);
}

status_t Image_Convert(image_addon_id id, BitmapAccessor* source, BitmapAccessor* dest, BMessage* ioExtension,
                       bool checkOnly)
{
    if (!Loaded())
        return B_NO_INIT;
    return lib_Image_Convert(id, source, dest, ioExtension, checkOnly);
}

status_t Image_MakeConfigurationView(image_addon_id id, BMessage* ioExtension, BView** outView)
{
    if (!Loaded())
        return B_NO_INIT;
    return lib_Image_MakeConfigurationView(id, ioExtension, outView);
}

status_t Image_GetConfigurationMessage(image_addon_id id, BMessage* ioExtension, BMessage* ioCapability)
{
    if (!Loaded())
        return B_NO_INIT;
    return lib_Image_GetConfigurationMessage(id, ioExtension, ioCapability);
}

// There is no status to return here, so nullptr stands for a library that is not loaded.
BitmapAccessor* Image_CreateBBitmapAccessor(BBitmap* bitmap, const BRect* section)
{
    if (!Loaded())
        return nullptr;
    return lib_Image_CreateBBitmapAccessor(bitmap, section);
}
