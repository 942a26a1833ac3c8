// The byte patterns a translator's data begins with, as its definition declares
// them, and the bitmap stream format every translator gives. The roster learns the
// signatures from the add-on (see TranslatorAddOn.h) without running its identify,
// so identify itself refuses data that matches none of them.
#pragma once

#include <cstddef>

#include "CountedArray.h"
#include "TranslatorAddOn.h"
#include "TranslatorFormats.h"

class BPositionIO;

namespace translators {

// `bytes` (a string literal, without its closing zero) at `offset`; a signature
// ends within the first 64 bytes.
template <size_t N>
constexpr translator_signature signature_at(int32 offset, const char (&bytes)[N])
{
    return {offset, int32(N - 1), bytes};
}

// What a bitmap stream begins with: its magic, big-endian.
constexpr translator_signature kBitmapStreamSignature = signature_at(0, "bits");

// Whether the data at source's position begins with one of the signatures.
bool begins_with_signature(BPositionIO* source, const CountedArray<translator_signature>& signatures);

// The bitmap stream format as a translator lists it: "Be Bitmap Format (format)".
constexpr translation_format bits_format(const char* format, float quality, float capability)
{
    translation_format bits{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, quality, capability, {}, {}};
    const char* mime = B_TRANSLATOR_BITMAP_MIME_TYPE;
    for (size_t i = 0; mime[i] != '\0' && i + 1 < sizeof(bits.MIME); i++)
        bits.MIME[i] = mime[i];
    const char* parts[] = {B_TRANSLATOR_BITMAP_NAME " (", format, ")"};
    size_t length = 0;
    for (const char* part : parts) {
        for (size_t i = 0; part[i] != '\0' && length + 1 < sizeof(bits.name); i++)
            bits.name[length++] = part[i];
    }
    return bits;
}

}  // namespace translators
