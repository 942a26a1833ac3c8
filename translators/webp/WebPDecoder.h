// WebPDecoder: reads a still WebP file (lossy or lossless, with or without alpha)
// into the bitmap stream with libwebp's incremental decoder. The file is fed in
// pieces as it is read; after each piece the rows that became complete go out in
// one write. libwebp decodes straight into this decoder's picture buffer, so the
// pixels are held once here and once in the bitmap.
#pragma once

#include <webp/decode.h>

#include <vector>

#include "BitmapStreamWriter.h"
#include "PictureLimits.h"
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
    status_t Feed(const uint8* data, size_t size, bool* done);
    status_t WriteNewRows();

    translators::SourceReader fReader;
    translators::BitmapStreamWriter fWriter;
    translators::PictureLimits fLimits;
    WebPBitstreamFeatures fFeatures;
    WebPDecBuffer fOutput;
    WebPIDecoder* fDecoder;
    std::vector<uint8> fStart;     // the bytes read to learn the features
    std::vector<uint8> fPicture;
    uint32 fRowsWritten;
};
