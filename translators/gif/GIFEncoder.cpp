/*
 * Turns a bitmap into one palette index a pixel and writes those as a single-image GIF. Encode
 * reads the header, checks the size and picks one of three ways to fill fIndexes, fPalette,
 * fColorCount and fTransparentIndex; WriteFile then works from these alone, whichever way was
 * taken. The whole picture is in memory before the first byte is written, which lets WriteLines
 * take the rows in interlaced order. Bytes leave through WriteData, which keeps the destination's
 * error for WriteFile to return.
 */
#include "GIFEncoder.h"

#include <cstring>

#include "DataIO.h"
#include "GIFTranslator.h"
#include "PaletteQuantizer.h"
#include "RowConversion.h"

using namespace translators;

namespace {

struct InterlacePass {
    uint32 start;
    uint32 step;
};
// A picture of 10 rows is stored in the order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
const InterlacePass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

}  // namespace

// settings is copied, but its comment is a pointer, so that text must last until Encode returns.
GIFEncoder::GIFEncoder(BPositionIO* source, BPositionIO* destination, const GIFEncoderSettings& settings,
                       const PictureLimits& limits)
    : fReader(source),
      fDestination(destination),
      fSettings(settings),
      fLimits(limits),
      fWriteStatus(B_OK),
      fColorCount(0),
      fTransparentIndex(-1)
{
}

// A short write counts as B_IO_ERROR. The first failure is kept, and returning 0 makes the giflib
// call in progress fail.
int GIFEncoder::WriteData(GifFileType* gif, const GifByteType* data, int length)
{
    GIFEncoder* encoder = (GIFEncoder*)gif->UserData;
    ssize_t written = encoder->fDestination->Write(data, (size_t)length);
    if (written != length) {
        if (encoder->fWriteStatus == B_OK)
            encoder->fWriteStatus = written < 0 ? (status_t)written : B_IO_ERROR;
        return 0;
    }
    return length;
}

status_t GIFEncoder::ReadIndexes()
{
    uint32 width = fReader.Width();
    std::vector<uint8> raw(fReader.RowBytes());
    for (uint32 y = 0; y < fReader.Height(); y++) {
        status_t status = fReader.ReadRow(raw.data());
        if (status != B_OK)
            return status;
        // Source rows may be padded, so just the first width bytes are copied; fIndexes has its
        // rows back to back.
        memcpy(fIndexes.data() + (size_t)y * width, raw.data(), width);
    }
    const color_map* map = system_colors();
    memcpy(fPalette, map->color_list, sizeof(fPalette));
    fColorCount = 256;
    // Index B_TRANSPARENT_8_BIT is marked transparent only if the system palette gives it less
    // than half opacity.
    if (fSettings.transparency && map->color_list[B_TRANSPARENT_8_BIT].alpha < 128)
        fTransparentIndex = B_TRANSPARENT_8_BIT;
    return B_OK;
}

status_t GIFEncoder::ReadPicture(std::vector<uint8>* bgra)
{
    bgra->resize((size_t)fReader.Width() * 4 * fReader.Height());
    status_t status = fReader.ReadPictureBGRA(bgra->data());
    if (status != B_OK)
        return status;
    // With every alpha byte (offsets 3, 7, 11 and so on) at 255, the colour choice that follows
    // sees an opaque picture.
    if (!fSettings.transparency) {
        for (size_t i = 3; i < bgra->size(); i += 4)
            (*bgra)[i] = 255;
    }
    return B_OK;
}

status_t GIFEncoder::MapToSystemPalette()
{
    std::vector<uint8> bgra;
    status_t status = ReadPicture(&bgra);
    if (status != B_OK)
        return status;
    size_t pixels = fIndexes.size();
    // The rows have no padding, so the picture is converted as one long run of pixels.
    bgra_to_cmap8(bgra.data(), (uint32)pixels, fIndexes.data());
    memcpy(fPalette, system_colors()->color_list, sizeof(fPalette));
    fColorCount = 256;
    fTransparentIndex = fSettings.transparency ? B_TRANSPARENT_8_BIT : -1;
    return B_OK;
}

status_t GIFEncoder::Quantize()
{
    std::vector<uint8> bgra;
    status_t status = ReadPicture(&bgra);
    if (status == B_OK)
        status = quantize_picture(bgra.data(), fReader.Width(), fReader.Height(), fSettings.dither, fPalette,
                                  &fColorCount, fIndexes.data());
    if (status != B_OK)
        return status;
    // GIF has one transparent colour: the clearest one, which every other
    // colour under half opacity joins.
    uint8 lowest = 255;
    // With palette alphas 255, 100, 0 and 60, index 1 is taken first and then index 2 as the
    // lower; 60 is not lower than 0, so 2 stays. Pixels using 1 or 3 are then changed to 2.
    for (int i = 0; i < fColorCount; i++) {
        if (fPalette[i].alpha < 128 && fPalette[i].alpha < lowest) {
            lowest = fPalette[i].alpha;
            fTransparentIndex = i;
        }
    }
    if (fTransparentIndex >= 0) {
        for (uint8& index : fIndexes) {
            // Unused palette entries are zero from Encode and would look transparent, hence the
            // test against fColorCount.
            if (index < fColorCount && fPalette[index].alpha < 128)
                index = (uint8)fTransparentIndex;
        }
    }
    return B_OK;
}

