// WebPDecoder: reads a still WebP file (lossy or lossless, with or without alpha)
// into the bitmap stream with libwebp's incremental decoder. The file is fed in
// pieces as it is read; after each piece the rows that became complete go out in
// one write.
//
// libwebp decodes straight into an output buffer of the whole picture's size,
// which is a RowRing here: it holds only the last few megabytes of rows, which have
// always gone out before they are overwritten. Should one piece of a very
// compressible file bring more rows than the ring holds, the decoding starts over
// with a real buffer of the whole picture, and goes on from the first row not yet
// written.
//
// When asked, the EXIF chunk's orientation turns the picture upright and the ICCP
// chunk's profile converts its colours to sRGB, each row as it goes out.
#pragma once

#include <webp/decode.h>

#include <memory>
#include <vector>

#include "BitmapStreamWriter.h"
#include "ColorProfile.h"
#include "PictureLimits.h"
#include "PictureOrientation.h"
#include "RowRing.h"
#include "SharedSettings.h"
#include "SourceReader.h"

class BMessage;
class BPositionIO;

class WebPDecoder {
public:
    WebPDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                const translators::PictureLimits& limits, const translators::PictureReadSettings& settings);
    ~WebPDecoder();

    status_t Decode();

private:
    ssize_t ReadMore();
    status_t ReadFeatures();
    void ReadColorAndOrientation();
    status_t StartDecoder(bool inRing);
    status_t FeedFile();
    status_t Update(bool* done);
    status_t WriteNewRows();

    translators::SourceReader fReader;
    translators::BitmapStreamWriter fWriter;
    translators::OrientedRowWriter fOriented;
    translators::PictureLimits fLimits;
    translators::PictureReadSettings fSettings;
    std::unique_ptr<translators::ColorProfile> fProfile;  // from the ICCP chunk, to sRGB
    WebPBitstreamFeatures fFeatures;
    WebPDecBuffer fOutput;
    WebPIDecoder* fDecoder;
    std::vector<uint8> fData;  // the file as far as it was read
    RowRing fRing;
    std::vector<uint8> fPicture;  // the whole picture, when the ring did not do
    bool fInRing;
    uint32 fRowsWritten;
};
