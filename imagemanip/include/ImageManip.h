// The interface of libimagemanip.so, the image add-on library, shared by the library
// and by the program's bridge, which loads the library at run time and resolves the
// eleven Image_* entry points by name (the program never links against it).
//
// Add-ons come in two kinds: manipulators change a picture in place; converters make
// a new picture from one. Both reach the picture through a BitmapAccessor. The
// library may be called from several threads at once: every window can run an
// add-on on a worker thread of its own.
#pragma once

#include "Bitmap.h"
#include "SupportDefs.h"

class BInvoker;
class BMessage;
class BView;

typedef int32 image_addon_id;

// A picture as the add-ons see it. The first four virtual operations are those the
// program relies on, in this order; their places in the table must not change.
class BitmapAccessor {
public:
    // Deletes the bitmap too, unless SetOwnsBitmap(false) was called.
    virtual ~BitmapAccessor() {}
    // The bitmap held, or nullptr (an empty accessor before a conversion fills it).
    virtual BBitmap* GetBitmap() = 0;
    // false: the accessor never deletes its bitmap, whoever put it there.
    virtual void SetOwnsBitmap(bool ownsBitmap) = 0;
    // While a manipulator runs, each changed part of the picture is announced by
    // Invoke on a copy of the invoker's message with the BRect field "rect" (bitmap
    // coordinates, inclusive). `what` is reserved (0). The invoker stays the caller's.
    virtual void SetUpdateInvoker(int32 what, BInvoker* invoker) = 0;

    // The library's own operations.
    virtual bool IsValid() = 0;
    virtual BRect Bounds() = 0;
    virtual color_space ColorSpace() = 0;
    // Replaces the held bitmap (deleting the old one when owned); used by converters.
    virtual void SetBitmap(BBitmap* bitmap) = 0;
    // Announces a changed rectangle through the update invoker, if there is one.
    virtual void NotifyUpdate(BRect changed) = 0;
};

extern "C" {

// Readies the library; B_OK when it can be used. loadPath is reserved (nullptr).
status_t Image_Init(const char* loadPath);
status_t Image_Shutdown();
// The library's version text; curVersion and minVersion are reserved.
const char* Image_Version(int32 curVersion, int32* minVersion);

// Lists the add-ons that accept the accessor's picture: on B_OK *outList is an
// array made with new[] of *outCount ids (nullptr when there are none), the caller's.
status_t Image_GetManipulators(BitmapAccessor* accessor, BMessage* ioExtension, image_addon_id** outList,
                               int32* outCount);
status_t Image_GetConverters(BitmapAccessor* accessor, BMessage* ioExtension, image_addon_id** outList,
                             int32* outCount);

// The add-on's name (valid while the library is loaded), a one-line description,
// its category and version. Every out pointer may be nullptr.
status_t Image_GetAddonInfo(image_addon_id id, const char** addonName, const char** addonInfo,
                            const char** addonCategory, int32* addonVersion);

// Changes the accessor's picture in place. checkOnly: only tell whether it could.
status_t Image_Manipulate(image_addon_id id, BitmapAccessor* accessor, BMessage* ioExtension, bool checkOnly);
// Makes a new picture from source into dest (dest then holds a new bitmap).
status_t Image_Convert(image_addon_id id, BitmapAccessor* source, BitmapAccessor* dest, BMessage* ioExtension,
                       bool checkOnly);

status_t Image_MakeConfigurationView(image_addon_id id, BMessage* ioExtension, BView** outView);
status_t Image_GetConfigurationMessage(image_addon_id id, BMessage* ioExtension, BMessage* ioCapability);

// An accessor for bitmap (nullptr: an empty one to receive a conversion). section is
// reserved (nullptr). The accessor owns the bitmap until SetOwnsBitmap(false).
BitmapAccessor* Image_CreateBBitmapAccessor(BBitmap* bitmap, const BRect* section);

}  // extern "C"
