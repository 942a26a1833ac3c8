// The decode and fits hooks that most translators' definitions share: a decoder
// made of the request's streams and picture limit (and, for readers that turn and
// convert pictures, the reading settings), and a writer's size check against the
// picture limit.
#pragma once

#include "SharedSettings.h"
#include "TranslatorDefinition.h"

namespace translators {

// For decoders made as Decoder(source, destination, ioExtension, limits).
template <class Decoder>
status_t decode_within_limits(const TranslationRequest& request)
{
    Decoder decoder(request.source, request.destination, request.ioExtension, request.settings.Limits());
    return decoder.Decode();
}

// For decoders made as Decoder(source, destination, ioExtension, limits, reading settings).
template <class Decoder>
status_t decode_with_read_settings(const TranslationRequest& request)
{
    Decoder decoder(request.source, request.destination, request.ioExtension, request.settings.Limits(),
                    picture_read_settings(request.settings));
    return decoder.Decode();
}

// A writer's fits hook over a check of the picture against the picture limit.
template <status_t (*kFits)(uint32 width, uint32 height, const PictureLimits& limits)>
status_t fits_within_limits(uint32 width, uint32 height, const TranslatorSettings& settings)
{
    return kFits(width, height, settings.Limits());
}

}  // namespace translators
