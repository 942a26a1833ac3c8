// WebPEncoder: writes a bitmap stream of any colour space as a still WebP file
// with libwebp, lossy at a quality or lossless (keeping the colours under
// transparent pixels too, so a lossless file reads back exactly).
#pragma once

#include <webp/encode.h>

#include "BitmapStreamReader.h"
#include "PictureLimits.h"

class BPositionIO;

class WebPEncoder {
public:
    WebPEncoder(BPositionIO* source, BPositionIO* destination, int quality, bool lossless,
                const translators::PictureLimits& limits);

    status_t Encode();

private:
    static int WriteData(const uint8_t* data, size_t size, const WebPPicture* picture);

    translators::BitmapStreamReader fReader;
    BPositionIO* fDestination;
    int fQuality;
    bool fLossless;
    translators::PictureLimits fLimits;
    status_t fWriteStatus;
};

// B_OK when WebP holds a width x height picture (sides up to 16383) and the
// encoder's copy of it fits in the limit.
status_t webp_picture_fits(uint32 width, uint32 height, const translators::PictureLimits& limits);
