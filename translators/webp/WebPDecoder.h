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
#pragma once

#include <webp/decode.h>

#include <vector>

#include "BitmapStreamWriter.h"
#include "PictureLimits.h"
#include "RowRing.h"
#include "SourceReader.h"

class BMessage;
class BPositionIO;

class WebPDecoder {
public:
    WebPDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                const translators::PictureLimits& limits);
    ~WebPDecoder();

    status_t Decode();

private:
    status_t ReadFeatures();
    status_t StartDecoder(bool inRing);
    status_t FeedFile();
    status_t Feed(const uint8* data, size_t size, bool* done);
    status_t WriteNewRows();

    translators::SourceReader fReader;
    translators::BitmapStreamWriter fWriter;
    translators::PictureLimits fLimits;
    WebPBitstreamFeatures fFeatures;
    WebPDecBuffer fOutput;
    WebPIDecoder* fDecoder;
    std::vector<uint8> fStart;     // the bytes read to learn the features
    RowRing fRing;
    std::vector<uint8> fPicture;   // the whole picture, when the ring did not do
    bool fInRing;
    uint32 fRowsWritten;
};
