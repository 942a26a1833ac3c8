// WebPFrames: the frames of an animated WebP file, composited by libwebp's
// animation decoder (which applies each frame's blending and disposal) into
// unpremultiplied BGRA. The file's bytes stay with the decoder while it lives.
#pragma once

#include <webp/demux.h>

#include <memory>
#include <vector>

#include "FrameDelivery.h"

class BPositionIO;

// Whether the WebP file at the source's position is animated (its VP8X chunk says
// so); the position does not move.
bool is_animated_webp(BPositionIO* source);

class WebPFrames : public translators::FrameCompositor {
public:
    ~WebPFrames() override;

    static std::unique_ptr<translators::FrameCompositor> Make();

    status_t Start(BPositionIO* source, const translators::PictureLimits& limits) override;
    status_t ComposeNext() override;

private:
    status_t ReadFacts();

    std::vector<uint8> fBytes;
    WebPAnimDecoder* fDecoder = nullptr;
};
