// HEIFEncoder: writes a bitmap stream of any colour space as a HEIC file (HEVC,
// through libheif and x265): lossy at a quality, or lossless (4:4:4 RGB kept as
// green, blue and red planes, so every pixel reads back exactly). Pictures with
// transparency keep it in an alpha picture. The colours are tagged sRGB.
#pragma once

#include <libheif/heif.h>

#include "BitmapStreamReader.h"
#include "PictureLimits.h"

class BPositionIO;

struct HEIFEncoderSettings {
    int quality = 80;  // 0..100
    bool lossless = false;
};

class HEIFEncoder {
public:
    HEIFEncoder(BPositionIO* source, BPositionIO* destination, const HEIFEncoderSettings& settings,
                const translators::PictureLimits& limits);

    status_t Encode();

private:
    static heif_error Write(heif_context* context, const void* data, size_t size, void* userdata);
    status_t ReadPicture(heif_image* image, bool hasAlpha);
    status_t Compress(heif_context* context, heif_image* image);

    translators::BitmapStreamReader fReader;
    BPositionIO* fDestination;
    HEIFEncoderSettings fSettings;
    translators::PictureLimits fLimits;
    status_t fWriteStatus;
};

// B_OK when the encoder's copies of a width x height picture (RGB(A) and libheif's
// YCbCr planes) fit in the limit.
status_t heif_picture_fits(uint32 width, uint32 height, const translators::PictureLimits& limits);
