/*
 * Finds a picture's orientation, from an EXIF block or from a rotation and a mirroring, and moves
 * pixels to where it shows them. upright_position defines the eight mappings;
 * orientation_of_rotation searches them for a match, and Gather takes its starting points from
 * them. An OrientedRowWriter is used in the order Prepare, Begin, WriteRows, Finish. Orientations
 * 1 to 4 reach the BitmapStreamWriter during WriteRows, while 5 to 8 collect in fPicture and reach
 * it in Finish.
 */
#include "PictureOrientation.h"

#include <algorithm>
#include <cstring>

namespace translators {

namespace {

const uint16 kOrientationTag = 0x0112;
const uint16 kShortType = 3;
// A quarter-turned picture goes out this many rows at a time.
const uint32 kBandRows = 64;

uint16 read16(const uint8* p, bool bigEndian)
{
    return bigEndian ? (uint16)(p[0] << 8 | p[1]) : (uint16)(p[1] << 8 | p[0]);
}

uint32 read32(const uint8* p, bool bigEndian)
{
    return bigEndian ? ((uint32)p[0] << 24 | (uint32)p[1] << 16 | (uint32)p[2] << 8 | p[3])
                     : ((uint32)p[3] << 24 | (uint32)p[2] << 16 | (uint32)p[1] << 8 | p[0]);
}

bool mirrors(int orientation)
{
    return orientation == 2 || orientation == 3;
}

bool flips(int orientation)
{
    return orientation == 3 || orientation == 4;
}

}  // namespace

int exif_block_orientation(const uint8* data, size_t length)
{
    if (data == nullptr)
        return 1;
    // Offsets in the TIFF structure count from its byte order mark, so the prefix has to go before
    // any offset is used.
    if (length >= 6 && memcmp(data, "Exif\0\0", 6) == 0) {
        data += 6;
        length -= 6;
    }
    if (length < 8)
        return 1;
    bool bigEndian;
    if (memcmp(data, "MM\0*", 4) == 0)
        bigEndian = true;
    else if (memcmp(data, "II*\0", 4) == 0)
        bigEndian = false;
    else
        return 1;
    uint32 directory = read32(data + 4, bigEndian);
    // Compared first and then subtracted, so that neither a huge offset nor the two bytes of the
    // entry count can wrap round the test.
    if (directory > length || length - directory < 2)
        return 1;
    uint16 count = read16(data + directory, bigEndian);
    const uint8* entry = data + directory + 2;
    // The stated count is held to the 12-byte entries that really fit: with 40 bytes and the
    // directory at 8, (40 - 8 - 2) / 12 gives 2.
    size_t available = (length - directory - 2) / 12;
    for (uint32 i = 0; i < count && i < available; i++, entry += 12) {
        if (read16(entry, bigEndian) != kOrientationTag)
            continue;
        if (read16(entry + 2, bigEndian) != kShortType || read32(entry + 4, bigEndian) != 1)
            return 1;
        // A single short sits in the first two bytes of the four-byte value field in either byte
        // order, so it is read with read16 at the field's start.
        uint16 value = read16(entry + 8, bigEndian);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

void upright_position(int orientation, uint32 width, uint32 height, uint32 x, uint32 y, uint32* outX, uint32* outY)
{
    switch (orientation) {
        case 2:
            *outX = width - 1 - x;
            *outY = y;
            break;
        case 3:
            *outX = width - 1 - x;
            *outY = height - 1 - y;
            break;
        case 4:
            *outX = x;
            *outY = height - 1 - y;
            break;
        case 5:
            *outX = y;
            *outY = x;
            break;
        // From here the sides are exchanged: in a 3 x 2 picture, stored (0, 0) goes to (1, 0), the
        // top right corner of the 2 x 3 upright one.
        case 6:
            *outX = height - 1 - y;
            *outY = x;
            break;
        case 7:
            *outX = height - 1 - y;
            *outY = width - 1 - x;
            break;
        case 8:
            *outX = y;
            *outY = width - 1 - x;
            break;
        default:
            *outX = x;
            *outY = y;
            break;
    }
}

// Follows the corners of a small picture through the turn and the mirror, and
// finds the orientation that puts them in the same places.
int orientation_of_rotation(int quarterTurns, int mirror)
{
    // Each of the eight orientations puts these four corners in a different arrangement, so no
    // more than one can match.
    const uint32 width = 3, height = 2;
    const uint32 corners[4][2] = {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
    uint32 placed[4][2];
    for (int i = 0; i < 4; i++) {
        uint32 x = corners[i][0], y = corners[i][1], w = width, h = height;
        // The mask counts turns modulo 4, so 4 turns are none and -1 is 3.
        for (int turn = 0; turn < (quarterTurns & 3); turn++) {
            // With one turn and no mirror, (0, 0) goes to (0, 2) and the match is orientation 8.
            // If mirror 0 follows, y becomes 3 - 1 - 2 = 0 and the match is 5. The mirroring works
            // on the turned picture, which is why w and h are swapped at each turn.
            uint32 turnedX = y, turnedY = w - 1 - x;  // a quarter anticlockwise
            x = turnedX;
            y = turnedY;
            std::swap(w, h);
        }
        if (mirror == 0)
            y = h - 1 - y;
        else if (mirror == 1)
            x = w - 1 - x;
        placed[i][0] = x;
        placed[i][1] = y;
    }
    for (int orientation = 1; orientation <= 8; orientation++) {
        bool same = true;
        for (int i = 0; i < 4 && same; i++) {
            uint32 x, y;
            upright_position(orientation, width, height, corners[i][0], corners[i][1], &x, &y);
            same = x == placed[i][0] && y == placed[i][1];
        }
        if (same)
            return orientation;
    }
    return 1;
}

OrientedRowWriter::OrientedRowWriter(BitmapStreamWriter* writer, int orientation)
    : fWriter(writer),
      fOrientation(orientation >= 1 && orientation <= 8 ? orientation : 1),
      fBegun(false),
      fWidth(0),
      fHeight(0)
{
}

void OrientedRowWriter::SetOrientation(int orientation)
{
    fOrientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
}

status_t OrientedRowWriter::Prepare(uint32 width, uint32 height, bool hasAlpha, const PictureLimits& limits)
{
    bool turns = orientation_turns_quarter(fOrientation);
    status_t status =
        turns ? fWriter->Prepare(height, width, hasAlpha, limits) : fWriter->Prepare(width, height, hasAlpha, limits);
    if (status != B_OK)
        return status;
    fWidth = width;
    fHeight = height;
    if (!turns)
        return B_OK;
    // This memory comes on top of the bitmap the writer delivers, so it gets its own check before
    // it is allocated.
    uint64 bytes = (uint64)width * height * 4;
    status = check_buffer_size(bytes, limits);
    if (status != B_OK)
        return status;
    // Opaque black where the data may end early.
    fPicture.assign((size_t)bytes, 0);
    for (size_t i = 3; i < fPicture.size(); i += 4)
        fPicture[i] = 255;
    return B_OK;
}

status_t OrientedRowWriter::Begin()
{
    status_t status = fWriter->Begin();
    // Finish may follow a decode that failed early; this tells it whether there is a header for
    // rows to come after.
    fBegun = status == B_OK;
    return status;
}

// A stored row becomes an upright column: each pixel lands one upright row below
// (or above) the last.
void OrientedRowWriter::Gather(uint32 firstRow, uint32 rowCount, const uint8* rows, size_t stride)
{
    uint32* picture = (uint32*)fPicture.data();
    // Signed because the step can be negative: for orientations 7 and 8 the position falls below
    // zero after the last pixel of a row.
    int64 uprightWidth = fHeight;
    int64 step = (fOrientation == 5 || fOrientation == 6) ? uprightWidth : -uprightWidth;
    for (uint32 row = 0; row < rowCount; row++) {
        const uint32* pixels = (const uint32*)(rows + row * stride);
        uint32 ux, uy;
        upright_position(fOrientation, fWidth, fHeight, 0, firstRow + row, &ux, &uy);
        // For a 3 x 2 picture with orientation 6, stored row 0 starts at (1, 0), so at is 1 and
        // the step is 2: its pixels land at 1, 3 and 5, the right-hand column.
        int64 at = (int64)uy * uprightWidth + ux;
        for (uint32 x = 0; x < fWidth; x++, at += step)
            picture[at] = pixels[x];
    }
}

status_t OrientedRowWriter::WriteRows(uint32 firstRow, uint32 rowCount, const uint8* rows, size_t stride)
{
    if (firstRow >= fHeight || rowCount == 0)
        return B_BAD_VALUE;
    // Rows beyond the bottom are dropped: 8 rows from row 8 of a picture 10 high become 2. Gather
    // relies on this to stay inside fPicture.
    rowCount = std::min(rowCount, fHeight - firstRow);
    size_t rowBytes = (size_t)fWidth * 4;
    // A stride of 0 stands for rows that follow each other without padding.
    if (stride == 0)
        stride = rowBytes;
    if (orientation_turns_quarter(fOrientation)) {
        Gather(firstRow, rowCount, rows, stride);
        return B_OK;
    }
    if (fOrientation == 1)
        return fWriter->WriteRows(firstRow, rowCount, rows, stride, RowLayout::kBGRA);

    // Mirrored rows and upside-down batches go out in one write all the same.
    fScratch.resize(rowBytes * rowCount);
    for (uint32 row = 0; row < rowCount; row++) {
        const uint32* in = (const uint32*)(rows + row * stride);
        // The batch is reversed within itself here and placed from the bottom below. With a height
        // of 10, rows 0 to 3 go out from upright row 6, and stored row 0, at scratch row 3, ends
        // up as row 9.
        uint32 target = flips(fOrientation) ? rowCount - 1 - row : row;
        uint32* out = (uint32*)(fScratch.data() + target * rowBytes);
        if (mirrors(fOrientation))
            std::reverse_copy(in, in + fWidth, out);
        else
            memcpy(out, in, rowBytes);
    }
    uint32 uprightFirst = flips(fOrientation) ? fHeight - firstRow - rowCount : firstRow;
    return fWriter->WriteRows(uprightFirst, rowCount, fScratch.data(), rowBytes, RowLayout::kBGRA);
}

status_t OrientedRowWriter::Finish()
{
    // The other orientations were written as they came, and without a header no rows may go out.
    if (!orientation_turns_quarter(fOrientation) || !fBegun)
        return B_OK;
    uint32 width = fWriter->Width();
    uint32 height = fWriter->Height();
    for (uint32 y = 0; y < height; y += kBandRows) {
        uint32 count = std::min(kBandRows, height - y);
        status_t status =
            fWriter->WriteRows(y, count, fPicture.data() + (size_t)y * width * 4, (size_t)width * 4, RowLayout::kBGRA);
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

}  // namespace translators
