/*
 * Has libimagequant choose at most 256 colours for a BGRA picture and then map its pixels to them.
 * The library gets the picture through a callback that converts one row at a time, so the caller's
 * pixels must stay in place until the remapping is done. Attributes, image and result each belong
 * to a unique_ptr, so an early return releases whatever has been made.
 */
#include "PaletteQuantizer.h"

#include <libimagequant.h>

#include <memory>

namespace translators {

namespace {

struct Picture {
    const uint8* bgra;
    uint32 width;
};

// libimagequant asks for its RGBA rows one by one; no second copy of the picture.
void fill_row(liq_color out[], int row, int width, void* data)
{
    const Picture* picture = (const Picture*)data;
    const uint8* in = picture->bgra + (size_t)row * picture->width * 4;
    for (int x = 0; x < width; x++, in += 4) {
        out[x].r = in[2];
        out[x].g = in[1];
        out[x].b = in[0];
        out[x].a = in[3];
    }
}

struct AttrDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct ImageDeleter {
    void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct ResultDeleter {
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

}  // namespace

status_t quantize_picture(const uint8* bgra, uint32 width, uint32 height, bool dither, rgb_color palette[256],
                          int* colorCount, uint8* indexes)
{
    std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr)
        return B_NO_MEMORY;
    liq_set_max_colors(attr.get(), 256);
    // The image keeps this address and may ask for rows again while remapping. Declared before the
    // image, the struct is destroyed after it.
    Picture picture = {bgra, width};
    std::unique_ptr<liq_image, ImageDeleter> image(
        liq_image_create_custom(attr.get(), fill_row, &picture, (int)width, (int)height, 0));
    if (!image)
        return B_NO_MEMORY;
    liq_result* quantized = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &quantized) != LIQ_OK || quantized == nullptr)
        return B_ERROR;
    std::unique_ptr<liq_result, ResultDeleter> result(quantized);
    liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f);
    if (liq_write_remapped_image(result.get(), image.get(), indexes, (size_t)width * height) != LIQ_OK)
        return B_ERROR;
    // Read after the remapping, which may still refine the palette; asked earlier, the colours
    // might not match the indexes.
    const liq_palette* colors = liq_get_palette(result.get());
    *colorCount = (int)(colors->count < 256 ? colors->count : 256);
    for (int i = 0; i < *colorCount; i++)
        palette[i] = make_color(colors->entries[i].r, colors->entries[i].g, colors->entries[i].b, colors->entries[i].a);
    return B_OK;
}

}  // namespace translators
