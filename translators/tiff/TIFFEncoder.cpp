/*
 * Turns a bitmap stream into one TIFF picture, row by row. Encode reads the header, picks a Kind
 * from the colour space, and only then opens the TIFF. The Kind decides both the tags SetFields
 * writes and the layout NextRow fills in, so the two must agree on samples per pixel. fRaw and
 * fBGRA are scratch rows shared by these steps, and Encode sizes each before its first use. Stream
 * failures are reported ahead of libtiff's own.
 */
#include "TIFFEncoder.h"

#include <cstring>

#include "DataIO.h"
#include "PictureLimits.h"
#include "RowConversion.h"

using namespace translators;

bool is_offered_tiff_compression(int32 compression)
{
    return compression == COMPRESSION_NONE || compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE
           || compression == COMPRESSION_PACKBITS;
}

TIFFEncoder::TIFFEncoder(BPositionIO* source, BPositionIO* destination, uint16 compression, const char* comment)
    : fReader(source),
      fStream(destination),
      fCompression(compression),
      fComment(comment),
      fKind(Kind::kRGB),
      fTIFF(nullptr)
{
}

TIFFEncoder::~TIFFEncoder()
{
    // Still set only when Encode left early after opening. TIFFClose may write through fStream,
    // which is alive here because members are destroyed after this body.
    if (fTIFF != nullptr)
        TIFFClose(fTIFF);
}

