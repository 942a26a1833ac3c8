// Making a palette of at most 256 colours for a true-colour picture, with
// libimagequant, and mapping the picture's pixels to it.
#pragma once

#include <vector>

#include "GraphicsDefs.h"

namespace translators {

// bgra holds width x height pixels. On B_OK, palette holds colorCount colours (with
// their alpha) and indexes one palette index a pixel, dithered when asked.
status_t quantize_picture(const uint8* bgra, uint32 width, uint32 height, bool dither, rgb_color palette[256],
                          int* colorCount, uint8* indexes);

}  // namespace translators
