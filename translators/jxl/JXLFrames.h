// JXLFrames: the frames of a JPEG XL animation, coalesced by libjxl (each frame as
// it shows, blended over those before), turned upright and in sRGB as the first
// picture is read. The durations come from a first pass over the frame headers,
// which decodes no pixels.
#pragma once

#include <jxl/decode.h>

#include <memory>
#include <vector>

#include "ColorProfile.h"
#include "FrameDelivery.h"

class JXLFrames : public translators::FrameCompositor {
public:
    ~JXLFrames() override;

    static std::unique_ptr<translators::FrameCompositor> Make();

    status_t Start(BPositionIO* source, const translators::PictureLimits& limits) override;
    status_t ComposeNext() override;

private:
    status_t ReadFacts();
    void ReadProfile();

    std::vector<uint8> fBytes;
    JxlDecoder* fDecoder = nullptr;
    JxlBasicInfo fInfo;
    std::unique_ptr<translators::ColorProfile> fProfile;
};
