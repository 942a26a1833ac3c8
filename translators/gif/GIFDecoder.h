// GIFDecoder: reads the first picture of a GIF file into the bitmap stream with
// giflib's record-level calls, so nothing is allocated before the sizes are
// checked and no later frame is read at all.
//
// The picture covers the logical screen (or the frame, when that reaches beyond
// it); what the frame does not cover is transparent. Rows go out as they are
// decoded; the rows of an interlaced frame are repeated over the rows below them
// that later passes fill in, so each pass covers the whole frame.
#pragma once

#include <gif_lib.h>

#include <vector>

#include "BitmapStreamWriter.h"
#include "PictureLimits.h"
#include "SourceReader.h"

class BMessage;
class BPositionIO;

class GIFDecoder {
public:
    GIFDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
               const translators::PictureLimits& limits);
    ~GIFDecoder();

    status_t Decode();

private:
    status_t FindFirstFrame();
    void ReadGraphicsControl(const GifByteType* block);
    void SetUpPalette();
    status_t WriteClearRows(uint32 first, uint32 count);
    status_t DecodeLine();
    status_t DecodePlainFrame();
    status_t DecodeInterlacedFrame();

    static int ReadData(GifFileType* gif, GifByteType* buffer, int length);

    translators::SourceReader fReader;
    translators::BitmapStreamWriter fWriter;
    translators::PictureLimits fLimits;
    GifFileType* fGif;
    int fTransparentIndex;
    rgb_color fPalette[256];
    uint32 fPixels[256];  // the palette as BGRA pixels, one store a pixel
    uint32 fFrameLeft;
    uint32 fFrameTop;
    uint32 fFrameWidth;
    uint32 fFrameHeight;
    std::vector<uint8> fLine;  // frame indexes
    std::vector<uint8> fRow;   // one canvas row, BGRA
    std::vector<uint8> fBand;  // a canvas row repeated
};