// giflib stores lines in the order it is given them; the interlace flag in the image descriptor
// does not reorder anything, so the passes are made here.
status_t GIFEncoder::WriteLines(GifFileType* gif)
{
    uint32 width = fReader.Width();
    uint32 height = fReader.Height();
    if (!fSettings.interlace) {
        for (uint32 y = 0; y < height; y++) {
            if (EGifPutLine(gif, fIndexes.data() + (size_t)y * width, (int)width) == GIF_ERROR)
                return B_ERROR;
        }
        return B_OK;
    }
    for (const InterlacePass& pass : kPasses) {
        for (uint32 y = pass.start; y < height; y += pass.step) {
            if (EGifPutLine(gif, fIndexes.data() + (size_t)y * width, (int)width) == GIF_ERROR)
                return B_ERROR;
        }
    }
    return B_OK;
}

status_t GIFEncoder::WriteFile()
{
    // giflib takes only powers of two as map sizes: 5 colours need a map of 8, and 1 colour a map
    // of 2. The entries left over stay black.
    int mapSize = 2;
    while (mapSize < fColorCount)
        mapSize *= 2;
    GifColorType colors[256];
    memset(colors, 0, sizeof(colors));
    for (int i = 0; i < fColorCount; i++) {
        colors[i].Red = fPalette[i].red;
        colors[i].Green = fPalette[i].green;
        colors[i].Blue = fPalette[i].blue;
    }
    ColorMapObject* map = GifMakeMapObject(mapSize, colors);
    if (map == nullptr)
        return B_NO_MEMORY;

    int error = 0;
    GifFileType* gif = EGifOpen(this, WriteData, &error);
    if (gif == nullptr) {
        GifFreeMapObject(map);
        return B_NO_MEMORY;
    }
    // Must come before the screen descriptor, since the version is written with it. Comment and
    // graphics control extensions belong to GIF89a.
    EGifSetGifVersion(gif, true);
    status_t status = B_OK;
    if (EGifPutScreenDesc(gif, (int)fReader.Width(), (int)fReader.Height(), 8, 0, map) == GIF_ERROR)
        status = B_ERROR;
    if (status == B_OK && fSettings.comment != nullptr && EGifPutComment(gif, fSettings.comment) == GIF_ERROR)
        status = B_ERROR;
    if (status == B_OK && fTransparentIndex >= 0) {
        // Flag bit 0 announces a transparent index, and the delay is 0. The block applies to the
        // image that follows, so it goes before the image descriptor.
        const GifByteType control[4] = {0x01, 0, 0, (GifByteType)fTransparentIndex};
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof(control), control) == GIF_ERROR)
            status = B_ERROR;
    }
    if (status == B_OK
        && EGifPutImageDesc(gif, 0, 0, (int)fReader.Width(), (int)fReader.Height(), fSettings.interlace, nullptr)
               == GIF_ERROR)
        status = B_ERROR;
    if (status == B_OK)
        status = WriteLines(gif);
    // Closing also frees gif, so it is done after a failure too; an earlier error is kept over one
    // from closing.
    if (EGifCloseFile(gif, &error) == GIF_ERROR && status == B_OK)
        status = B_ERROR;
    // giflib made its own copy of the map for the screen descriptor, so this one still has to be
    // freed.
    GifFreeMapObject(map);
    // The destination's own error says more than the B_ERROR set when a giflib call fails.
    if (fWriteStatus != B_OK)
        return fWriteStatus;
    return status;
}

status_t GIFEncoder::Encode()
{
    status_t status = fReader.ReadHeader();
    if (status != B_OK)
        return status;
    // Computed in 64 bits: 70000 by 70000 is 4.9 billion pixels, more than 32 bits hold.
    uint64 pixels = (uint64)fReader.Width() * fReader.Height();
    // Four bytes a pixel is what ReadPicture allocates, and the check comes before the first large
    // buffer.
    status = check_buffer_size(pixels * 4, fLimits);
    if (status != B_OK)
        return status;
    fIndexes.assign((size_t)pixels, 0);
    memset(fPalette, 0, sizeof(fPalette));

    // Tested first, so the palette setting has no effect on a B_CMAP8 picture.
    if (fReader.Space() == B_CMAP8)
        status = ReadIndexes();
    else if (fSettings.palette == kSystemPalette)
        status = MapToSystemPalette();
    else
        status = Quantize();
    if (status != B_OK)
        return status;
    return WriteFile();
}
