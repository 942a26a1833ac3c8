// The bitmap stream's 32-byte header: making one for a decoded picture, and
// turning the big-endian bytes of a stream into a checked header and back.
#pragma once

#include "TranslatorFormats.h"

namespace translators {

constexpr size_t kBitmapHeaderSize = sizeof(TranslatorBitmap);

// A header for a width x height picture in `space`, rows padded to 4 bytes as a
// bitmap pads them, bounds from (0, 0).
TranslatorBitmap make_bitmap_header(uint32 width, uint32 height, color_space space);

void encode_bitmap_header(const TranslatorBitmap& header, uint8 out[kBitmapHeaderSize]);
void decode_bitmap_header(const uint8 in[kBitmapHeaderSize], TranslatorBitmap* header);

// B_OK when a header read from a stream describes pixels that can be read: the
// magic, bounds of whole pixels (sides 1 to 65535), a colour space the kit knows,
// rows long enough for their pixels and dataSize = rows x rowBytes. Gives the sides.
status_t check_bitmap_header(const TranslatorBitmap& header, uint32* width, uint32* height);

// Bytes a row of width pixels needs without padding (GRAY1 rounds up to whole bytes).
uint64 unpadded_row_bytes(color_space space, uint64 width);

}  // namespace translators
