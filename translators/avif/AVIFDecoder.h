// AVIFDecoder: reads the primary picture of an AVIF file (the first frame of a
// sequence) into the bitmap stream with libavif.
//
// The file is read through libavif's own I/O hooks from the source stream, so only
// the parts libavif asks for are read. Once the AV1 data is decoded, its YUV rows
// become BGRA a band at a time (each band converted with a few rows of its
// neighbours around it, so chroma upsampling sees what it would over the whole
// picture) and go out as they are converted; no second full-size picture is made.
// 8 to 12 bits, 4:0:0 to 4:4:4, alpha (premultiplied or not) are read. The colours
// are converted to sRGB from the file's ICC profile or colour code points, and the
// picture is turned as its rotation and mirroring say, when the settings ask.
#pragma once

#include <avif/avif.h>

#include <memory>
#include <vector>

#include "BitmapStreamWriter.h"
#include "ColorProfile.h"
#include "PictureLimits.h"
#include "PictureOrientation.h"
#include "SharedSettings.h"
#include "SourceReader.h"

class BMessage;
class BPositionIO;

class AVIFDecoder {
public:
    AVIFDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                const translators::PictureLimits& limits, const translators::PictureReadSettings& settings);
    ~AVIFDecoder();

    status_t Decode();

private:
    static avifResult Read(avifIO* io, uint32_t readFlags, uint64_t offset, size_t size, avifROData* out);
    static void DestroyIO(avifIO* io);

    status_t Parse();
    status_t CheckMemory() const;
    int Orientation() const;
    void MakeColorProfile();
    status_t WriteBand(uint32 top, uint32 rows);

    translators::SourceReader fReader;
    translators::BitmapStreamWriter fWriter;
    std::unique_ptr<translators::OrientedRowWriter> fOriented;
    translators::PictureLimits fLimits;
    translators::PictureReadSettings fSettings;
    avifDecoder* fDecoder;
    avifIO fIO;
    uint64 fLength;
    std::vector<uint8> fReadBuffer;  // what the last Read handed to libavif
    std::vector<uint8> fBand;
    std::unique_ptr<translators::ColorProfile> fProfile;
};
