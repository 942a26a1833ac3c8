// PNMDecoder: reads Netpbm files (PBM, PGM, PPM in ASCII or binary, and PAM) into
// the bitmap stream row by row. Samples of any maxval up to 65535 are scaled to 8
// bits; PAM files with an alpha sample keep it.
#pragma once

#include <vector>

#include "BitmapStreamWriter.h"
#include "PNMHeader.h"
#include "PictureLimits.h"
#include "SourceReader.h"

class BMessage;
class BPositionIO;

class PNMDecoder {
public:
    PNMDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
               const translators::PictureLimits& limits);

    status_t Decode();

private:
    status_t ReadBinaryRow();
    status_t ReadASCIIRow();
    void PutPixel(uint32 x, const uint32* samples);

    translators::SourceReader fReader;
    translators::BitmapStreamWriter fWriter;
    translators::PictureLimits fLimits;
    PNMHeader fHeader;
    std::vector<uint8> fRaw;
    std::vector<uint8> fRow;
};
