// BitmapStreamWriter: how a decoder hands its rows to the bitmap stream.
//
// The decoder first says how big the picture is and whether it has transparency
// (Prepare, which only checks the size against the limits, so the decoder can
// refuse before it allocates anything), then writes the header (Begin) and its
// rows as they come, in one write per call of WriteRows. Rows go where they belong:
// a call that does not continue where the last one ended seeks first, so
// interlaced passes and progressive scans can go over the picture again.
//
// A decoder that goes over rows again (interlace passes) may instead hand in rows
// already in the delivered colour space (DeliverPixels, WriteDeliveredRows) and read
// back what it wrote (ReadDeliveredRows), so that it needs no picture of its own;
// not every destination gives back what was written.
//
// The delivered colour space is B_RGBA32 for pictures with transparency, else
// B_RGB32, or B_CMAP8 (system palette indexes) when the ioExtension asks for it
// with B_TRANSLATOR_EXT_BITMAP_COLOR_SPACE. Rows handed in are BGRA bytes
// (opaque pictures give alpha 255) or indexes into the palette set with SetPalette.
#pragma once

#include <vector>

#include "GraphicsDefs.h"
#include "PictureLimits.h"
#include "TranslatorFormats.h"

class BMessage;
class BPositionIO;

namespace translators {

enum class RowLayout {
    kBGRA,    // 4 bytes a pixel: blue, green, red, alpha
    kIndexed  // 1 byte a pixel: an index into the palette given to SetPalette
};

// Whether the ioExtension asks for B_CMAP8 pixels.
bool wants_cmap8(const BMessage* ioExtension);

class BitmapStreamWriter {
public:
    BitmapStreamWriter(BPositionIO* destination, const BMessage* ioExtension);

    status_t Prepare(uint32 width, uint32 height, bool hasAlpha, const PictureLimits& limits);
    status_t Begin();

    // Up to 256 colours; indexes beyond count show as opaque black.
    void SetPalette(const rgb_color* colors, int32 count);

    status_t WriteRows(uint32 firstRow, uint32 rowCount, const uint8* rows, size_t stride, RowLayout layout);
    status_t WriteRow(uint32 row, const uint8* pixels, RowLayout layout)
    {
        return WriteRows(row, 1, pixels, 0, layout);
    }

    // `count` pixels of `layout` as the destination gets them (PixelBytes() each).
    void DeliverPixels(const uint8* pixels, uint32 count, RowLayout layout, uint8* out) const;
    // Rows in the delivered colour space, RowBytes() apart.
    status_t WriteDeliveredRows(uint32 firstRow, uint32 rowCount, const uint8* rows);
    // The delivered rows as the destination holds them (zeros where it ends before
    // them); an error when it cannot give them back.
    status_t ReadDeliveredRows(uint32 firstRow, uint32 rowCount, uint8* rows) const;

    uint32 Width() const { return fWidth; }
    uint32 Height() const { return fHeight; }
    color_space Space() const { return fHeader.colors; }
    uint32 RowBytes() const { return fHeader.rowBytes; }
    uint32 PixelBytes() const { return fCMAP8 ? 1 : 4; }
    bool DeliversCMAP8() const { return fCMAP8; }
    const rgb_color* Palette() const { return fPalette; }

private:
    status_t WriteAt(off_t offset, const uint8* data, size_t size);
    const uint8* ConvertRows(uint32 rowCount, const uint8* rows, size_t stride, RowLayout layout);

    BPositionIO* fDestination;
    off_t fBase;
    off_t fPosition;  // where the destination stands, from fBase
    bool fCMAP8;
    bool fPrepared;
    uint32 fWidth;
    uint32 fHeight;
    TranslatorBitmap fHeader;
    rgb_color fPalette[256];
    uint8 fPaletteIndexes[256];
    std::vector<uint8> fScratch;
};

}  // namespace translators
