/*
 * Ties each add-on id to its ImageAddon in one constant table and answers lookups from it.
 * Position and id are separate keys: the index functions follow the table's order, which is also
 * the menu order, while FindImageAddon searches by id. The colour space tests at the end serve
 * add-ons as their accepts functions.
 */
#include "ImageAddon.h"

extern const ImageAddon kInvertAddon;
extern const ImageAddon kGreyscaleAddon;
extern const ImageAddon kFlipHorizontalAddon;
extern const ImageAddon kFlipVerticalAddon;
extern const ImageAddon kRotate180Addon;
extern const ImageAddon kBrightnessContrastAddon;
extern const ImageAddon kBlurAddon;
extern const ImageAddon kSharpenAddon;
extern const ImageAddon kRotate90ClockwiseAddon;
extern const ImageAddon kRotate90CounterClockwiseAddon;
extern const ImageAddon kHalfSizeAddon;
extern const ImageAddon kDoubleSizeAddon;
extern const ImageAddon kGreyscale8BitAddon;

namespace {

struct AddonEntry {
    image_addon_id id;
    const ImageAddon* addon;
};

// Ids stay with their add-on from release to release; menus list add-ons in this order.
const AddonEntry kAddons[] = {
    {1, &kInvertAddon},
    {2, &kGreyscaleAddon},
    {3, &kFlipHorizontalAddon},
    {4, &kFlipVerticalAddon},
    {5, &kRotate180Addon},
    {6, &kBrightnessContrastAddon},
    {7, &kBlurAddon},
    {8, &kSharpenAddon},
    {101, &kRotate90ClockwiseAddon},
    {102, &kRotate90CounterClockwiseAddon},
    {103, &kHalfSizeAddon},
    {104, &kDoubleSizeAddon},
    {105, &kGreyscale8BitAddon},
};

// Follows the table's length, so a new row needs no other change here.
const int32 kAddonCount = sizeof(kAddons) / sizeof(kAddons[0]);

}  // namespace

int32 CountImageAddons()
{
    return kAddonCount;
}

image_addon_id ImageAddonIdAt(int32 index)
{
    // Positions out of range give -1, an id no row carries.
    return index >= 0 && index < kAddonCount ? kAddons[index].id : -1;
}

const ImageAddon* ImageAddonAt(int32 index)
{
    return index >= 0 && index < kAddonCount ? kAddons[index].addon : nullptr;
}

const ImageAddon* FindImageAddon(image_addon_id id)
{
    // Ids are not positions (id 101 sits at index 8), so the table has to be searched.
    for (const AddonEntry& entry : kAddons) {
        if (entry.id == id)
            return entry.addon;
    }
    return nullptr;
}

bool IsTrueColorSpace(color_space space)
{
    return space == B_RGB32 || space == B_RGBA32;
}

bool IsPixelSpace(color_space space)
{
    return IsTrueColorSpace(space) || space == B_CMAP8 || space == B_GRAY8;
}

bool IsDirectSpace(color_space space)
{
    return IsTrueColorSpace(space) || space == B_GRAY8;
}

bool IsColorPixelSpace(color_space space)
{
    return IsTrueColorSpace(space) || space == B_CMAP8;
}