void TIFFEncoder::SetFields()
{
    TIFFSetField(fTIFF, TIFFTAG_IMAGEWIDTH, fReader.Width());
    TIFFSetField(fTIFF, TIFFTAG_IMAGELENGTH, fReader.Height());
    TIFFSetField(fTIFF, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(fTIFF, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Must come before the predictor below: libtiff knows that tag only once a codec that has it
    // is chosen.
    TIFFSetField(fTIFF, TIFFTAG_COMPRESSION, fCompression);
    TIFFSetField(fTIFF, TIFFTAG_BITSPERSAMPLE, fKind == Kind::kGray1 ? 1 : 8);
    switch (fKind) {
        case Kind::kRGB:
            TIFFSetField(fTIFF, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(fTIFF, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            break;
        case Kind::kRGBA: {
            uint16 extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(fTIFF, TIFFTAG_SAMPLESPERPIXEL, 4);
            TIFFSetField(fTIFF, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(fTIFF, TIFFTAG_EXTRASAMPLES, 1, &extra);
            break;
        }
        case Kind::kPalette: {
            uint16 red[256], green[256], blue[256];
            const color_map* map = system_colors();
            for (int i = 0; i < 256; i++) {
                // Colour map entries are 16 bits wide. Multiplying by 257 repeats the byte in both
                // halves, so 0 stays 0, 128 becomes 32896 and 255 becomes the full 65535.
                red[i] = (uint16)(map->color_list[i].red * 257);
                green[i] = (uint16)(map->color_list[i].green * 257);
                blue[i] = (uint16)(map->color_list[i].blue * 257);
            }
            TIFFSetField(fTIFF, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(fTIFF, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
            TIFFSetField(fTIFF, TIFFTAG_COLORMAP, red, green, blue);
            break;
        }
        case Kind::kGray8:
            TIFFSetField(fTIFF, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(fTIFF, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            break;
        case Kind::kGray1:
            // The bitmap's 1 is black, as it is for a "min is white" picture.
            TIFFSetField(fTIFF, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(fTIFF, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            break;
    }
    // The predictor stores differences between neighbouring samples, which are small for smooth
    // colours or greys. Palette indexes have no such order, and 1-bit samples are too narrow for
    // it.
    if ((fCompression == COMPRESSION_LZW || fCompression == COMPRESSION_ADOBE_DEFLATE)
        && (fKind == Kind::kRGB || fKind == Kind::kRGBA || fKind == Kind::kGray8))
        TIFFSetField(fTIFF, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // Passing 0 lets libtiff choose from the length of a scanline, so width, bits and samples per
    // pixel must be set by now.
    TIFFSetField(fTIFF, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(fTIFF, 0));
    TIFFSetField(fTIFF, TIFFTAG_SOFTWARE, "Vistrel");
    if (fComment != nullptr)
        TIFFSetField(fTIFF, TIFFTAG_IMAGEDESCRIPTION, fComment);
}

status_t TIFFEncoder::NextRow(uint8* row)
{
    uint32 width = fReader.Width();
    if (fKind == Kind::kPalette || fKind == Kind::kGray8 || fKind == Kind::kGray1) {
        status_t status = fReader.ReadRow(fRaw.data());
        // Copies just the bytes that hold pixels, leaving out any padding of the source row. A
        // 1-bit row of 10 pixels takes (10 + 7) / 8 = 2 bytes.
        if (status == B_OK)
            memcpy(row, fRaw.data(), fKind == Kind::kGray1 ? (width + 7) / 8 : width);
        return status;
    }
    status_t status = fReader.ReadRowBGRA(fBGRA.data());
    if (status != B_OK)
        return status;
    // The flag keeps alpha as a fourth byte, matching the 4 samples declared for kRGBA; kRGB rows
    // get 3.
    bgra_to_rgb(fBGRA.data(), width, fKind == Kind::kRGBA, row);
    return B_OK;
}

// A palette file has no transparency: a picture that uses a transparent palette
// entry is written with alpha instead.
status_t TIFFEncoder::UsesTransparentIndex(bool* uses)
{
    const color_map* map = system_colors();
    *uses = false;
    // Both loops stop at the first pixel whose palette entry is not fully opaque, so only opaque
    // pictures are read to the end.
    for (uint32 y = 0; y < fReader.Height() && !*uses; y++) {
        status_t status = fReader.ReadRow(fRaw.data());
        if (status != B_OK)
            return status;
        for (uint32 x = 0; x < fReader.Width() && !*uses; x++)
            *uses = map->color_list[fRaw[x]].alpha != 255;
    }
    // The scan consumed rows; without going back, NextRow would start below the top of the
    // picture.
    fReader.SeekRow(0);
    return B_OK;
}

status_t TIFFEncoder::Encode()
{
    status_t status = fReader.ReadHeader();
    if (status != B_OK)
        return status;
    // Has to precede UsesTransparentIndex, which reads whole source rows into this buffer.
    fRaw.resize(fReader.RowBytes());
    bool transparentIndex = false;
    if (fReader.Space() == B_CMAP8) {
        status = UsesTransparentIndex(&transparentIndex);
        if (status != B_OK)
            return status;
    }
    switch (fReader.Space()) {
        case B_CMAP8:
            fKind = transparentIndex ? Kind::kRGBA : Kind::kPalette;
            break;
        case B_GRAY8:
            fKind = Kind::kGray8;
            break;
        case B_GRAY1:
            fKind = Kind::kGray1;
            break;
        default:
            fKind = fReader.MayHaveAlpha() ? Kind::kRGBA : Kind::kRGB;
            break;
    }
    fBGRA.resize((size_t)fReader.Width() * 4);
    // Four bytes a pixel fits the widest kind, kRGBA; the others use only the front of the row.
    std::vector<uint8> row((size_t)fReader.Width() * 4);

    fTIFF = fStream.Open("w", kLargestPictureBytes);
    if (fTIFF == nullptr)
        return fStream.StreamStatus() != B_OK ? fStream.StreamStatus() : (status_t)B_ERROR;
    SetFields();
    for (uint32 y = 0; y < fReader.Height(); y++) {
        status = NextRow(row.data());
        if (status != B_OK)
            return status;
        if (TIFFWriteScanline(fTIFF, row.data(), y, 0) < 0)
            return fStream.StreamStatus() != B_OK ? fStream.StreamStatus() : (status_t)B_ERROR;
    }
    // TIFFClose returns no result, so the flush is where a failure to write the remaining data
    // shows. Closing can write too, hence the stream's status is looked at after it.
    bool flushed = TIFFFlush(fTIFF) == 1;
    TIFFClose(fTIFF);
    // Keeps the destructor from closing the same handle twice.
    fTIFF = nullptr;
    if (fStream.StreamStatus() != B_OK)
        return fStream.StreamStatus();
    return flushed ? (status_t)B_OK : (status_t)B_ERROR;
}
