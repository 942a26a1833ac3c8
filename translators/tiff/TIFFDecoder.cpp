/*
 * Decodes the first picture of a TIFF file to BGRA rows and sends them through colour conversion
 * and orientation to the bitmap stream. Decode opens the file, reads its tags and then picks one
 * of three paths: scanlines, tiles, or libtiff's own RGBA conversion for layouts the other two
 * can't handle. The paths share WriteRows for output, and each must have fOriented prepared before
 * it calls Begin. Finish closes the output whatever path was taken.
 */
#include "TIFFDecoder.h"

#include <cstring>
#include <utility>

#include "DataIO.h"
#include "RowConversion.h"

using namespace translators;

// An fAlphaSample of -1 means no alpha; otherwise it is the index of the alpha sample within a
// pixel.
TIFFDecoder::TIFFDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                         const PictureLimits& limits, const PictureReadSettings& settings)
    : fStream(source),
      fWriter(destination, ioExtension),
      fOriented(&fWriter, 1),
      fLimits(limits),
      fSettings(settings),
      fTIFF(nullptr),
      fWidth(0),
      fHeight(0),
      fBitsPerSample(1),
      fSamplesPerPixel(1),
      fPhotometric(PHOTOMETRIC_MINISBLACK),
      fPlanar(PLANARCONFIG_CONTIG),
      fSampleFormat(SAMPLEFORMAT_UINT),
      fCompression(COMPRESSION_NONE),
      fAlphaSample(-1),
      fAssociatedAlpha(false)
{
    memset(fPalette, 0, sizeof(fPalette));
}

TIFFDecoder::~TIFFDecoder()
{
    // Covers the early returns of Decode as well; the handle is null when opening failed.
    if (fTIFF != nullptr)
        TIFFClose(fTIFF);
}

