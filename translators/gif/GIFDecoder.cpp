/*
 * Decodes the first image of a GIF into rows of BGRA pixels as large as the whole canvas. Decode
 * opens the file, walks the records to the first image, works out the canvas, prepares the writer
 * and then hands over to the plain or the interlaced routine. Both get their pixels from
 * DecodeLine, which turns indexes into colours through the table SetUpPalette made and leaves them
 * in fRow. The line buffers and the palette must be ready before the first line is decoded, and
 * giflib delivers lines strictly in file order.
 */
#include "GIFDecoder.h"

#include <cstring>

#include "DataIO.h"

using namespace translators;

namespace {

// The four interlace passes: first row, rows apart, and how many rows each
// row of the pass stands for until a later pass brings them.
struct InterlacePass {
    uint32 start;
    uint32 step;
    uint32 rows;
};
// In a frame of 8 rows, row 0 first fills rows 0 to 7, row 4 then fills 4 to 7, rows 2 and 6 fill
// two rows each, and rows 1, 3, 5 and 7 come last.
const InterlacePass kPasses[] = {{0, 8, 8}, {4, 8, 4}, {2, 4, 2}, {1, 2, 1}};
// Must be at least the largest rows value in kPasses, because fBand is sized by it.
const uint32 kMaxBandRows = 8;

}  // namespace

GIFDecoder::GIFDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                       const PictureLimits& limits)
    : fReader(source),
      fWriter(destination, ioExtension),
      fLimits(limits),
      fGif(nullptr),
      fTransparentIndex(-1),
      fFrameLeft(0),
      fFrameTop(0),
      fFrameWidth(0),
      fFrameHeight(0)
{
}

// Closing giflib's handle here lets Decode return early at any point after opening it.
GIFDecoder::~GIFDecoder()
{
    if (fGif != nullptr) {
        int error;
        DGifCloseFile(fGif, &error);
    }
}

// giflib's read callback; UserData is the decoder that Decode passed to DGifOpen. A read error is
// returned as 0 bytes, which giflib sees as a short read and turns into a failure of its own call.
int GIFDecoder::ReadData(GifFileType* gif, GifByteType* buffer, int length)
{
    if (length <= 0)
        return 0;
    ssize_t got = ((GIFDecoder*)gif->UserData)->fReader.Read(buffer, (size_t)length);
    return got < 0 ? 0 : (int)got;
}

// Bit 0 of the flags says whether the index byte counts: the block 4, 1, 10, 0, 5 makes index 5
// transparent, and the same block with flags 0 makes none so. A later block replaces what an
// earlier one set.
void GIFDecoder::ReadGraphicsControl(const GifByteType* block)
{
    // block[0] is the length: flags, delay (2 bytes), transparent index.
    if (block[0] >= 4 && (block[1] & 0x01))
        fTransparentIndex = block[4];
    else
        fTransparentIndex = -1;
}

// On B_OK the image descriptor is in fGif->Image and the stream stands at the image data, ready
// for DecodeLine. A file that ends before an image is illegal data.
status_t GIFDecoder::FindFirstFrame()
{
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(fGif, &type) == GIF_ERROR)
            return B_ILLEGAL_DATA;
        if (type == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(fGif) == GIF_ERROR ? (status_t)B_ILLEGAL_DATA : (status_t)B_OK;
        if (type == TERMINATE_RECORD_TYPE)
            return B_ILLEGAL_DATA;
        if (type != EXTENSION_RECORD_TYPE)
            continue;
        int code;
        GifByteType* block = nullptr;
        if (DGifGetExtension(fGif, &code, &block) == GIF_ERROR)
            return B_ILLEGAL_DATA;
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr)
            ReadGraphicsControl(block);
        // The remaining sub-blocks have to be read past, or the next record type would be taken
        // from the middle of the extension.
        while (block != nullptr) {
            if (DGifGetExtensionNext(fGif, &block) == GIF_ERROR)
                return B_ILLEGAL_DATA;
        }
    }
}

void GIFDecoder::SetUpPalette()
{
    // The frame's own colour map takes precedence over the file's global one.
    const ColorMapObject* map = fGif->Image.ColorMap != nullptr ? fGif->Image.ColorMap : fGif->SColorMap;
    int count = map != nullptr && map->Colors != nullptr ? min_c(map->ColorCount, 256) : 0;
    // Indexes beyond the map become opaque black, so whatever byte a line holds has a defined
    // colour.
    for (int i = 0; i < 256; i++) {
        if (i < count)
            fPalette[i] = make_color(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue, 255);
        else
            fPalette[i] = make_color(0, 0, 0, 255);
    }
    // Done after the map is copied, so that it overrides the map's colour; the index may also lie
    // beyond the map.
    if (fTransparentIndex >= 0)
        fPalette[fTransparentIndex] = make_color(0, 0, 0, 0);
    for (int i = 0; i < 256; i++) {
        // Copying bytes fixes the order in memory whatever the machine's byte order: pure red is
        // stored as 0, 0, 255, 255.
        const uint8 bgra[4] = {fPalette[i].blue, fPalette[i].green, fPalette[i].red, fPalette[i].alpha};
        memcpy(&fPixels[i], bgra, sizeof(uint32));
    }
}

// Writes fully transparent rows in bands of at most 8, so 20 rows go out as 8, 8 and 4, and a
// count of 0 writes nothing. It overwrites fBand.
status_t GIFDecoder::WriteClearRows(uint32 first, uint32 count)
{
    size_t rowBytes = (size_t)fWriter.Width() * 4;
    std::fill(fBand.begin(), fBand.end(), 0);
    while (count > 0) {
        uint32 rows = min_c(count, kMaxBandRows);
        status_t status = fWriter.WriteRows(first, rows, fBand.data(), rowBytes, RowLayout::kBGRA);
        if (status != B_OK)
            return status;
        first += rows;
        count -= rows;
    }
    return B_OK;
}

