// BitmapStreamReader: how an encoder reads the bitmap stream it writes a file from.
// It checks the header (any colour space the kit knows, bounds anywhere) and hands
// out the rows top to bottom, as they are or unpacked to BGRA.
#pragma once

#include <vector>

#include "TranslatorFormats.h"

class BPositionIO;

namespace translators {

class BitmapStreamReader {
public:
    explicit BitmapStreamReader(BPositionIO* source);

    // Reads and checks the header at the source's position.
    status_t ReadHeader();

    uint32 Width() const { return fWidth; }
    uint32 Height() const { return fHeight; }
    color_space Space() const { return fHeader.colors; }
    // Bytes of a row that hold pixels (the stream's rows may be longer).
    uint32 RowBytes() const { return fUsedRowBytes; }
    bool MayHaveAlpha() const;
    // Whether any pixel is not opaque: reads rows from the first until one shows it,
    // then makes the first row the next again.
    status_t FindAlpha(bool* hasAlpha);

    // The next row, its RowBytes() bytes as in the stream, or unpacked to 4 x Width() bytes.
    status_t ReadRow(uint8* raw);
    status_t ReadRowBGRA(uint8* bgra);
    // Every row from the first, unpacked to BGRA into 4 x Width() x Height() bytes;
    // with hasAlpha, whether any of them is not opaque.
    status_t ReadPictureBGRA(uint8* bgra, bool* hasAlpha = nullptr);
    uint32 NextRow() const { return fNextRow; }
    // Makes `row` the next row read (for formats that store rows bottom up).
    void SeekRow(uint32 row) { fNextRow = row; }

private:
    BPositionIO* fSource;
    off_t fBase;
    TranslatorBitmap fHeader;
    uint32 fWidth;
    uint32 fHeight;
    uint32 fNextRow;
    uint32 fUsedRowBytes;
    std::vector<uint8> fRaw;
};

// Whether source, at its position, starts with a sound bitmap stream header.
status_t identify_bitmap_stream(BPositionIO* source, TranslatorBitmap* header);

}  // namespace translators
