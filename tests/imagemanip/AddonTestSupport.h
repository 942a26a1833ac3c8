// Shared by the add-on library's tests: the library loaded once through the
// program's bridge, pictures of known pixels, and running an add-on by its name.
//
// Pixels are written and read as 0xAARRGGBB for 4-byte spaces and as the byte
// itself for B_CMAP8 and B_GRAY8.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "ImageManip.h"

class BMessage;

std::unique_ptr<BBitmap> MakePicture(int32 width, int32 height, color_space space,
                                     const std::vector<uint32>& pixels);
std::unique_ptr<BBitmap> MakeRandomPicture(int32 width, int32 height, color_space space, uint32 seed);
std::vector<uint32> PixelsOf(const BBitmap* bitmap);
uint32 PixelAt(const BBitmap* bitmap, int32 x, int32 y);

// The add-on of that name among those the library lists for an RGB32 picture; -1 if none.
image_addon_id AddonNamed(const std::string& name);
bool IsManipulator(image_addon_id id);

// Names of the add-ons the library lists for the picture (manipulators or converters).
std::vector<std::string> ListedNames(BBitmap* picture, bool manipulators);

// Runs the add-on the way the program does: a manipulator changes `picture` and it
// comes back; a converter's new bitmap comes back (NULL when it made none).
std::unique_ptr<BBitmap> ApplyAddon(const std::string& name, std::unique_ptr<BBitmap> picture,
                                    BMessage* ioExtension = NULL, status_t* status = NULL);

// An accessor made and released as the program does (SetOwnsBitmap(false) first).
struct AccessorDeleter {
    void operator()(BitmapAccessor* accessor) const { delete accessor; }
};
typedef std::unique_ptr<BitmapAccessor, AccessorDeleter> AccessorPtr;
AccessorPtr MakeAccessor(BBitmap* bitmap);
