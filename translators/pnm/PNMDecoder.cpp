/*
 * Turns Netpbm pixels into BGRA rows for the bitmap stream writer. Decode reads the header first,
 * since it fixes the row size and the meaning of the samples. One of the two row readers then
 * fills fRow through PutPixel, and the row is written before the next overwrites it. The source is
 * read strictly forwards, so each row reader must consume exactly its own row.
 */
#include "PNMDecoder.h"

#include "DataIO.h"
#include "RowConversion.h"

using namespace translators;

PNMDecoder::PNMDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                       const PictureLimits& limits)
    : fReader(source), fWriter(destination, ioExtension), fLimits(limits)
{
}

// samples holds fHeader.depth values (0 or 1 for PBM, where 1 is black).
void PNMDecoder::PutPixel(uint32 x, const uint32* samples)
{
    uint8* out = fRow.data() + (size_t)x * 4;
    uint8 r, g, b, a = 255;
    if (fHeader.IsBitmap()) {
        // PBM counts ink, so the grey scale is turned round: 1 gives 0 and 0 gives 255.
        r = g = b = samples[0] ? 0 : 255;
    } else if (fHeader.depth >= 3) {
        r = scale_to_8_bits(samples[0], fHeader.maxval);
        g = scale_to_8_bits(samples[1], fHeader.maxval);
        b = scale_to_8_bits(samples[2], fHeader.maxval);
        if (fHeader.depth == 4)
            a = scale_to_8_bits(samples[3], fHeader.maxval);
    } else {
        // One or two samples mean grey, the second being alpha; a depth of 2 gives r, g and b the
        // same value.
        r = g = b = scale_to_8_bits(samples[0], fHeader.maxval);
        if (fHeader.depth == 2)
            a = scale_to_8_bits(samples[1], fHeader.maxval);
    }
    out[0] = b;
    out[1] = g;
    out[2] = r;
    out[3] = a;
}

status_t PNMDecoder::ReadBinaryRow()
{
    status_t status = fReader.ReadExactly(fRaw.data(), fRaw.size());
    if (status != B_OK)
        return status;
    // Holds one pixel, so a header depth above 4 must not get this far.
    uint32 samples[4];
    if (fHeader.IsBitmap()) {
        for (uint32 x = 0; x < fHeader.width; x++) {
            // The leftmost pixel is the highest bit. Pixel 10 is in byte 1, shifted right by 7 - 2
            // = 5.
            samples[0] = (fRaw[x / 8] >> (7 - x % 8)) & 1;
            PutPixel(x, samples);
        }
        return B_OK;
    }
    bool wide = fHeader.maxval > 255;
    const uint8* p = fRaw.data();
    for (uint32 x = 0; x < fHeader.width; x++) {
        for (uint32 s = 0; s < fHeader.depth; s++) {
            // Wide samples come high byte first: the bytes 1 and 2 make 258.
            samples[s] = wide ? (uint32)(p[0] << 8 | p[1]) : p[0];
            p += wide ? 2 : 1;
        }
        PutPixel(x, samples);
    }
    return B_OK;
}

status_t PNMDecoder::ReadASCIIRow()
{
    uint32 samples[4];
    for (uint32 x = 0; x < fHeader.width; x++) {
        for (uint32 s = 0; s < fHeader.depth; s++) {
            if (fHeader.IsBitmap()) {
                // Plain PBM digits need no white space between them.
                uint8 c;
                do {
                    // Running out of data inside a row counts as a broken file, not as the end of
                    // the picture.
                    if (fReader.Read(&c, 1) != 1)
                        return B_ILLEGAL_DATA;
                } while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
                if (c != '0' && c != '1')
                    return B_ILLEGAL_DATA;
                samples[s] = (uint32)(c - '0');
                continue;
            }
            status_t status = read_pnm_number(fReader, &samples[s]);
            if (status != B_OK)
                return status;
        }
        PutPixel(x, samples);
    }
    return B_OK;
}

status_t PNMDecoder::Decode()
{
    status_t status = fHeader.Read(fReader);
    if (status != B_OK)
        return status;
    // Runs ahead of the row buffers, so that a size refused here costs no allocation.
    status = fWriter.Prepare(fHeader.width, fHeader.height, fHeader.hasAlpha, fLimits);
    if (status != B_OK)
        return status;
    // Bitmap rows start on a whole byte: 10 pixels take 17 / 8 = 2 bytes. Ten RGB pixels with a
    // maxval over 255 take 10 * 3 * 2 = 60. ASCII rows leave fRaw unused.
    uint64 rowBytes = fHeader.IsBitmap() ? (fHeader.width + 7) / 8
                                         : (uint64)fHeader.width * fHeader.depth * (fHeader.maxval > 255 ? 2 : 1);
    fRaw.assign((size_t)rowBytes, 0);
    fRow.assign((size_t)fHeader.width * 4, 0);
    status = fWriter.Begin();
    for (uint32 y = 0; status == B_OK && y < fHeader.height; y++) {
        status = fHeader.IsASCII() ? ReadASCIIRow() : ReadBinaryRow();
        if (status == B_OK)
            status = fWriter.WriteRow(y, fRow.data(), RowLayout::kBGRA);
    }
    return status;
}