// Decodes the next line of the frame into its place in fRow.
status_t GIFDecoder::DecodeLine()
{
    if (DGifGetLine(fGif, fLine.data(), (int)fFrameWidth) == GIF_ERROR)
        return B_ILLEGAL_DATA;
    // Locals, not members: the byte stores could alias the members, which the loop
    // would otherwise read again for every pixel.
    const uint8* line = fLine.data();
    const uint32* pixels = fPixels;
    // The pixels left and right of the frame keep the zeros Decode gave fRow, and so stay
    // transparent.
    uint8* out = fRow.data() + (size_t)fFrameLeft * 4;
    for (uint32 x = 0, width = fFrameWidth; x < width; x++)
        memcpy(out + (size_t)x * 4, &pixels[line[x]], sizeof(uint32));
    return B_OK;
}

// Goes strictly from top to bottom: with a canvas of 10 rows and a frame of 5 rows at 2, it clears
// rows 0 and 1, decodes 2 to 6 and clears 7 to 9.
status_t GIFDecoder::DecodePlainFrame()
{
    status_t status = WriteClearRows(0, fFrameTop);
    for (uint32 y = 0; status == B_OK && y < fFrameHeight; y++) {
        status = DecodeLine();
        if (status == B_OK)
            status = fWriter.WriteRow(fFrameTop + y, fRow.data(), RowLayout::kBGRA);
    }
    if (status != B_OK)
        return status;
    // The subtraction cannot wrap, since Decode makes the canvas at least as high as the frame's
    // bottom edge.
    return WriteClearRows(fFrameTop + fFrameHeight, fWriter.Height() - fFrameTop - fFrameHeight);
}

status_t GIFDecoder::DecodeInterlacedFrame()
{
    // Both clear areas are written before the passes, which then need fBand for their repeated
    // rows.
    status_t status = WriteClearRows(0, fFrameTop);
    if (status == B_OK)
        status = WriteClearRows(fFrameTop + fFrameHeight, fWriter.Height() - fFrameTop - fFrameHeight);
    size_t rowBytes = (size_t)fWriter.Width() * 4;
    for (const InterlacePass& pass : kPasses) {
        for (uint32 y = pass.start; status == B_OK && y < fFrameHeight; y += pass.step) {
            status = DecodeLine();
            if (status != B_OK)
                break;
            // Cut off at the frame's end: in a frame of 10 rows, row 8 of the first pass stands
            // for 2 rows and not 8.
            uint32 rows = min_c(pass.rows, fFrameHeight - y);
            for (uint32 i = 0; i < rows; i++)
                memcpy(fBand.data() + i * rowBytes, fRow.data(), rowBytes);
            status = fWriter.WriteRows(fFrameTop + y, rows, fBand.data(), rowBytes, RowLayout::kBGRA);
        }
    }
    return status;
}

status_t GIFDecoder::Decode()
{
    int error = 0;
    fGif = DGifOpen(this, ReadData, &error);
    // A source that is not a GIF at all gets a different error from a GIF that is damaged.
    if (fGif == nullptr)
        return error == D_GIF_ERR_NOT_GIF_FILE ? (status_t)B_NO_TRANSLATOR : (status_t)B_ILLEGAL_DATA;
    status_t status = FindFirstFrame();
    if (status != B_OK)
        return status;
    const GifImageDesc& frame = fGif->Image;
    // giflib keeps these as signed ints, so they are checked before the casts to unsigned.
    if (frame.Left < 0 || frame.Top < 0 || frame.Width < 0 || frame.Height < 0)
        return B_ILLEGAL_DATA;
    if (frame.ColorMap == nullptr && fGif->SColorMap == nullptr)
        return B_ILLEGAL_DATA;
    fFrameLeft = (uint32)frame.Left;
    fFrameTop = (uint32)frame.Top;
    fFrameWidth = (uint32)frame.Width;
    fFrameHeight = (uint32)frame.Height;
    // All of these are 16-bit in the file, so the sums cannot overflow.
    uint32 width = max_c((uint32)max_c(fGif->SWidth, 0), fFrameLeft + fFrameWidth);
    // A frame reaching past the screen enlarges the canvas: a screen 100 wide with a 20-wide frame
    // at 90 gives 110.
    uint32 height = max_c((uint32)max_c(fGif->SHeight, 0), fFrameTop + fFrameHeight);
    bool coversCanvas = fFrameLeft == 0 && fFrameTop == 0 && fFrameWidth == width && fFrameHeight == height;
    // Pixels can be transparent either through the transparent index or because the frame leaves
    // part of the canvas uncovered.
    status = fWriter.Prepare(width, height, fTransparentIndex >= 0 || !coversCanvas, fLimits);
    if (status != B_OK)
        return status;

    SetUpPalette();
    // The buffers are sized only after Prepare has accepted the dimensions. A frame of width 0
    // still gets one byte.
    fLine.assign(max_c(fFrameWidth, (uint32)1), 0);
    fRow.assign((size_t)width * 4, 0);
    fBand.assign((size_t)width * 4 * kMaxBandRows, 0);
    status = fWriter.Begin();
    if (status != B_OK)
        return status;
    return frame.Interlace ? DecodeInterlacedFrame() : DecodePlainFrame();
}
