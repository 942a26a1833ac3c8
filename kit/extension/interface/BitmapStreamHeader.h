// The 32-byte header that starts a bitmap stream (TranslatorBitmap, big-endian on
// the wire), read the same way by the kit's bitmap stream, the translators and the
// sandboxed decoder's receiver.
#pragma once

#include "TranslatorFormats.h"

namespace kit {

// Turns the stream's big-endian bytes into a host-order header. A colour space
// code the kit does not know reads as B_NO_COLOR_SPACE, so it is refused later.
void DecodeBitmapStreamHeader(const uint8 in[32], TranslatorBitmap* header);

// A side of 1 to 65535 whole pixels from low to high inclusive, or 0 when the
// edges do not make one.
uint32 BitmapStreamSide(float low, float high);

}  // namespace kit
