// JXLEncoder: writes a bitmap stream of any colour space as a JPEG XL file with
// libjxl: lossy at a quality (mapped to libjxl's distance as its cjxl tool maps
// it), or lossless (every pixel reads back exactly). Pictures with transparency keep
// an alpha channel. The colours are tagged sRGB.
//
// libjxl 0.7 takes a frame whole and holds many bytes a pixel of it while encoding
// (see encoding_bytes_per_pixel). A picture whose frame would not fit in the
// memory limit is written as tiles instead: layers of whole 256-pixel groups,
// each placed at its offset over the one before, which every decoder puts together
// into the one picture. Rows are then read a band of tiles at a time, so any
// picture a reader accepts can be written.
#pragma once

#include <vector>

#include "BitmapStreamReader.h"
#include "PictureLimits.h"

class BPositionIO;
struct JxlEncoderStruct;
struct JxlEncoderFrameSettingsStruct;

struct JXLEncoderSettings {
    int quality = 90;  // 0..100
    bool lossless = false;
    int effort = 7;  // 1..9
};

class JXLEncoder {
public:
    JXLEncoder(BPositionIO* source, BPositionIO* destination, const JXLEncoderSettings& settings,
               const translators::PictureLimits& limits);

    status_t Encode();

private:
    status_t ChooseTileSize();
    status_t SetUp(JxlEncoderStruct* encoder, JxlEncoderFrameSettingsStruct* frame);
    status_t ReadBand(uint32 rows);
    status_t AddTile(JxlEncoderStruct* encoder, JxlEncoderFrameSettingsStruct* frame, uint32 left, uint32 top,
                     uint32 rows, bool last);
    status_t WriteOutput(JxlEncoderStruct* encoder);

    translators::BitmapStreamReader fReader;
    BPositionIO* fDestination;
    JXLEncoderSettings fSettings;
    translators::PictureLimits fLimits;
    bool fHasAlpha;
    uint32 fTileWidth;  // the picture's own size when it goes as one frame
    uint32 fTileHeight;
    std::vector<uint8> fBand;  // rows of RGB or RGBA, a band of tiles high
    std::vector<uint8> fTile;
    std::vector<uint8> fBgraRow;
};

// libjxl's distance for a quality of 0..100, as cjxl works it out.
float jxl_distance_for_quality(int quality);

// What libjxl 0.7 holds a pixel while it encodes a frame with these settings.
uint64 encoding_bytes_per_pixel(const JXLEncoderSettings& settings, bool alpha);

// The effort libjxl is given for a frame of `pixels` pixels: the one asked for,
// but never above 7 for the smallest lossless frames, which make libjxl 0.7's
// lossless encoder at efforts 8 and 9 abort the whole process.
int jxl_safe_effort(const JXLEncoderSettings& settings, uint64 pixels);
