// AVIFFrames: the images of an AVIF image sequence, one after another, as libavif
// decodes them (every image of a sequence is whole: nothing to composite), in sRGB
// as the first picture is read.
#pragma once

#include <avif/avif.h>

#include <memory>
#include <vector>

#include "ColorProfile.h"
#include "FrameDelivery.h"

class AVIFFrames : public translators::FrameCompositor {
public:
    ~AVIFFrames() override;

    static std::unique_ptr<translators::FrameCompositor> Make();

    status_t Start(BPositionIO* source, const translators::PictureLimits& limits) override;
    status_t ComposeNext() override;

private:
    std::vector<uint8> fBytes;
    avifDecoder* fDecoder = nullptr;
    std::unique_ptr<translators::ColorProfile> fProfile;
};
