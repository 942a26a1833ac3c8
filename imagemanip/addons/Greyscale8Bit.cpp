// 8-bit Greyscale: a new B_GRAY8 picture holding the brightness of every pixel.
// Alpha is dropped.
#include "ColorMath.h"
#include "ImageAddon.h"
#include "PixelRows.h"

namespace {

// Source and destination advance differently, four bytes against one, so each row's start is
// fetched from its own picture. ConvertToGrey sends every space except B_CMAP8 here, so a space
// newly accepted by the add-on must also have 4-byte pixels in blue, green, red order.
void GreyFromWords(const PixelRows& source, const PixelRows& dest)
{
    const int32 width = source.Width();
    for (int32 y = 0; y < source.Height(); y++) {
        const uint8* pixel = source.Row(y);
        uint8* out = dest.Row(y);
        for (int32 x = 0; x < width; x++, pixel += 4)
            out[x] = LumaOf(pixel[2], pixel[1], pixel[0]);
    }
}

void GreyFromIndexes(const PixelRows& source, const PixelRows& dest)
{
    // The brightness of each palette colour is worked out once, leaving one lookup per pixel. Any
    // byte is a valid index into the 256 entries.
    uint8 grey[256];
    const rgb_color* palette = system_colors()->color_list;
    for (int32 index = 0; index < 256; index++)
        grey[index] = LumaOf(palette[index].red, palette[index].green, palette[index].blue);
    const int32 width = source.Width();
    for (int32 y = 0; y < source.Height(); y++) {
        const uint8* in = source.Row(y);
        uint8* out = dest.Row(y);
        for (int32 x = 0; x < width; x++)
            out[x] = grey[in[x]];
    }
}

status_t ConvertToGrey(const PixelRows& source, const BMessage*, BBitmap** result)
{
    status_t status = MakeResultBitmap(source.Width(), source.Height(), B_GRAY8, result);
    if (status != B_OK)
        return status;
    // dest gives access to the rows of the new bitmap, so it can only be set up once
    // MakeResultBitmap has succeeded.
    PixelRows dest(*result);
    if (source.Space() == B_CMAP8)
        GreyFromIndexes(source, dest);
    else
        GreyFromWords(source, dest);
    return B_OK;
}

}  // namespace

extern const ImageAddon kGreyscale8BitAddon = {
    "8-bit Greyscale", "Makes an 8-bit grey copy of the picture.",
    "Colour",          100,
    IsColorPixelSpace, nullptr,
    ConvertToGrey,     nullptr,
};
