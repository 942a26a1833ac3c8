// ImageAddon: what the library knows of one add-on, and the one table of them all.
//
// A manipulator changes its picture in place and announces each band of rows it
// finished (PixelRows::ForEachBand); a converter makes a new bitmap from its picture.
// Add-ons keep no state between calls: several windows run them at the same time.
#pragma once

#include "GraphicsDefs.h"
#include "ImageManip.h"

class BBitmap;
class BMessage;
class PixelRows;

struct ImageAddon {
    const char* name;  // the menu label; text that lives as long as the library
    const char* info;  // one line on what it does
    const char* category;
    int32 version;
    bool (*accepts)(color_space space);
    // Exactly one of these two is set. Both are given valid pixels of an accepted space.
    status_t (*manipulate)(PixelRows& pixels, const BMessage* ioExtension);
    status_t (*convert)(const PixelRows& source, const BMessage* ioExtension, BBitmap** result);
    // Adds the ioExtension fields the add-on reads, with their defaults; nullptr if none.
    status_t (*describeSettings)(BMessage* settings);

    bool IsManipulator() const { return manipulate != nullptr; }
    bool IsConverter() const { return convert != nullptr; }
};

// The table, in menu order: index 0 to CountImageAddons() - 1.
int32 CountImageAddons();
image_addon_id ImageAddonIdAt(int32 index);
const ImageAddon* ImageAddonAt(int32 index);
// nullptr for an id the library never gave out.
const ImageAddon* FindImageAddon(image_addon_id id);

// Accepted-space tests most add-ons use.
bool IsTrueColorSpace(color_space space);   // B_RGB32, B_RGBA32
bool IsPixelSpace(color_space space);       // B_RGB32, B_RGBA32, B_CMAP8, B_GRAY8
bool IsDirectSpace(color_space space);      // B_RGB32, B_RGBA32, B_GRAY8: bytes are values, not indexes
bool IsColorPixelSpace(color_space space);  // B_RGB32, B_RGBA32, B_CMAP8