status_t TIFFDecoder::ReadFields()
{
    if (!TIFFGetField(fTIFF, TIFFTAG_IMAGEWIDTH, &fWidth) || !TIFFGetField(fTIFF, TIFFTAG_IMAGELENGTH, &fHeight))
        return B_ILLEGAL_DATA;
    // A tag that is absent gets the TIFF default, such as 1 bit and 1 sample, so just the width
    // and height are mandatory.
    TIFFGetFieldDefaulted(fTIFF, TIFFTAG_BITSPERSAMPLE, &fBitsPerSample);
    TIFFGetFieldDefaulted(fTIFF, TIFFTAG_SAMPLESPERPIXEL, &fSamplesPerPixel);
    TIFFGetFieldDefaulted(fTIFF, TIFFTAG_PLANARCONFIG, &fPlanar);
    TIFFGetFieldDefaulted(fTIFF, TIFFTAG_SAMPLEFORMAT, &fSampleFormat);
    TIFFGetFieldDefaulted(fTIFF, TIFFTAG_COMPRESSION, &fCompression);
    // Without the tag the sample count decides: three or more are taken as RGB, fewer as grey with
    // 0 as black.
    if (!TIFFGetField(fTIFF, TIFFTAG_PHOTOMETRIC, &fPhotometric))
        fPhotometric = fSamplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (fSamplesPerPixel == 0 || fBitsPerSample == 0)
        return B_ILLEGAL_DATA;

    // libjpeg turns JPEG-compressed YCbCr into RGB on the way.
    if (fCompression == COMPRESSION_JPEG && fPhotometric == PHOTOMETRIC_YCBCR) {
        // Must come before sizes are asked for or data is read, because the mode changes the
        // layout libtiff reports and delivers.
        TIFFSetField(fTIFF, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        fPhotometric = PHOTOMETRIC_RGB;
    }

    uint16 extraCount = 0;
    uint16* extraTypes = nullptr;
    TIFFGetFieldDefaulted(fTIFF, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    // Extra samples follow the colour samples, so alpha is sample 3 in RGB and sample 1 in grey.
    // Just the first extra sample is considered, and one of unspecified type is ignored.
    int colorSamples = fPhotometric == PHOTOMETRIC_RGB ? 3 : 1;
    if (extraCount > 0 && extraTypes != nullptr && fSamplesPerPixel > colorSamples
        && (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA)) {
        fAlphaSample = colorSamples;
        fAssociatedAlpha = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    return B_OK;
}

// True when Sample and ConvertRow understand the stored layout; otherwise Decode turns to
// DecodeRGBA. A layout admitted here must be handled in both of them.
bool TIFFDecoder::ReadsNatively() const
{
    // With a single sample a pixel, separate planes and interleaved samples are the same layout.
    if (fSampleFormat != SAMPLEFORMAT_UINT || (fPlanar != PLANARCONFIG_CONTIG && fSamplesPerPixel > 1))
        return false;
    // DecodeTiles joins tiles by copying whole bytes, which does not work for pixels that share a
    // byte.
    if (TIFFIsTiled(fTIFF) && fBitsPerSample < 8)
        return false;
    switch (fPhotometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            if (fSamplesPerPixel == 1)
                return fBitsPerSample == 1 || fBitsPerSample == 2 || fBitsPerSample == 4 || fBitsPerSample == 8
                       || fBitsPerSample == 16;
            return fBitsPerSample == 8 || fBitsPerSample == 16;
        case PHOTOMETRIC_RGB:
            return fSamplesPerPixel >= 3 && (fBitsPerSample == 8 || fBitsPerSample == 16);
        case PHOTOMETRIC_PALETTE:
            return fSamplesPerPixel == 1 && fBitsPerSample <= 8
                   && (fBitsPerSample == 1 || fBitsPerSample == 2 || fBitsPerSample == 4 || fBitsPerSample == 8);
        default:
            return false;
    }
}

void TIFFDecoder::SetUpPalette()
{
    uint16* red = nullptr;
    uint16* green = nullptr;
    uint16* blue = nullptr;
    // Without a colour map the palette keeps the zeros from the constructor, so the picture comes
    // out black instead of failing.
    if (!TIFFGetField(fTIFF, TIFFTAG_COLORMAP, &red, &green, &blue) || red == nullptr || green == nullptr
        || blue == nullptr)
        return;
    // Each of the three maps has one entry for every possible index, 16 for 4 bits. ReadsNatively
    // holds palettes to 8 bits, so the count stays within 256.
    uint32 count = 1u << fBitsPerSample;
    // Some writers store 8-bit values in the 16-bit colour map.
    bool eightBit = true;
    for (uint32 i = 0; i < count; i++) {
        // One value over 255 in any channel proves a 16-bit map, so the whole map is looked
        // through before an entry is converted.
        if (red[i] > 255 || green[i] > 255 || blue[i] > 255)
            eightBit = false;
    }
    for (uint32 i = 0; i < count; i++) {
        fPalette[i][0] = eightBit ? (uint8)red[i] : scale_to_8_bits(red[i], 65535);
        fPalette[i][1] = eightBit ? (uint8)green[i] : scale_to_8_bits(green[i], 65535);
        fPalette[i][2] = eightBit ? (uint8)blue[i] : scale_to_8_bits(blue[i], 65535);
    }
}

uint64 TIFFDecoder::RawRowBytes() const
{
    // Rounds up to whole bytes: three 4-bit grey pixels are 12 bits, (12 + 7) / 8 = 2 bytes.
    return ((uint64)fWidth * fSamplesPerPixel * fBitsPerSample + 7) / 8;
}

// Sample `index` of a row (pixel x sample, samples interleaved), as it is stored.
uint32 TIFFDecoder::Sample(const uint8* raw, uint32 index) const
{
    switch (fBitsPerSample) {
        case 8:
            return raw[index];
        case 16:
            // libtiff has already put 16-bit samples into the machine's byte order.
            return ((const uint16*)raw)[index];
        default: {
            // Samples are packed from the high bit down. With 2 bits, sample 5 starts at bit 10:
            // byte 1, shifted by 8 - 2 - 2 = 4 and masked with 3. Widths of 1, 2 and 4 divide 8,
            // so no sample crosses a byte.
            uint32 bit = index * fBitsPerSample;
            return (raw[bit / 8] >> (8 - fBitsPerSample - bit % 8)) & ((1u << fBitsPerSample) - 1);
        }
    }
}

// The common cases without scaling: 8-bit RGB or grey with straight alpha or none,
// each a loop of its own so that the compiler can keep it tight.
bool TIFFDecoder::ConvertRow8(const uint8* raw, uint8* bgra) const
{
    bool rgb = fPhotometric == PHOTOMETRIC_RGB;
    // Returning false leaves bgra untouched, and ConvertRow takes the slower way.
    if (fBitsPerSample != 8 || fAssociatedAlpha || (!rgb && fPhotometric != PHOTOMETRIC_MINISBLACK))
        return false;
    const uint32 spp = fSamplesPerPixel;
    const uint32 width = fWidth;
    if (rgb && fAlphaSample < 0) {
        // Stepping by the full sample count passes over extra samples that are not used.
        for (uint32 x = 0; x < width; x++, raw += spp, bgra += 4) {
            bgra[0] = raw[2];
            bgra[1] = raw[1];
            bgra[2] = raw[0];
            bgra[3] = 255;
        }
    } else if (rgb) {
        const uint32 alpha = (uint32)fAlphaSample;
        for (uint32 x = 0; x < width; x++, raw += spp, bgra += 4) {
            bgra[0] = raw[2];
            bgra[1] = raw[1];
            bgra[2] = raw[0];
            bgra[3] = raw[alpha];
        }
    } else {
        for (uint32 x = 0; x < width; x++, raw += spp, bgra += 4) {
            bgra[0] = bgra[1] = bgra[2] = raw[0];
            bgra[3] = fAlphaSample >= 0 ? raw[fAlphaSample] : 255;
        }
    }
    return true;
}

void TIFFDecoder::ConvertRow(const uint8* raw, uint8* bgra) const
{
    if (ConvertRow8(raw, bgra))
        return;
    uint32 maximum = (1u << fBitsPerSample) - 1;
    uint32 spp = fSamplesPerPixel;
    for (uint32 x = 0; x < fWidth; x++, bgra += 4) {
        uint32 base = x * spp;
        uint8 r, g, b;
        if (fPhotometric == PHOTOMETRIC_PALETTE) {
            const uint8* c = fPalette[Sample(raw, base)];
            r = c[0];
            g = c[1];
            b = c[2];
        } else if (fPhotometric == PHOTOMETRIC_RGB) {
            r = scale_to_8_bits(Sample(raw, base), maximum);
            g = scale_to_8_bits(Sample(raw, base + 1), maximum);
            b = scale_to_8_bits(Sample(raw, base + 2), maximum);
        } else {
            r = g = b = scale_to_8_bits(Sample(raw, base), maximum);
            // Inverted after scaling, so a stored 0 becomes 255, which is white.
            if (fPhotometric == PHOTOMETRIC_MINISWHITE)
                r = g = b = (uint8)(255 - r);
        }
        bgra[0] = b;
        bgra[1] = g;
        bgra[2] = r;
        bgra[3] = fAlphaSample >= 0 ? scale_to_8_bits(Sample(raw, base + (uint32)fAlphaSample), maximum) : 255;
        // Needs the alpha byte in place, so it comes after bgra[3] is set.
        if (fAssociatedAlpha)
            unpremultiply_bgra(bgra);
    }
}

void TIFFDecoder::ReadColorAndOrientation()
{
    uint16 orientation = ORIENTATION_TOPLEFT;
    if (fSettings.applyOrientation && TIFFGetField(fTIFF, TIFFTAG_ORIENTATION, &orientation))
        fOriented.SetOrientation(orientation);
    uint32 size = 0;
    void* profile = nullptr;
    // A profile over the size limit is ignored, and the picture is still decoded, with its colours
    // unconverted.
    if (fSettings.convertProfiles && TIFFGetField(fTIFF, TIFFTAG_ICCPROFILE, &size, &profile)
        && size <= kMaxProfileBytes)
        fProfile = ColorProfile::FromICC(profile, size);
}

// BGRA rows as stored: to sRGB, then upright.
status_t TIFFDecoder::WriteRows(uint32 top, uint32 rows, uint8* pixels)
{
    if (fProfile != nullptr)
        fProfile->ConvertRows(pixels, fWidth, rows, (size_t)fWidth * 4);
    return fOriented.WriteRows(top, rows, pixels, (size_t)fWidth * 4);
}

// A quarter-turned picture goes out whole at the end, what there is of it.
status_t TIFFDecoder::Finish(status_t status)
{
    // Runs even after a failed decode, so that rows already held back are delivered. The decoding
    // error takes precedence over one from here.
    status_t finished = fOriented.Finish();
    return status != B_OK ? status : finished;
}

status_t TIFFDecoder::DecodeScanlines()
{
    tmsize_t scanlineSize = TIFFScanlineSize(fTIFF);
    // ConvertRow reads RawRowBytes() bytes from the buffer, so a shorter scanline would make it
    // read past the end.
    if (scanlineSize <= 0 || (uint64)scanlineSize < RawRowBytes())
        return B_ILLEGAL_DATA;
    std::vector<uint8> raw((size_t)scanlineSize);
    std::vector<uint8> row((size_t)fWidth * 4);
    status_t status = fOriented.Begin();
    for (uint32 y = 0; status == B_OK && y < fHeight; y++) {
        if (TIFFReadScanline(fTIFF, raw.data(), y, 0) < 0)
            return B_ILLEGAL_DATA;
        ConvertRow(raw.data(), row.data());
        status = WriteRows(y, 1, row.data());
    }
    return status;
}

status_t TIFFDecoder::DecodeTiles()
{
    uint32 tileWidth = 0, tileLength = 0;
    TIFFGetField(fTIFF, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(fTIFF, TIFFTAG_TILELENGTH, &tileLength);
    tmsize_t tileSize = TIFFTileSize(fTIFF);
    uint64 tileRowBytes = ((uint64)tileWidth * fSamplesPerPixel * fBitsPerSample + 7) / 8;
    uint64 rowBytes = RawRowBytes();
    // The copy loop below reads tileLength rows of tileRowBytes from each tile, so the size
    // libtiff reports has to cover them.
    if (tileWidth == 0 || tileLength == 0 || tileSize <= 0 || (uint64)tileSize < tileRowBytes * tileLength
        || fBitsPerSample < 8)
        return B_ILLEGAL_DATA;
    uint32 bandRows = min_c(tileLength, fHeight);
    // A band holds a row of tiles twice, as stored and as BGRA. For 8-bit RGB 1000 pixels wide
    // with tiles of 256 by 256 that is 768000 + 1024000 bytes, plus 196608 for the tile, checked
    // before any of it is allocated.
    uint64 bandBytes = rowBytes * bandRows + (uint64)fWidth * 4 * bandRows;
    status_t status = check_buffer_size(bandBytes + (uint64)tileSize, fLimits);
    if (status != B_OK)
        return status;

    std::vector<uint8> tile((size_t)tileSize);
    std::vector<uint8> band((size_t)(rowBytes * bandRows));
    std::vector<uint8> pixels((size_t)fWidth * 4 * bandRows);
    uint32 bytesPerPixel = fSamplesPerPixel * fBitsPerSample / 8;
    status = fOriented.Begin();
    for (uint32 top = 0; status == B_OK && top < fHeight; top += tileLength) {
        // The last band may be lower: a height of 600 with tiles of 256 gives 256, 256 and 88
        // rows.
        uint32 rows = min_c(tileLength, fHeight - top);
        for (uint32 left = 0; left < fWidth; left += tileWidth) {
            if (TIFFReadTile(fTIFF, tile.data(), left, top, 0, 0) < 0)
                return B_ILLEGAL_DATA;
            // Tiles at the right edge are stored at full width, and the part outside the picture
            // is left out. At width 1000 the tile at 768 gives 232 columns.
            size_t columns = (size_t)min_c(tileWidth, fWidth - left) * bytesPerPixel;
            for (uint32 r = 0; r < rows; r++)
                memcpy(band.data() + r * rowBytes + (size_t)left * bytesPerPixel, tile.data() + r * tileRowBytes,
                       columns);
        }
        // Conversion waits until the band is complete, because ConvertRow works on rows of the
        // full picture width.
        for (uint32 r = 0; r < rows; r++)
            ConvertRow(band.data() + r * rowBytes, pixels.data() + (size_t)r * fWidth * 4);
        status = WriteRows(top, rows, pixels.data());
    }
    return status;
}

status_t TIFFDecoder::DecodeRGBA()
{
    char message[1024];
    TIFFRGBAImage image;
    if (!TIFFRGBAImageOK(fTIFF, message) || !TIFFRGBAImageBegin(&image, fTIFF, 1, message))
        return B_NOT_SUPPORTED;
    // Rows as stored: the orientation is applied on the way out, as on every path.
    image.req_orientation = ORIENTATION_TOPLEFT;
    // With both orientations equal, libtiff has nothing to flip.
    image.orientation = ORIENTATION_TOPLEFT;
    bool alpha = image.alpha != 0;
    // Whether there is alpha is known only once the image has begun, so this path prepares the
    // output itself. From here on, every way out has to pass TIFFRGBAImageEnd.
    status_t status = fOriented.Prepare(fWidth, fHeight, alpha, fLimits);
    if (status != B_OK) {
        TIFFRGBAImageEnd(&image);
        return status;
    }
    // A band is a strip or a row of tiles high, so each is decoded once.
    uint32 bandRows = 0;
    if (TIFFIsTiled(fTIFF))
        TIFFGetField(fTIFF, TIFFTAG_TILELENGTH, &bandRows);
    else
        TIFFGetFieldDefaulted(fTIFF, TIFFTAG_ROWSPERSTRIP, &bandRows);
    // A missing rows-per-strip tag defaults to a huge number, meaning one strip, and is cut to the
    // height; a 0 is raised to 1 so that the loop advances.
    bandRows = max_c<uint32>(1, min_c(bandRows, fHeight));
    status = check_buffer_size((uint64)fWidth * 4 * bandRows, fLimits);
    if (status != B_OK) {
        TIFFRGBAImageEnd(&image);
        return status;
    }
    std::vector<uint32> raster((size_t)fWidth * bandRows);
    status = fOriented.Begin();
    for (uint32 top = 0; status == B_OK && top < fHeight; top += bandRows) {
        uint32 rows = min_c(bandRows, fHeight - top);
        image.row_offset = (int)top;
        if (!TIFFRGBAImageGet(&image, raster.data(), fWidth, rows)) {
            // Leaves by break and not by return, so that the image is still released below.
            status = B_ILLEGAL_DATA;
            break;
        }
        // Pixels come as R, G, B, A bytes with the colours premultiplied.
        uint8* p = (uint8*)raster.data();
        for (size_t i = 0; i < (size_t)fWidth * rows; i++, p += 4) {
            std::swap(p[0], p[2]);
            if (alpha)
                unpremultiply_bgra(p);
            else
                p[3] = 255;
        }
        status = WriteRows(top, rows, (uint8*)raster.data());
    }
    TIFFRGBAImageEnd(&image);
    return status;
}

status_t TIFFDecoder::Decode()
{
    fTIFF = fStream.Open("rm", fLimits.maxBytes);
    // An error of the stream itself says more than a failed open, so it is reported first.
    if (fTIFF == nullptr)
        return fStream.StreamStatus() != B_OK ? fStream.StreamStatus() : (status_t)B_ILLEGAL_DATA;
    status_t status = ReadFields();
    if (status != B_OK)
        return status;
    // Comes before either Prepare, so that the orientation is known when the output size is set.
    ReadColorAndOrientation();
    if (!ReadsNatively())
        return Finish(DecodeRGBA());
    status = fOriented.Prepare(fWidth, fHeight, fAlphaSample >= 0, fLimits);
    if (status != B_OK)
        return status;
    // Needs the bit depth from ReadFields and must be done before rows are converted.
    if (fPhotometric == PHOTOMETRIC_PALETTE)
        SetUpPalette();
    return Finish(TIFFIsTiled(fTIFF) ? DecodeTiles() : DecodeScanlines());
}
