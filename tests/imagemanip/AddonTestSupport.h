// Shared by the add-on library's tests: the library loaded once through the
// program's bridge, and running an add-on by its name. Pictures of known pixels
// come from the support library (Bitmaps.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Bitmaps.h"
#include "ImageManip.h"

class BMessage;

using test::MakePicture;
using test::MakeRandomPicture;
using test::PixelAt;
using test::PixelsOf;

// The add-on of that name among those the library lists for an RGB32 picture; -1 if none.
image_addon_id AddonNamed(const std::string& name);
bool IsManipulator(image_addon_id id);

// Names of the add-ons the library lists for the picture (manipulators or converters).
std::vector<std::string> ListedNames(BBitmap* picture, bool manipulators);

// Runs the add-on the way the program does: a manipulator changes `picture` and it
// comes back; a converter's new bitmap comes back (nullptr when it made none).
std::unique_ptr<BBitmap> ApplyAddon(const std::string& name, std::unique_ptr<BBitmap> picture,
                                    BMessage* ioExtension = nullptr, status_t* status = nullptr);

// An accessor made and released as the program does (SetOwnsBitmap(false) first).
struct AccessorDeleter {
    void operator()(BitmapAccessor* accessor) const { delete accessor; }
};
typedef std::unique_ptr<BitmapAccessor, AccessorDeleter> AccessorPtr;
AccessorPtr MakeAccessor(BBitmap* bitmap);
