/*
 * Finds the orientation in the first directory of an EXIF block and works out where it moves each
 * pixel. Offsets and counts read from the block are checked against its length before use, and a
 * block that fails a check gives 1, which oriented_position treats as no change.
 */
#include "ExifOrientation.h"

#include <cstring>

namespace {

const uint16 kOrientationTag = 0x0112;
const uint16 kShortType = 3;

uint16 read16(const uint8* p, bool bigEndian)
{
    return bigEndian ? (uint16)(p[0] << 8 | p[1]) : (uint16)(p[1] << 8 | p[0]);
}

uint32 read32(const uint8* p, bool bigEndian)
{
    return bigEndian ? ((uint32)p[0] << 24 | (uint32)p[1] << 16 | (uint32)p[2] << 8 | p[3])
                     : ((uint32)p[3] << 24 | (uint32)p[2] << 16 | (uint32)p[1] << 8 | p[0]);
}

}  // namespace

int exif_orientation(const uint8* data, size_t length)
{
    if (data == NULL || length < 6 + 8 || memcmp(data, "Exif\0\0", 6) != 0)
        return 1;
    // Offsets inside the block count from here, not from the EXIF name.
    const uint8* tiff = data + 6;
    size_t size = length - 6;
    bool bigEndian;
    if (memcmp(tiff, "MM\0*", 4) == 0)
        bigEndian = true;
    else if (memcmp(tiff, "II*\0", 4) == 0)
        bigEndian = false;
    else
        return 1;
    uint32 ifd = read32(tiff + 4, bigEndian);
    // The first test keeps the subtraction in the second from wrapping.
    if (ifd > size || size - ifd < 2)
        return 1;
    uint16 count = read16(tiff + ifd, bigEndian);
    const uint8* entry = tiff + ifd + 2;
    // Whole 12-byte entries that fit: with size 40 and ifd 8, 30 / 12 gives 2, even if count says
    // 500.
    size_t available = (size - ifd - 2) / 12;
    for (uint16 i = 0; i < count && i < available; i++, entry += 12) {
        if (read16(entry, bigEndian) != kOrientationTag)
            continue;
        if (read16(entry + 2, bigEndian) != kShortType || read32(entry + 4, bigEndian) != 1)
            return 1;
        // A single short fills the first two bytes of the four-byte value field in either byte
        // order.
        uint16 value = read16(entry + 8, bigEndian);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

void oriented_position(int orientation, uint32 width, uint32 height, uint32 x, uint32 y, uint32* outX,
                       uint32* outY)
{
    // Needs x < width and y < height, the stored sides, or the subtractions wrap. For 4 x 3 and
    // orientation 6, (0, 0) goes to (2, 0) and (3, 2) to (0, 3).
    switch (orientation) {
        case 2: *outX = width - 1 - x; *outY = y; break;                // mirrored
        case 3: *outX = width - 1 - x; *outY = height - 1 - y; break;   // half a turn
        case 4: *outX = x; *outY = height - 1 - y; break;               // upside down
        case 5: *outX = y; *outY = x; break;                            // transposed
        case 6: *outX = height - 1 - y; *outY = x; break;               // a quarter clockwise
        case 7: *outX = height - 1 - y; *outY = width - 1 - x; break;   // transversed
        case 8: *outX = y; *outY = width - 1 - x; break;                // a quarter anticlockwise
        default: *outX = x; *outY = y; break;
    }
}
