// Rotate 90° Clockwise: a new picture, the old one turned a quarter to the right.
#include "ImageAddon.h"
#include "QuarterTurn.h"

namespace {

status_t RotateClockwise(const PixelRows& source, const BMessage*, BBitmap** result)
{
    return TurnQuarter(source, true, result);
}

}  // namespace

extern const ImageAddon kRotate90ClockwiseAddon = {
    "Rotate 90° Clockwise",
    "Makes a copy of the picture turned a quarter to the right.",
    "Geometry",
    100,
    IsPixelSpace,
    nullptr,
    RotateClockwise,
    nullptr,
};
