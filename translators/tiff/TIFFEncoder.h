// TIFFEncoder: writes a bitmap stream of any colour space as a TIFF file with
// libtiff: RGB, RGB with unassociated alpha, a palette (B_CMAP8, the system
// palette), 8-bit grey (B_GRAY8) or 1-bit bilevel (B_GRAY1), 8 bits a sample,
// compressed as the settings say. A comment becomes the image description.
#pragma once

#include <tiffio.h>

#include <vector>

#include "BitmapStreamReader.h"
#include "TIFFStream.h"

class BPositionIO;

class TIFFEncoder {
public:
    TIFFEncoder(BPositionIO* source, BPositionIO* destination, uint16 compression, const char* comment);
    ~TIFFEncoder();

    status_t Encode();

private:
    enum class Kind { kRGB, kRGBA, kPalette, kGray8, kGray1 };

    status_t UsesTransparentIndex(bool* uses);
    void SetFields();
    status_t NextRow(uint8* row);

    translators::BitmapStreamReader fReader;
    TIFFStream fStream;
    uint16 fCompression;
    const char* fComment;
    Kind fKind;
    TIFF* fTIFF;
    std::vector<uint8> fRaw;
    std::vector<uint8> fBGRA;
};

// Whether libtiff's compression code is one the writer offers.
bool is_offered_tiff_compression(int32 compression);
