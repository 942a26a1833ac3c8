// AVIFEncoder: writes a bitmap stream of any colour space as an AVIF file with
// libavif: lossy at a quality (4:2:0, BT.601 matrix), or lossless (4:4:4 with the
// identity matrix, so every pixel reads back exactly). Pictures with transparency
// keep it in an alpha plane. The colours are tagged sRGB.
#pragma once

#include "BitmapStreamReader.h"
#include "PictureLimits.h"

class BPositionIO;

struct AVIFEncoderSettings {
    int quality = 80;  // 0..100
    bool lossless = false;
    int speed = 6;  // 0..10
};

class AVIFEncoder {
public:
    AVIFEncoder(BPositionIO* source, BPositionIO* destination, const AVIFEncoderSettings& settings,
                const translators::PictureLimits& limits);

    status_t Encode();

private:
    translators::BitmapStreamReader fReader;
    BPositionIO* fDestination;
    AVIFEncoderSettings fSettings;
    translators::PictureLimits fLimits;
};

// B_OK when the encoder's two copies of a width x height picture (BGRA and YUV
// planes) fit in the limit.
status_t avif_picture_fits(uint32 width, uint32 height, const translators::PictureLimits& limits);
