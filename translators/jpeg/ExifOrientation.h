// The orientation an EXIF block (the body of a JPEG APP1 marker) gives a picture,
// and where each pixel goes when it is applied.
#pragma once

#include <cstddef>

#include "SupportDefs.h"

// 1 (as stored) to 8; 1 when the block is not EXIF or has no valid orientation.
int exif_orientation(const uint8* data, size_t length);

// Orientations 5 to 8 turn the picture a quarter: its sides swap.
inline bool orientation_swaps_sides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Where the pixel at (x, y) of a width x height stored picture lands when shown.
void oriented_position(int orientation, uint32 width, uint32 height, uint32 x, uint32 y, uint32* outX,
                       uint32* outY);
