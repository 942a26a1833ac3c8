// Double Size: a new picture twice as wide and high; each pixel becomes a 2 x 2 block.
#include <cstring>

#include "ImageAddon.h"
#include "PixelRows.h"

namespace {

// Pixel is an integer as wide as one pixel, so a whole pixel is copied in one store whatever its
// channels mean. Source row 3 fills rows 6 and 7 of dest.
template <class Pixel>
void DoubleRows(const PixelRows& source, const PixelRows& dest)
{
    const size_t destRowLength = (size_t)dest.Width() * sizeof(Pixel);
    const int32 width = source.Width();
    for (int32 y = 0; y < source.Height(); y++) {
        const Pixel* in = reinterpret_cast<const Pixel*>(source.Row(y));
        Pixel* out = reinterpret_cast<Pixel*>(dest.Row(2 * y));
        for (int32 x = 0; x < width; x++)
            out[2 * x] = out[2 * x + 1] = in[x];
        // The second row is a copy of the finished first one, without the row padding.
        memcpy(dest.Row(2 * y + 1), out, destRowLength);
    }
}

status_t DoubleSize(const PixelRows& source, const BMessage*, BBitmap** result)
{
    // Widened before doubling: twice a width of 2^30 would overflow int32, while as int64 it
    // reaches MakeResultBitmap's size check intact.
    status_t status = MakeResultBitmap(2 * (int64)source.Width(), 2 * (int64)source.Height(), source.Space(), result);
    if (status != B_OK)
        return status;
    PixelRows dest(*result);
    if (source.BytesPerPixel() == 4)
        DoubleRows<uint32>(source, dest);
    else
        DoubleRows<uint8>(source, dest);
    return B_OK;
}

}  // namespace

extern const ImageAddon kDoubleSizeAddon = {
    "Double Size", "Makes a copy of the picture twice as wide and twice as high.",
    "Size",        100,
    IsPixelSpace,  nullptr,
    DoubleSize,    nullptr,
};
