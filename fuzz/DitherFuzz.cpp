/*
 * Runs the dithering code on pictures made from the input, along one of three paths chosen by the
 * first byte: a whole-bitmap dither between two sizes, a stream written at scattered positions, or
 * a stream written row by row. Only the last compares results, aborting when the stream's rows
 * differ from DitherBitmap's. Both stream paths write the header first and stop if it is not taken
 * whole.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "Dither.h"
#include "FuzzEntries.h"
#include "FuzzInput.h"
#include "FuzzPictures.h"
#include "ProgressiveBitmapStream.h"

namespace {

std::vector<uint8_t> TakePixels(FuzzInput& input, size_t count)
{
    return input.TakeFilled(count);
}

// Writes at any position, of any length, with seeks between them.
void WriteAnywhere(FuzzInput& input, ProgressiveBitmapStream& stream, uint64_t dataSize)
{
    for (int steps = 0; !input.Empty() && steps < 64; steps++) {
        uint32_t length = input.TakeBelow(8) == 0 ? input.Take<uint16_t>() : input.Take<uint8_t>();
        std::vector<uint8_t> pixels = TakePixels(input, length);
        switch (input.TakeBelow(3)) {
            case 0:
                stream.Write(pixels.data(), pixels.size());
                break;
            case 1:
                // With a dataSize of 100 the draw is 0 to 107, so offsets run from 32 to 139, some
                // of them beyond the data. The cap keeps a huge dataSize from wrapping to a small
                // number in the 32-bit cast.
                stream.Seek(off_t(32 + input.TakeBelow(uint32_t(std::min<uint64_t>(dataSize + 8, UINT32_MAX)))),
                            SEEK_SET);
                break;
            default:
                stream.WriteAt(off_t(32 + input.TakeBelow(uint32_t(std::min<uint64_t>(dataSize + 8, UINT32_MAX)))),
                               pixels.data(), pixels.size());
                break;
        }
    }
}

// The whole picture front to back in pieces that each begin at a row: the stream's
// dithering must then be the whole-bitmap dithering's, byte for byte.
void WriteRowsInOrder(FuzzInput& input, ProgressiveBitmapStream& stream, const FuzzBitsHeader& header)
{
    // The header's dataSize must equal its height times rowBytes, as FuzzStreamDither arranges, or
    // the slices below would run past these pixels.
    std::vector<uint8_t> pixels = TakePixels(input, header.dataSize);
    const uint64_t rows = uint64_t(header.Height());
    uint64_t row = 0;
    while (row < rows) {
        uint64_t count = std::min<uint64_t>(1 + input.TakeBelow(4), rows - row);
        stream.Write(pixels.data() + row * header.rowBytes, count * header.rowBytes);
        row += count;
    }

    BBitmap* dithered = stream.Bitmap();
    BBitmap* original = stream.OriginalBitmap();
    // Set before the early return, so it holds on that path too; nothing here deletes either
    // bitmap.
    stream.SetDispose(true, true);
    if (dithered == nullptr || original == nullptr || dithered->ColorSpace() != B_CMAP8)
        return;
    BBitmap whole(original->Bounds(), B_CMAP8, false, false);
    DitherBitmap(original, &whole);
    // IntegerWidth is one less than the pixel count. B_CMAP8 takes one byte a pixel, so this is
    // also the number of bytes to compare, without the row padding.
    const int32 width = original->Bounds().IntegerWidth() + 1;
    for (uint64_t y = 0; y < rows; y++) {
        const uint8_t* streamRow = static_cast<const uint8_t*>(dithered->Bits()) + y * dithered->BytesPerRow();
        const uint8_t* wholeRow = static_cast<const uint8_t*>(whole.Bits()) + y * whole.BytesPerRow();
        if (memcmp(streamRow, wholeRow, size_t(width)) != 0) {
            fprintf(stderr, "row %llu dithered while loading differs from the whole-bitmap dither\n",
                    (unsigned long long)y);
            abort();
        }
    }
}

// The whole-bitmap dither between bitmaps of different sizes.
void DitherBetweenSizes(FuzzInput& input)
{
    // Bounds include their last pixel, so draws of 0 to 39 give sides of 1 to 40 pixels.
    BRect sourceBounds(0, 0, float(input.TakeBelow(40)), float(input.TakeBelow(40)));
    BRect destBounds(0, 0, float(input.TakeBelow(40)), float(input.TakeBelow(40)));
    BBitmap source(sourceBounds, input.TakeBool() ? B_RGB32 : B_RGBA32, false, false);
    BBitmap dest(destBounds, input.TakeBool() ? B_CMAP8 : B_GRAY8, false, false);
    if (source.Bits() == nullptr || dest.Bits() == nullptr)
        return;
    std::vector<uint8_t> pixels = TakePixels(input, size_t(source.BitsLength()));
    memcpy(source.Bits(), pixels.data(), pixels.size());
    DitherBitmap(&source, &dest);
}

}  // namespace

int FuzzStreamDither(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    uint8_t mode = input.Take<uint8_t>();
    if ((mode & 0x80) != 0) {
        DitherBetweenSizes(input);
        return 0;
    }
    bool inOrder = (mode & 1) != 0;
    // WriteRowsInOrder needs the original bitmap for its comparison, so writing in order forces
    // this on.
    bool keep = inOrder || (mode & 2) != 0;
    uint32_t space = (mode & 4) != 0 ? TakeColorSpace(input) : B_RGB32;
    FuzzBitsHeader header = TakeBitsHeader(input, space, 1 + input.Take<uint8_t>() % 96);
    if (inOrder) {
        // Recomputed before the header is serialised, so that the stream and the row writer agree
        // on where each row begins.
        header.rowBytes = uint32_t(bytes_per_row_for(color_space(space), header.bounds.IntegerWidth() + 1));
        header.dataSize = uint32_t(header.Height() * header.rowBytes);
    }

    ProgressiveBitmapStream stream(nullptr, nullptr, true, keep);
    std::vector<uint8_t> headerBytes = header.Bytes();
    if (stream.Write(headerBytes.data(), headerBytes.size()) != ssize_t(headerBytes.size()))
        return 0;
    // A mode of 5 asks for order and a drawn colour space; unless that space is B_RGB32, the
    // picture is still written anywhere.
    if (inOrder && space == B_RGB32)
        WriteRowsInOrder(input, stream, header);
    else
        WriteAnywhere(input, stream, header.dataSize);
    return 0;
}
