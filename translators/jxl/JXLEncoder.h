// JXLEncoder: writes a bitmap stream of any colour space as a JPEG XL file with
// libjxl: lossy at a quality (mapped to libjxl's distance as its cjxl tool maps
// it), or lossless (every pixel reads back exactly). Pictures with transparency keep
// an alpha channel. The colours are tagged sRGB.
#pragma once

#include "BitmapStreamReader.h"
#include "PictureLimits.h"

class BPositionIO;

struct JXLEncoderSettings {
    int quality = 90;      // 0..100
    bool lossless = false;
    int effort = 7;        // 1..9
};

class JXLEncoder {
public:
    JXLEncoder(BPositionIO* source, BPositionIO* destination, const JXLEncoderSettings& settings,
               const translators::PictureLimits& limits);

    status_t Encode();

private:
    translators::BitmapStreamReader fReader;
    BPositionIO* fDestination;
    JXLEncoderSettings fSettings;
    translators::PictureLimits fLimits;
};

// libjxl's distance for a quality of 0..100, as cjxl works it out.
float jxl_distance_for_quality(int quality);
