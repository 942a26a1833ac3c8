// TIFFDecoder: reads the first picture of a TIFF file into the bitmap stream with
// libtiff.
//
// Grey (1 to 16 bits), palette (1 to 8 bits) and RGB (8 or 16 bits) pictures with
// interleaved samples, unassociated or associated alpha, in strips or tiles, are
// read natively: strips row by row, tiles a row of tiles at a time. JPEG-compressed
// YCbCr is read as RGB through libjpeg. Everything else libtiff can show (other
// photometrics, separate planes, odd depths) goes through its RGBA reader, in bands
// a strip or a row of tiles high. Every strip, tile and band size is checked
// against the limits, and libtiff's own allocations are capped there too. When
// asked, the orientation tag turns the picture upright (every orientation, on every
// path) and the ICC profile tag converts its colours to sRGB.
#pragma once

#include <tiffio.h>

#include <memory>
#include <vector>

#include "BitmapStreamWriter.h"
#include "ColorProfile.h"
#include "PictureLimits.h"
#include "PictureOrientation.h"
#include "SharedSettings.h"
#include "TIFFStream.h"

class BMessage;
class BPositionIO;

class TIFFDecoder {
public:
    TIFFDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                const translators::PictureLimits& limits, const translators::PictureReadSettings& settings);
    ~TIFFDecoder();

    status_t Decode();

private:
    status_t ReadFields();
    void ReadColorAndOrientation();
    status_t WriteRows(uint32 top, uint32 rows, uint8* pixels);
    status_t Finish(status_t status);
    bool ReadsNatively() const;
    status_t DecodeScanlines();
    status_t DecodeTiles();
    status_t DecodeRGBA();
    void SetUpPalette();
    void ConvertRow(const uint8* raw, uint8* bgra) const;
    bool ConvertRow8(const uint8* raw, uint8* bgra) const;
    uint32 Sample(const uint8* raw, uint32 index) const;
    uint64 RawRowBytes() const;

    TIFFStream fStream;
    translators::BitmapStreamWriter fWriter;
    translators::OrientedRowWriter fOriented;
    translators::PictureLimits fLimits;
    translators::PictureReadSettings fSettings;
    std::unique_ptr<translators::ColorProfile> fProfile;  // from the ICC profile tag, to sRGB
    TIFF* fTIFF;
    uint32 fWidth;
    uint32 fHeight;
    uint16 fBitsPerSample;
    uint16 fSamplesPerPixel;
    uint16 fPhotometric;
    uint16 fPlanar;
    uint16 fSampleFormat;
    uint16 fCompression;
    int fAlphaSample;  // index of the alpha sample, -1 without
    bool fAssociatedAlpha;
    uint8 fPalette[256][3];
};
