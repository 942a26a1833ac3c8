// Rotate 90° Counter-clockwise: a new picture, the old one turned a quarter to the left.
#include "ImageAddon.h"
#include "QuarterTurn.h"

namespace {

status_t RotateCounterClockwise(const PixelRows& source, const BMessage*, BBitmap** result)
{
    return TurnQuarter(source, false, result);
}

}  // namespace

extern const ImageAddon kRotate90CounterClockwiseAddon = {
    "Rotate 90° Counter-clockwise",
    "Makes a copy of the picture turned a quarter to the left.",
    "Geometry",
    100,
    IsPixelSpace,
    nullptr,
    RotateCounterClockwise,
    nullptr,
};
