// PNGDecoder: reads a PNG file into the bitmap stream with libpng's progressive
// reader, which takes the file in pieces as they are read and hands out each row
// as soon as the data for it has arrived, so a file that ends early still gives
// every row it holds.
//
// Every colour type and bit depth becomes BGRA (16-bit samples are scaled to 8
// bits, palette and tRNS transparency expand to alpha), or system palette indexes
// when B_CMAP8 is asked for. Plain files are written row by row; Adam7 files pass
// by pass over the whole picture, in bands of rows, each pixel of a pass standing
// in for those right of and below it until a later pass brings them. The passes
// combine in the destination's own rows, read back before each is written again,
// so an interlaced picture takes no more memory than a plain one; a destination
// that cannot give its rows back gets them from a copy of the picture that the
// decoder keeps, counted against the limit with the bitmap. When asked, the colours
// are converted to sRGB from the iCCP profile, or from cHRM and gAMA, on their way
// out; an sRGB chunk, or gAMA 1/2.2 with sRGB's primaries, needs nothing.
#pragma once

#include <png.h>

#include <memory>
#include <vector>

#include "BitmapStreamWriter.h"
#include "ColorProfile.h"
#include "PictureLimits.h"
#include "SourceReader.h"

class BMessage;
class BPositionIO;

// The conversion to sRGB that a PNG's colour chunks call for (iCCP, or cHRM and
// gAMA), once libpng has read them; nullptr when the colours are sRGB already.
std::unique_ptr<translators::ColorProfile> png_color_profile(png_structp png, png_infop info);

class PNGDecoder {
public:
    PNGDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
               const translators::PictureLimits& limits, bool convertProfiles = false);
    ~PNGDecoder();

    status_t Decode();

private:
    status_t Feed(uint8* data, size_t size);
    status_t StartPicture();
    void SetUpTransforms();
    void ReadColorProfile();
    const uint8* ConvertedRows(const uint8* rows, uint32 count);
    void TakeRow(png_bytep row, png_uint_32 rowNumber, int pass);
    status_t PrepareCombining();
    uint8* CombinedRow(uint32 rowNumber);
    static bool PassKeepsPixels(const uint8* row, int pass);
    void CombinePassRow(const uint8* row, int pass, uint8* combined);
    status_t FlushBand();
    void Stop(status_t status);

    static void InfoReady(png_structp png, png_infop info);
    static void RowReady(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass);
    static void EndReached(png_structp png, png_infop info);
    static void Error(png_structp png, png_const_charp message);
    static void Warning(png_structp png, png_const_charp message);

    translators::SourceReader fReader;
    translators::BitmapStreamWriter fWriter;
    translators::PictureLimits fLimits;
    png_structp fPng;
    png_infop fInfo;
    translators::RowLayout fLayout;
    int fPasses;
    size_t fRowBytes;
    status_t fStatus;  // why a callback stopped the decoding
    bool fEnded;
    // Interlaced files: the band of delivered rows being combined, or the whole
    // delivered picture when the destination cannot give its rows back.
    std::vector<uint8> fBand;
    std::vector<uint8> fPicture;
    std::vector<uint8> fPassPixels;     // the pixels of one pass's row, as decoded
    std::vector<uint8> fPassDelivered;  // the same, as delivered
    int fBandPass;
    uint32 fBandStart;
    uint32 fBandEnd;  // one past the last row of the band; fBandStart when empty
    bool fCombineInDestination;
    bool fConvertProfiles;
    std::unique_ptr<translators::ColorProfile> fProfile;  // from iCCP, or cHRM and gAMA, to sRGB
    std::vector<uint8> fConverted;
};
